// The Boolean expression parser: precedence, tokens, the priority prefix,
// every failure and its exact messages.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <streambuf>
#include <string>
#include <thread>

#include "bddpp_internal.h"
#include "bddpp_tables.h"
#include "parse_exp_bdd.h"

namespace {

struct Parsed {
  bdd f;
  int error;
  int priority;
  std::string messages;
};

class Parse : public testing::Test {
 protected:
  bddpp_manager m;
  bdd a = m.New_var_last("a"), b = m.New_var_last("b"), c = m.New_var_last("c"),
      dotted = m.New_var_last("a.b");

  // Two-argument form (priority -9 when not asked); error starts at -5.
  Parsed Two(const std::string& text) {
    Parsed p{bdd(), -5, -9, ""};
    testing::internal::CaptureStderr();
    p.f = m.Parse_expression(text, &p.error);
    p.messages = testing::internal::GetCapturedStderr();
    return p;
  }
  Parsed Three(const std::string& text) {
    Parsed p{bdd(), -5, -9, ""};
    testing::internal::CaptureStderr();
    p.f = m.Parse_expression(text, &p.priority, &p.error);
    p.messages = testing::internal::GetCapturedStderr();
    return p;
  }
  bdd Not(const bdd& f) { return m.Bdd_not(f); }
  bdd And(const bdd& f, const bdd& g) { return m.Bdd_and(f, g); }
  bdd Or(const bdd& f, const bdd& g) { return m.Bdd_or(f, g); }
};

std::string Failed(const std::string& text, const std::string& why = "") {
  return "PARSING ERROR about expression: \"" + text + "\"" + why + "\n";
}

}  // namespace

TEST_F(Parse, Accepted) {
  struct Case {
    const char* text;
    bdd expected;
  };
  const Case cases[] = {
      {"a and b or not c", Or(And(a, b), Not(c))},
      {"a or b and c", Or(a, And(b, c))},
      {"a xor b xnor c", m.Bdd_xnor(m.Bdd_xor(a, b), c)},
      {"not a and b", And(Not(a), b)},
      {"a.b", dotted},
      {"a . b", And(a, b)},
      {"a&b", And(a, b)},
      {"a|b", Or(a, b)},
      {"!a", Not(a)},
      {"~a AND NOT b OR c", Or(And(Not(a), Not(b)), c)},
      {"0 or 1", m.Bdd_one()},
      {"not 0", m.Bdd_one()},
      {"[a or b]", Or(a, b)},
      {"[a or b] and c", And(Or(a, b), c)},
      {"a XOR (b XNOR c)", m.Bdd_xor(a, m.Bdd_xnor(b, c))},
      {"  a and b   ", And(a, b)},  // blanks around are harmless
      {"< 00 > a", a},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Parsed p = Two(k.text);
    EXPECT_EQ(p.f, k.expected);
    EXPECT_EQ(p.error, 0);
    EXPECT_EQ(p.messages, "");
  }
}

TEST_F(Parse, PriorityPrefix) {
  Parsed p = Three("< 2 > a");
  EXPECT_EQ(p.f, a);
  EXPECT_EQ(p.priority, 2);
  EXPECT_EQ(p.error, 0);
  EXPECT_EQ(Three("<other> a").priority, -1);
  EXPECT_EQ(Three("<default> a or b").priority, -1);
  EXPECT_EQ(Three("<1> a").priority, 1);
  EXPECT_EQ(Three("< 007 > a").priority, 7);
  // the largest priority, with and without leading zeros
  EXPECT_EQ(Three("<2147483647> a").priority, 2147483647);
  EXPECT_EQ(Three("<0002147483647> a").priority, 2147483647);
  p = Three("a");
  EXPECT_EQ(p.priority, 0);
  // the two-argument form refuses a priority, and says so through error
  p = Two("< 2 > a");
  EXPECT_EQ(p.f, m.Bdd_zero());
  EXPECT_EQ(p.error, 1);
  EXPECT_EQ(p.messages, Failed("< 2 > a", ": unknown symbols '<' and '>' "));
}

