// The writers' text containers: the name set and the stream that fills a
// string.
#include <gtest/gtest.h>

#include <set>

#include "text_set.h"
#include "text_sink.h"

namespace {

TEST(text_set, keeps_each_text_once_in_the_order_added) {
  text_set set;
  std::set<String> reference;
  std::vector<String> order;
  // enough texts for several rehashes, with repeats and look-alikes
  for (int i = 0; i < 5000; ++i) {
    const String text = (i % 3 == 0 ? "g" : "G") + std::to_string(i % 1700);
    const bool added = reference.insert(text).second;
    EXPECT_EQ(set.insert(text), added) << text;
    if (added) order.push_back(text);
  }
  EXPECT_EQ(set.list(), order);
  for (const String& text : {String("g0"), String("G1"), String("g1"), String(""), String("G1700")})
    EXPECT_EQ(set.contains(text), reference.count(text) == 1) << text;
  EXPECT_TRUE(set.insert(""));
  EXPECT_TRUE(set.contains(""));
  EXPECT_FALSE(set.insert(""));
}

TEST(text_set, reserve_keeps_what_is_there) {
  text_set set;
  set.insert("a");
  set.insert("b");
  set.reserve(1000);
  EXPECT_TRUE(set.contains("a"));
  EXPECT_FALSE(set.insert("b"));
  EXPECT_TRUE(set.insert("c"));
  EXPECT_EQ(set.list(), (std::vector<String>{"a", "b", "c"}));
}

TEST(text_sink, holds_every_character_across_chunks) {
  String expected;
  String text = "kept ";
  {
    text_sink out(text);
    expected = "kept ";
    // small pieces, single characters, numbers and pieces longer than the
    // buffer, crossing its end many times
    for (int i = 0; i < 30000; ++i) {
      out << "line " << i << '\n';
      expected += "line " + std::to_string(i) + "\n";
      if (i % 7001 == 0) {
        const String big(100000 + i, static_cast<char>('a' + i % 26));
        out << big;
        expected += big;
      }
    }
    out.flush();
    out.finish();
    EXPECT_EQ(text, expected);
    out << "after";
  }
  // what was written after finish() reaches the string when the sink ends
  EXPECT_EQ(text, expected + "after");
}

}  // namespace
