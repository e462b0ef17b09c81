// Tests of the file-name functions, the current directory, relative paths
// and the LaTeX and RTF filters.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "Stringpp.h"

namespace {

namespace fs = std::filesystem;

struct PathCase {
  const char* path;
  const char* expected;
};

TEST(StringppFileNames, NameAndDirectoryOfAPath) {
  // The name is what follows the last '/', so it is empty when the path ends in one.
  const PathCase names[] = {{"dir/file.txt", "file.txt"}, {"file", "file"}, {"dir/", ""}, {"/", ""}, {"", ""}};
  for (const auto& c : names) EXPECT_EQ(extract_filename_name(c.path), c.expected) << c.path;

  // Without any '/' the directory is "."; a trailing '/' is dropped, the root stays "/", and a
  // backslash is not a separator.
  const PathCase dirs[] = {{"dir/sub/file", "dir/sub"}, {"file", "."}, {"/file", "/"},
                           {"dir/", "dir"},             {"", "."},     {"a\\b", "."}};
  for (const auto& c : dirs) EXPECT_EQ(extract_filename_path(c.path), c.expected) << c.path;
}

TEST(StringppFileNames, ExtensionRemoval) {
  // Only the last dot-suffix goes: "archive.tar.gz" loses ".gz", a dot in a directory name is left
  // alone, and a name that is all suffix, like ".profile", becomes empty.
  const PathCase cases[] = {
      {"dir/file.txt", "dir/file"}, {"archive.tar.gz", "archive.tar"}, {"file.", "file"},
      {"dir.d/file", "dir.d/file"}, {".profile", ""},                 {"a..b", "a..b"},
      {"..", "."},                  {"file", "file"},                 {"", ""},
      {"a.\\b", "a.\\b"},           {"dir/.profile", "dir/"},          {"x/a.b.c", "x/a.b"},
  };
  for (const auto& c : cases) EXPECT_EQ(supress_filename_extension(c.path), c.expected) << c.path;
}

// Runs a test body in a fresh temporary directory and restores the current
// directory afterwards.
class StringppCurrentDirectory : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    // mkdtemp replaces the XXXXXX in this writable array and creates the directory; canonical
    // resolves links so root_ compares equal to what the current directory reports.
    char pattern[] = "/tmp/stringpp_XXXXXX";
    // ASSERT in SetUp ends the test before its body runs when no directory could be made.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = fs::canonical(pattern);
  }
  void TearDown() override {
    // The old directory is restored before root_ is removed, so later tests do not run inside a
    // deleted directory.
    fs::current_path(saved_);
    fs::remove_all(root_);
  }
  fs::path saved_, root_;
};

TEST_F(StringppCurrentDirectory, CurrentDirectoryTurnsBackslashesIntoSlashes) {
  // On POSIX this whole name is one component containing backslashes, which my_current_directory
  // must rewrite to slashes.
  fs::path odd = root_ / "C:\\work\\x";
  fs::create_directory(odd);
  fs::current_path(odd);
  EXPECT_EQ(my_current_directory(), root_.string() + "/C:/work/x");
}

TEST_F(StringppCurrentDirectory, CurrentDirectoryLongerThanTheUsualBuffer) {
  fs::path deep = root_;
  // Twelve components of 100 letters make the path over 1200 characters, so the result must not be
  // cut at a fixed buffer size.
  for (int i = 0; i < 12; ++i) deep /= String(100, static_cast<char>('a' + i));
  fs::create_directories(deep);
  fs::current_path(deep);
  String directory = my_current_directory();
  EXPECT_GT(directory.size(), 1025u);
  EXPECT_EQ(directory, deep.string());
}

struct RelativeCase {
  const char* target;
  const char* base;
  const char* expected;
  const char* trace;
};