TEST_F(Parse, Refused) {
  struct Case {
    const char* text;
    int error;  // -5: not written
    std::string messages;
  };
  const Case cases[] = {
      {"()", 1, "syntax error\n" + Failed("()")},
      {"a and", 1, "syntax error\n" + Failed("a and")},
      {"or a", 1, "syntax error\n" + Failed("or a")},
      // anything after a complete expression is an error
      {"a b", 1, "syntax error\n" + Failed("a b")},
      {"a and b c", 1, "syntax error\n" + Failed("a and b c")},
      {"a ) (", 1, "syntax error\n" + Failed("a ) (")},
      {"a < 2 >", 1, "syntax error\n" + Failed("a < 2 >")},
      {"(a", 1, Failed("(a", ": bad parenthesing!")},
      {"(a or b]", 1, Failed("(a or b]", ": bad parenthesing!")},
      {"a / b", 1, Failed("a / b", ": / char detection!")},
      {"a and d", 1,
       "parsing error in expression: name \"d\" not identificated ...\n" + Failed("a and d")},
      {"d and", 1,
       "parsing error in expression: name \"d\" not identificated ...\n" + Failed("d and")},
      {"And", 1,
       "parsing error in expression: name \"And\" not identificated ...\n" + Failed("And")},
      {"   ", 1,
       "parsing error in expression: name \" \" not identificated ...\n" + Failed("   ")},
      {"< 0 > a", 1,
       "parsing error in expression: \"0\" is not a correct priority value ...\n" +
           Failed("< 0 > a")},
      {"< x > a", 1,
       "parsing error in expression: name \"x\" is not a correct priority value ...\n" +
           Failed("< x > a")},
      // a priority past 2^31 - 1 would wrap around to another one
      {"<2147483648> a", 1,
       "parsing error in expression: name \"2147483648\" is not a correct priority value ...\n" +
           Failed("<2147483648> a")},
      {"<4294967295> a", 1,
       "parsing error in expression: name \"4294967295\" is not a correct priority value ...\n" +
           Failed("<4294967295> a")},
      {"<4294967296> a", 1,
       "parsing error in expression: name \"4294967296\" is not a correct priority value ...\n" +
           Failed("<4294967296> a")},
      {"<99999999999999999999> a", 1,
       "parsing error in expression: name \"99999999999999999999\" is not a correct priority "
       "value ...\n" + Failed("<99999999999999999999> a")},
      {"", -5, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    Parsed p = Two(k.text);
    EXPECT_EQ(p.f, m.Bdd_zero());
    EXPECT_EQ(p.error, k.error);
    EXPECT_EQ(p.messages, k.messages);
    Parsed q = Three(k.text);
    EXPECT_EQ(q.f, m.Bdd_zero());
    EXPECT_EQ(q.priority, 0);
  }
}

TEST_F(Parse, StackLimit) {
  // 11000 opening brackets need more than 10000 stack entries
  std::string deep = std::string(11000, '(') + "a" + std::string(11000, ')');
  Parsed p = Two(deep);
  EXPECT_EQ(p.error, 2);
  EXPECT_EQ(p.f, m.Bdd_zero());
  EXPECT_TRUE(p.messages == "memory exhausted\n" + Failed(deep)) << p.messages.substr(0, 80);
  std::string fits = std::string(3000, '(') + "a" + std::string(3000, ')');
  EXPECT_EQ(Two(fits).f, a);
}

TEST_F(Parse, LongText) {
  // about a megabyte of tokens with and without blanks between them
  const std::string piece = "(a and ~b) | [a.b&c]  or ";
  std::string text;
  while (text.size() < (1u << 20)) text += piece;
  text += "0";
  Parsed p = Two(text);
  EXPECT_EQ(p.error, 0);
  EXPECT_EQ(p.messages, "");
  EXPECT_EQ(p.f, Or(And(a, Not(b)), And(dotted, c)));
  // the last token still counts
  text.back() = '1';
  EXPECT_EQ(Two(text).f, m.Bdd_one());
}

// Parses that the node limit ends, by an exception passing through the
// parser, leave no function referenced: after a collection the table holds
// the nodes it held before. The sum of products is written flat and inside
// brackets deep enough that the parse stacks grow onto the heap.
TEST(ThrownParse, LeavesNoNodeReferenced) {
  bddpp_manager m, fresh;
  const int vars = 24;
  for (int i = 0; i < vars; ++i) {
    m.New_var_last("v" + std::to_string(i));
    fresh.New_var_last("v" + std::to_string(i));
  }
  std::string flat;
  for (int p = 0; p < 40; ++p) {
    if (p > 0) flat += " or ";
    for (int l = 0; l < 4; ++l)
      flat += std::string(l > 0 ? " and " : "") + ((p + l) % 3 ? "" : "not ") + "v" +
              std::to_string((p * 7 + l * 5) % vars);
  }
  const std::string sum = flat;
  const std::string deep = std::string(300, '(') + sum + std::string(300, ')');
  int error = -5;
  const bdd expected = fresh.Parse_expression(sum, &error);
  ASSERT_EQ(error, 0);
  m.Bdd_gc();
  const size_t held = m.unique_table->Size();
  int thrown = 0;
  for (const std::string* text : {&sum, &deep})
    for (int64_t kept : {1, 10, 60, 200}) {
      SCOPED_TRACE((text == &sum ? "flat, " : "in brackets, ") + std::to_string(kept) +
                   " nodes kept");
      m.Node_limit_for_function(kept);
      try {
        m.Parse_expression(*text, &error);
      } catch (const bdd_node_limit_reached&) {
        ++thrown;
      }
      m.Set_node_limit(0);
      m.Bdd_gc();
      EXPECT_EQ(m.unique_table->Size(), held);
      EXPECT_EQ(Bdd_isomorphe(&fresh, &m, m.Parse_expression(*text, &error)), expected);
      m.Bdd_gc();
    }
  EXPECT_EQ(thrown, 8);
}

namespace {

// A stream buffer that holds the first thread writing into it until the
// test releases it. The hold is bounded (a minute) so that a parse that
// could never be released ends the test as a failure instead of a hang.
class Holding_buffer : public std::streambuf {
 public:
  // Waits until a thread is held.
  void Wait_for_writer() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return held_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Whether the writer was held until released (not let go by the bound).
  bool Released_in_time() {
    std::lock_guard<std::mutex> lock(mutex_);
    return released_in_time_;
  }
  std::string Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 protected:
  int overflow(int c) override {
    Hold();
    std::lock_guard<std::mutex> lock(mutex_);
    if (c != traits_type::eof()) text_.push_back(static_cast<char>(c));
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    Hold();
    std::lock_guard<std::mutex> lock(mutex_);
    text_.append(s, static_cast<size_t>(n));
    return n;
  }

 private:
  void Hold() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (held_) return;
    held_ = true;
    changed_.notify_all();
    released_in_time_ =
        changed_.wait_for(lock, std::chrono::minutes(1), [this] { return released_; });
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false, released_ = false, released_in_time_ = false;
  std::string text_;
};

}  // namespace

// Parses of two threads overlap: while one thread's parse is held in the
// middle (in its report of an unknown name), another thread, with a manager
// of its own, parses a whole expression.
TEST(Threads, ExpressionParsesOverlap) {
  Holding_buffer errors;
  std::streambuf* const old_errors = std::cerr.rdbuf(&errors);
  int held_error = -5, other_error = -5;
  bool held_zero = false, other_right = false;
  std::thread held([&] {
    bddpp_manager m;
    m.New_var_last("a");
    held_zero = m.Parse_expression("a and nowhere", &held_error) == m.Bdd_zero();
  });
  errors.Wait_for_writer();
  std::thread other([&] {
    bddpp_manager m;
    const bdd a = m.New_var_last("a"), b = m.New_var_last("b");
    const bdd expected = m.Bdd_or(a, m.Bdd_not(b));
    other_right = m.Parse_expression("a or not b", &other_error) == expected;
  });
  other.join();
  errors.Release();
  held.join();
  std::cerr.rdbuf(old_errors);
  EXPECT_TRUE(errors.Released_in_time()) << "the other parse waited for the held one";
  EXPECT_EQ(other_error, 0);
  EXPECT_TRUE(other_right);
  EXPECT_EQ(held_error, 1);
  EXPECT_TRUE(held_zero);
  EXPECT_EQ(errors.Text(),
            "parsing error in expression: name \"nowhere\" not identificated ...\n"
            "PARSING ERROR about expression: \"a and nowhere\"\n");
}
