// Readers of different threads: each read has its own reader, scanner and
// file object, and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "qel_test_util.h"

namespace {

// Copies of the fixtures under names of their own: a read writes its log
// beside the file it reads.
std::vector<String> Fixture_copies(const String& prefix) {
    std::vector<String> paths;
    for (const char* name : {"basic.qel", "synccharts.qel", "writers.qel", "completion.qel"}) {
        const String path = qel_test::temp_path(prefix + name);
        std::filesystem::copy_file(String(TEST_DATA_DIR "/qel/") + name, path,
                                   std::filesystem::copy_options::overwrite_existing);
        paths.push_back(path);
    }
    return paths;
}

// Reads the files one after the other and gives for each what a caller
// sees of the read: the file written back as qel text, the name of every
// state (drawn for the unnamed ones) and the trace log.
std::vector<String> Read_files(const std::vector<String>& paths) {
    std::vector<String> seen;
    for (const String& path : paths) {
        const std::unique_ptr<qel_tpen_fichier> f(parse(path));
        std::ostringstream text;
        if (f) {
            text << qel_test::qel_text(*f);
            for (int i = 0; i < f->nbr_etats(); ++i)
                text << f->ma_table_etats()[i].un_nom() << '\n';
        } else {
            text << "refused\n";
        }
        text << qel_test::read_file(path + ".log");
        seen.push_back(text.str());
    }
    return seen;
}

// The reads in a thread of their own: a thread draws the names of its
// unnamed states from its own sequence, the same in every thread.
std::vector<String> Read_files_in_a_thread(const std::vector<String>& paths) {
    std::vector<String> seen;
    std::thread alone([&] { seen = Read_files(paths); });
    alone.join();
    return seen;
}

// Two threads read files side by side: each gets what it gets when the
// reads run one thread after the other. Under the thread sanitizer, a race
// fails the run.
TEST(Threads, FilesReadInTwoThreads) {
    const std::vector<String> one_paths = Fixture_copies("one_");
    std::vector<String> two_paths = Fixture_copies("two_");
    std::swap(two_paths[0], two_paths[2]);
    const std::vector<String> first = Read_files_in_a_thread(one_paths);
    const std::vector<String> second = Read_files_in_a_thread(two_paths);
    for (const String& read : first)
        ASSERT_EQ(read.find("refused"), String::npos) << read;
    for (int round = 0; round < 2; ++round) {
        std::vector<String> a, b;
        std::thread one([&] { a = Read_files(one_paths); });
        std::thread two([&] { b = Read_files(two_paths); });
        one.join();
        two.join();
        EXPECT_EQ(a, first) << "round " << round;
        EXPECT_EQ(b, second) << "round " << round;
    }
}

}  // namespace
