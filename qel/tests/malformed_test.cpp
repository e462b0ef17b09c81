// Hostile inputs: every file of tests/data/qel/malformed (byte soups, huge
// numbers, indices out of range, and inputs found by fuzzing the reader) is
// read without a crash; what reads is written back and reads again to the
// same text.
#include <gtest/gtest.h>

#include <filesystem>

#include "qel_test_util.h"

namespace {

TEST(QelMalformedInputs, ReadWithoutCrashAndRoundTrip) {
    const std::filesystem::path dir = std::filesystem::path(TEST_DATA_DIR) / "qel" / "malformed";
    int files = 0, accepted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        ++files;
        const String text = qel_test::read_file(entry.path().string());
        auto r = qel_test::read_text(text, "malformed.qel");
        if (!r.file) {
            EXPECT_NE(r.err.find("ERROR about loading file : "), String::npos) << entry.path();
            continue;
        }
        ++accepted;
        std::ostringstream once;
        if (!r.file->put_qel(once, "m"))
            continue;  // a negative model kind writes nothing
        auto again = qel_test::read_text(once.str(), "malformed_again.qel");
        ASSERT_TRUE(again.file) << entry.path() << "\n" << once.str() << again.err;
        EXPECT_EQ(qel_test::qel_text(*again.file, "m"), once.str()) << entry.path();
    }
    EXPECT_GE(files, 10);
    EXPECT_GE(accepted, 3);
}

TEST(QelMalformedInputs, ExpectedOutcomes) {
    const std::pair<const char*, const char*> refused[] = {
        {"run_out_of_range.qel", "state 0 names run 0 (the file has 0 runs)"},
        {"huge_numbers.qel", "transition 0 goes to state 2147483647 (the file has 1 states)"},
        {"extreme_indices.qel", "transition 0 comes from state -2147483648 (the file has 1 states)"},
        {"unterminated_string.qel", "syntax error, unexpected"},
    };
    const std::filesystem::path dir = std::filesystem::path(TEST_DATA_DIR) / "qel" / "malformed";
    for (const auto& c : refused) {
        auto r = qel_test::read_text(qel_test::read_file((dir / c.first).string()), c.first);
        EXPECT_FALSE(r.file) << c.first;
        EXPECT_NE(r.err.find(c.second), String::npos) << c.first << ": " << r.err;
    }
    auto digits = qel_test::read_text(qel_test::read_file((dir / "long_digits.qel").string()));
    ASSERT_TRUE(digits.file) << digits.err;
    const String text = qel_test::qel_text(*digits.file);
    // Tiny and non-finite decimals come out as 0; a huge integer as the
    // largest double, 6 significant digits, in positional form.
    EXPECT_NE(text.find("NS: \"a\" 0 0 : -1 :  ,\nNS: \"b\" 179769" + String(303, '0') + " 1 "),
              String::npos)
        << text;
    EXPECT_NE(text.find("From: 0 To: 0 Type: 0 By: 0,0 :"), String::npos) << text;

    // Runs of the old form keep any text after the last "/" as file name;
    // those that are no word are written back in that form.
    auto runs = qel_test::read_text(qel_test::read_file((dir / "run_old_forms.qel").string()));
    ASSERT_TRUE(runs.file) << runs.err;
    const char* expected[6][3] = {{"a", "12", "m1"}, {"b", "x y", "m2"}, {"c", "", "m3"},
                                  {"", "", "m4"},    {"d/e", "f g", "m5"}, {"g/f ", "", "m6"}};
    auto again = qel_test::read_text(qel_test::qel_text(*runs.file), "runs_again.qel");
    ASSERT_TRUE(again.file) << again.err;
    for (const qel_tpen_fichier* f : {runs.file.get(), again.file.get()}) {
        ASSERT_EQ(f->nbr_progs_externes(), 6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(f->chemin_prog_externe(i), expected[i][0]);
            EXPECT_EQ(f->nom_fichier_prog_externe(i), expected[i][1]);
            EXPECT_EQ(f->nom_module_prog_externe(i), expected[i][2]);
        }
    }
}

}  // namespace