TEST(StringppRelativePath, ResultsAndTraces) {
  // Each trace shows the inputs, then both paths with their common leading components removed,
  // then the result. Each component left in the base becomes one "..". Identical texts skip the
  // middle line, and a relative target under an absolute base shares nothing and comes back
  // unchanged.
  const RelativeCase cases[] = {
      {"/home/u/proj/src", "/home/u/build", "../proj/src",
       "demarrage /home/u/proj/src|/home/u/build\nintermediaire: proj/src|build\n--> ../proj/src\n"},
      {"/home/u", "/home/u/x/y", "../..", "demarrage /home/u|/home/u/x/y\nintermediaire: |x/y\n--> ../..\n"},
      {"/home/u/x", "/home/u", "x", "demarrage /home/u/x|/home/u\nintermediaire: x|\n--> x\n"},
      {"src/a", "/home/u", "src/a", "demarrage src/a|/home/u\nintermediaire: src/a|/home/u\n--> src/a\n"},
      {"/a/b", "/a/b", ".", "demarrage /a/b|/a/b\n--> .\n"},
      // The same components written differently: no endless walk.
      {"a/b", "a/b/", ".", "demarrage a/b|a/b/\nintermediaire: |\n--> .\n"},
      {"/a/b/", "/a/b", ".", "demarrage /a/b/|/a/b\nintermediaire: |\n--> .\n"},
      {"/x/y", "/a", "../x/y", "demarrage /x/y|/a\nintermediaire: x/y|a\n--> ../x/y\n"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    String result = relative_directory_path(c.target, c.base);
    String trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.expected) << c.target << " from " << c.base;
    EXPECT_EQ(trace, c.trace) << c.target << " from " << c.base;
  }
}

TEST(StringppRelativePath, OneParentStepPerComponentOfADeepBase) {
  // 5001 base components (r and 5000 d's) give 5001 parent steps: ".." plus 5000 "/..".
  String base = "/r", expected = "..";
  for (int i = 0; i < 5000; ++i) {
    base += "/d";
    expected += "/..";
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(relative_directory_path("/t", base), expected + "/t");
  testing::internal::GetCapturedStderr();
}

TEST(StringppRelativePath, EmptyBaseIsTheCurrentDirectory) {
  String here = my_current_directory();
  testing::internal::CaptureStderr();
  // An empty base is replaced by the current directory, as the first trace line shows.
  String result = relative_directory_path(here + "/sub/dir", "");
  String trace = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, "sub/dir");
  EXPECT_EQ(trace.substr(0, trace.find('\n')), "demarrage " + here + "/sub/dir|" + here);
}

TEST(StringppFilters, LatexEscapesOnlyUnderscores) {
  // Percent signs are not escaped; each underscore gets its own backslash.
  EXPECT_EQ(latex_String_filter("a_b"), "a\\_b");
  EXPECT_EQ(latex_String_filter("50%"), "50%");
  EXPECT_EQ(latex_String_filter("__"), "\\_\\_");
}

TEST(StringppFilters, RtfEscapesInOrder) {
  // Two-byte sequences become RTF escapes or plain ASCII, and '#', '$' and the apostrophe are
  // escaped too, yet the apostrophes inside escapes already written are not escaped again.
  // Backslashes and braces pass unchanged, and a sequence outside the table (last row) is left as
  // is.
  const PathCase cases[] = {
      {"l'\xC3\xA9t\xC3\xA9", "l\\'91\\'e9t\\'e9"},
      {"#1", "\\'231"},
      {"\xC3\xA0", "\\'e0"},
      {"a\\b{c}", "a\\b{c}"},
      {"\xE2\x80\x99x\xE2\x80\x93y", "\\'27x-y"},
      {"\xC2\xAB" "a" "\xC2\xBB", "\\'aba\\'bb"},
      {"\xC3\x89\xC3\x88\xC3\x8A\xC3\x8B\xC3\x87", "\\'c9\\'c8\\'ca\\'cb\\'c7"},
      {"\xC3\xA8\xC3\xAA\xC3\xAB\xC3\xA7", "\\'e8\\'ea\\'eb\\'e7"},
      {"\xC3\xB6\xC3\xB4\xC3\xAE\xC3\xAF", "\\'f6\\'f4\\'ee\\'ef"},
      {"2\xC3\x97" "3 $", "2x3 \\'24"},
      {"\xC3\xBC", "\xC3\xBC"},
  };
  for (const auto& c : cases) EXPECT_EQ(rtf_String_filter(c.path), c.expected) << c.path;
}

}  // namespace
