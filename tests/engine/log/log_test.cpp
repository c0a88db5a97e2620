#include "engine/runtime/log.h"

#include <gtest/gtest.h>

#include <string>

namespace kivo {
namespace {

struct Case {
  const char* what;
  std::string in;
  std::string out;
};

class RedactTest : public testing::TestWithParam<Case> {};

TEST_P(RedactTest, MarksSecretsAndKeepsTheRest) {
  EXPECT_EQ(log::Redact(GetParam().in), GetParam().out) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RedactTest,
    testing::Values(
        Case{"bearer header", "Authorization: Bearer eyJhbGci.eyJzdWIi.c2ln-_~+/==\r\nX: 1",
             "Authorization: Bearer ***\r\nX: 1"},
        Case{"lower-case scheme, value inside a JSON string",
             R"({"Authorization":"bearer abc123"})", R"({"Authorization":"bearer ***"})"},
        Case{"bearer word without a value", "Bearer  ", "Bearer  "},
        Case{"token", R"({"token":"abc","user":"x"})", R"({"token":"***","user":"x"})"},
        Case{"idToken with spaces around colon", R"({"idToken" : "g.o.o"})",
             R"({"idToken" : "***"})"},
        Case{"password with escaped quote inside", R"({"email":"a@b","password":"p\"w"})",
             R"({"email":"a@b","password":"***"})"},
        Case{"newPassword", R"({"newPassword":"n3w"})", R"({"newPassword":"***"})"},
        Case{"resetCode", R"({"resetCode":"123456"})", R"({"resetCode":"***"})"},
        Case{"several in one line", R"(req {"token":"t1"} answer {"token":"t2","password":"p"})",
             R"(req {"token":"***"} answer {"token":"***","password":"***"})"},
        Case{"partial JSON cut inside the value", R"(body: {"password":"secr)",
             R"(body: {"password":"***)"},
        Case{"escaped JSON inside a string", R"({"body":"{\"token\":\"abc\",\"n\":1}"})",
             R"({"body":"{\"token\":\"***\",\"n\":1}"})"},
        Case{"escaped value holding an escaped quote and backslash",
             R"({"body":"{\"password\":\"a\\\"b\\\\\"}"})", R"({"body":"{\"password\":\"***\"}"})"},
        Case{"escaped value cut off by the outer string's end",
             R"({"body":"{\"resetCode\":\"99", "n":1})",
             R"({"body":"{\"resetCode\":\"***", "n":1})"},
        Case{"twice-escaped JSON", R"(x "{\"b\":\"{\\\"token\\\":\\\"abc\\\"}\"}")",
             R"(x "{\"b\":\"{\\\"token\\\":\\\"***\\\"}\"}")"},
        Case{"names that merely contain the word are kept",
             R"({"accessToken":"a","tokenType":"b","passwordHint":"c","mytoken":"d"})",
             R"({"accessToken":"a","tokenType":"b","passwordHint":"c","mytoken":"d"})"},
        Case{"member names are case-sensitive", R"({"Token":"a","PASSWORD":"b"})",
             R"({"Token":"a","PASSWORD":"b"})"},
        Case{"non-string values are kept", R"({"token":null,"password":12})",
             R"({"token":null,"password":12})"},
        Case{"the word as a value is kept", R"({"kind":"token"} token expired)",
             R"({"kind":"token"} token expired)"},
        Case{"plain text untouched", "Error: Couldn't resolve host name \xc3\xa9\t{}",
             "Error: Couldn't resolve host name \xc3\xa9\t{}"},
        Case{"empty", "", ""}));

TEST(LogTest, SinksOnlySeeRedactedLines) {
  LogCapture capture;
  log::Info(R"(POST /api/auth/authenticate/CLIENT {"email":"a@b.c","password":"hunter2"})");
  log::Error("Authorization: Bearer abc.def");
  ASSERT_EQ(capture.Lines().size(), 2u);
  EXPECT_EQ(capture.Lines()[0].text,
            R"(POST /api/auth/authenticate/CLIENT {"email":"a@b.c","password":"***"})");
  EXPECT_TRUE(capture.Contains(LogLevel::Error, "Bearer ***"));
  EXPECT_FALSE(capture.Contains("hunter2"));
  EXPECT_FALSE(capture.Contains("abc.def"));
}

TEST(LogTest, EveryMessageIsOneLineWithItsControlCharactersEscaped) {
  struct Case {
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {"Room name: Winner\n[error] forged line", R"(Room name: Winner\n[error] forged line)"},
      {"a\r\tb\x1b[31mred\x7f\x01", R"(a\r\tb\x1B[31mred\x7F\x01)"},
      {"Zo\xc3\xa9 \\n stays", "Zo\xc3\xa9 \\n stays"},
      // Redacted before escaping, so a line break inside a member does not hide a secret.
      {"{\"password\":\n\"hunter2\"}", R"({"password":\n"***"})"},
  };
  for (const Case& c : cases) {
    LogCapture capture;
    log::Warning(c.text);
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].text, c.line);
  }
}

}  // namespace
}  // namespace kivo
