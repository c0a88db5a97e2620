#include "engine/json/escape.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace kivo {
namespace {

TEST(JsonEscapeTest, Table) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"plain text 123 /path?a=b&c", "plain text 123 /path?a=b&c"},
      {"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x89",
       "\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85 caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x89"},
      {"say \"hi\"", "say \\\"hi\\\""},
      {"C:\\dir\\", "C:\\\\dir\\\\"},
      {"a\nb\rc\td\be\ff", "a\\nb\\rc\\td\\be\\ff"},
      {std::string("\x00\x01\x1f\x7f", 4), "\\u0000\\u0001\\u001f\x7f"},
      // Bytes that are not valid UTF-8: lone, overlong, surrogate, past U+10FFFF, cut off.
      {"a\xff"
       "b",
       "a\\ufffdb"},
      {"\xc0\xaf", "\\ufffd\\ufffd"},
      {"\xed\xa0\x80", "\\ufffd\\ufffd\\ufffd"},
      {"\xf4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},
      {"end \xe2\x82", "end \\ufffd\\ufffd"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonEscape(c.in), c.out) << c.in;
    // Whatever the input, the quoted form is valid JSON.
    EXPECT_TRUE(nlohmann::json::accept(JsonQuote(c.in))) << c.in;
  }
}

TEST(JsonEscapeTest, QuotedTextReadsBackUnchanged) {
  const std::string text = "{\"token\":\"a\\b\"}\n\t\xd9\x85\x01";
  const std::string quoted = JsonQuote(text);
  EXPECT_EQ(quoted.front(), '"');
  EXPECT_EQ(nlohmann::json::parse(quoted).get<std::string>(), text);
}

}  // namespace
}  // namespace kivo
