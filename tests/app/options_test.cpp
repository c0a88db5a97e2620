/*
 * Feeds the command line parser one full set of good flags and then single bad ones, each of which
 * must be refused with its own message.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace kivo {

TEST(Options, ParsesFlagsAndRefusesBadOnes) {
  AppOptions o;
  std::string err;
  ASSERT_TRUE(ParseOptions(
      {"--headless", "--size", "720x1280", "--fixed-dt", "0.02", "--locale", "AR", "--scene",
       "Main", "--script", "s.txt", "--screenshot", "a.png", "--seed", "42", "--verbose"},
      o, err))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.width, 720);
  EXPECT_EQ(o.height, 1280);
  EXPECT_DOUBLE_EQ(*o.fixedDt, 0.02);
  EXPECT_EQ(o.locale, "AR");
  EXPECT_EQ(o.seed, "42");
  EXPECT_TRUE(o.verbose);
  struct Case {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {{{"--size", "big"}, "--size takes WxH"},
               {{"--locale", "DE"}, "--locale takes EN, FR or AR"},
               {{"--fixed-dt", "-1"}, "--fixed-dt takes seconds"},
               {{"--scene"}, "--scene needs a value"},
               {{"--seed", "-3"}, "--seed takes a whole number"},
               {{"--fly"}, "unknown option --fly"}};
  for (auto& c : cases) {
    // Each case gets fresh options, but the error text is shared, so a refusal has to replace the
    // previous message.
    AppOptions bad;
    EXPECT_FALSE(ParseOptions(c.args, bad, err));
    // Searching back from position 0 matches only at the start, so the message may go on after
    // these words.
    EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
  }
}

}  // namespace kivo
