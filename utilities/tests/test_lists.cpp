// List and set helpers: positions from 1, copies, printers and set algebra.
#include <gtest/gtest.h>

#include <cstdint>
#include <list>
#include <memory>
#include <set>
#include <sstream>

#include "list_String.h"
#include "list_int.h"
#include "list_long.h"

namespace {

// Sends any container through its operator<< and returns the text, so each printer is checked
// against a literal and nested containers go through the same overloads.
template <class C>
String printed(const C& container)
{
    std::ostringstream os;
    os << container;
    return os.str();
}

// item_where counts positions from 1 and gives 0 when nothing matches, so 0 never names a real
// position; with {"a", "b", "a"} the search stops at the first "a" and gives 1, not 3.
TEST(ListSearch, ItemWhereGivesFirstPositionFromOne)
{
    std::list<String> l = {"a", "b", "a"};
    EXPECT_EQ(item_where(l, "a"), 1);
    EXPECT_EQ(item_where(l, "b"), 2);
    EXPECT_EQ(item_where(l, "c"), 0);
    EXPECT_EQ(item_where(std::list<String>(), "a"), 0);
    // texts compare by length and bytes
    std::list<String> bytes = {String("a\0b", 3), "a"};
    // String("a\0b", 3) keeps all three bytes, so it differs from "a" and the first match is the
    // second item.
    EXPECT_EQ(item_where(bytes, "a"), 2);
    EXPECT_TRUE(item_in(bytes, String("a\0b", 3)));
    EXPECT_FALSE(item_in(bytes, "ab"));
    EXPECT_FALSE(item_in(std::list<int>(), 0));
}

// On a set, item_in gives 1 or 0 for present or absent, and an empty set gives 0.
TEST(ListSearch, ItemInOnASetUsesItsLookup)
{
    const std::set<String> names = {"x", "y"};
    EXPECT_EQ(item_in(names, "x"), 1);
    EXPECT_EQ(item_in(names, "z"), 0);
    EXPECT_EQ(item_in(std::set<int32_t>(), 3), 0);
}

TEST(ListPositions, ReadAndReplaceOnlyExistingPositions)
{
    std::list<int> l = {5, 6, 7};
    struct Case {
        int n;
        int expected;
    };
    // read_number gives the item at position n from 1; positions 0, negative or past the end give
    // a value-initialised item: 0 for int, the empty text for String.
    for (const Case& c : {Case{1, 5}, Case{3, 7}, Case{4, 0}, Case{0, 0}, Case{-1, 0}})
        EXPECT_EQ(read_number(l, c.n), c.expected) << "n = " << c.n;
    EXPECT_EQ(read_number(std::list<int>(), 1), 0);
    EXPECT_EQ(read_number(std::list<String>{"a"}, 2), "");

    // Out-of-range positions leave the list untouched rather than adding or failing.
    for (int n : {0, -1, 4})
        replace_number(l, n, 9);
    EXPECT_EQ(l, (std::list<int>{5, 6, 7}));
    replace_number(l, 2, 9);
    replace_number(l, 3, 1);
    EXPECT_EQ(l, (std::list<int>{5, 9, 1}));
}

TEST(ListPositions, CarOfEmptyListWarnsAndGivesZero)
{
    std::list<int> empty;
    // car on an empty list writes one warning line to stderr and gives 0; the list must still be
    // empty afterwards, so it adds no element.
    testing::internal::CaptureStderr();
    EXPECT_EQ(car(empty), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Warning: abnormal use of car(list<T> &)\n");
    EXPECT_TRUE(empty.empty());

    testing::internal::CaptureStderr();
    // A non-empty list gives its first item and writes nothing.
    EXPECT_EQ(car(std::list<int>{4, 2}), 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ArrayConvert, CopiesInOrderAndNullWhenEmpty)
{
    std::list<String> empty;
    // Empty containers give a null pointer; otherwise a new array of copies that the caller frees
    // with delete[], hence unique_ptr<T[]>.
    EXPECT_EQ(array_convert(empty), nullptr);
    EXPECT_EQ(array_convert(std::set<int32_t>()), nullptr);

    std::list<String> l = {"x", "y"};
    std::unique_ptr<String[]> a(array_convert(l));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a[0], "x");
    EXPECT_EQ(a[1], "y");
    l.front() = "changed";  // copies, not views
    EXPECT_EQ(a[0], "x");

    // From a set, items come in the set's sorted order: {3, -1, 2} gives -1, 2, 3.
    std::unique_ptr<int32_t[]> s(array_convert(std::set<int32_t>{3, -1, 2}));
    EXPECT_EQ(s[0], -1);
    EXPECT_EQ(s[1], 2);
    EXPECT_EQ(s[2], 3);
}

TEST(Printers, ListsAndSets)
{
    // Lists print in parentheses separated by ", "; sets print in braces separated by "," alone,
    // sorted; each nested container keeps its own form, and an empty String prints as nothing.
    EXPECT_EQ(printed(std::list<int>()), "()");
    EXPECT_EQ(printed(std::list<int>{1}), "(1)");
    EXPECT_EQ(printed(std::list<int>{1, 2, 3}), "(1, 2, 3)");
    EXPECT_EQ(printed(std::list<std::list<int>>{{1, 2}, {3}}), "((1, 2), (3))");
    EXPECT_EQ(printed(std::list<String>{"a b", ""}), "(a b, )");
    EXPECT_EQ(printed(std::set<int32_t>()), "{}");
    EXPECT_EQ(printed(std::set<int32_t>{3, 1, 2}), "{1,2,3}");
    EXPECT_EQ(printed(std::set<int32_t>{-4, 10}), "{-4,10}");
    EXPECT_EQ(printed(std::list<std::set<int32_t>>{{2, 1}, {}}), "({1,2}, {})");
}

TEST(SetAlgebra, UnionDifferenceIntersection)
{
    using Set = std::set<int32_t>;
    // set_priv keeps what the first set has and the second lacks, set_inter what both have,
    // set_union what either has.
    EXPECT_EQ(set_priv(Set{1, 2, 3}, Set{2}), (Set{1, 3}));
    EXPECT_EQ(set_inter(Set{1, 2, 3}, Set{2}), (Set{2}));
    EXPECT_EQ(set_union(Set{1, 3}, Set{2, 3}), (Set{1, 2, 3}));
    EXPECT_EQ(set_priv(Set{}, Set{1}), Set{});
    EXPECT_EQ(set_priv(Set{1}, Set{}), Set{1});
    EXPECT_EQ(set_inter(Set{1}, Set{}), Set{});
    EXPECT_EQ(set_union(Set{}, Set{}), Set{});
    const std::set<String> a = {"b", "a"}, b = {"a", "c"};
    EXPECT_EQ(set_priv(a, b), (std::set<String>{"b"}));
}

}  // namespace
