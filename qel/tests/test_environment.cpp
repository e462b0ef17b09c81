// Removes the temporary directory of this test process when the tests end.
#include <gtest/gtest.h>

#include "qel_test_util.h"

namespace {

class TemporaryFiles : public testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(std::filesystem::path(qel_test::temp_path("x")).parent_path(),
                                    ignored);
    }
};

const testing::Environment* const temporary_files =
    testing::AddGlobalTestEnvironment(new TemporaryFiles);

}  // namespace
