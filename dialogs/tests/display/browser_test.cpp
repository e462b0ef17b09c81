// Tests of the browser wrappers. A browser measures its lines with the
// display's fonts, so this program runs under a private X server (xvfb-run).
#include <gtest/gtest.h>

#include "formspp.h"

#include <vector>

namespace {

TEST(FormsppDisplay, IsOpened) { ASSERT_TRUE(fl_display_available()); }

// Returns the lines of the browser.
std::vector<String> lines_of(Fl_Browser& browser) {
    std::vector<String> lines;
    for (int i = 1; i <= browser.size(); ++i) lines.push_back(browser.text(i) ? browser.text(i) : "<null>");
    return lines;
}

TEST(FormsppBigMessages, OneBrowserLinePerLineOfText) {
    const std::vector<std::pair<String, std::vector<String>>> cases = {
        {"a\nb\n", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"single", {"single"}},
        {"", {""}},
        {"\n", {""}},
        {"\n\nend", {"", "", "end"}},
    };
    for (const auto& [text, expected] : cases) {
        Fl_Browser browser(0, 0, 100, 100);
        formspp_detail::add_text_lines(&browser, text);
        EXPECT_EQ(lines_of(browser), expected) << text;
    }
}

TEST(FormsppWrappers, BrowserLines) {
    Fl_Browser browser(0, 0, 100, 100);
    EXPECT_EQ(fl_add_browser_Sline_if_new(&browser, "alpha"), 1);  // empty browser
    EXPECT_EQ(fl_add_browser_Sline_if_new(&browser, "alpha"), 0);
    fl_add_browser_Sline(&browser, "beta");
    EXPECT_EQ(fl_add_browser_Sline_if_new(&browser, "beta"), 0);   // last line is compared too
    EXPECT_EQ(fl_add_browser_Sline_if_new(&browser, "alph"), 1);   // whole lines, not prefixes
    fl_add_browser_Sline(&browser, "alpha");                        // plain add repeats
    fl_replace_browser_Sline(&browser, 2, "gamma");
    fl_replace_browser_Sline(&browser, 9, "ignored");               // no such line
    EXPECT_EQ(lines_of(browser), (std::vector<String>{"alpha", "gamma", "alph", "alpha"}));
}

}  // namespace
