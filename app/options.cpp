/*
 * Turns the command-line words into an AppOptions and supplies the help text. ParseOptions walks
 * the words once from left to right, takes the following word where an option needs a value, and
 * stops at the first mistake with a message in error. Numbers must use up their whole word, so
 * trailing characters are refused. After a failure the options stored so far remain, so the result
 * counts only when true comes back.
 */
#include "app/options.h"

#include <charconv>

namespace kivo {

std::string UsageText() {
  // The size printed here repeats the defaults in AppOptions, so the two have to change together.
  return "usage: kivo [options]\n"
         "  --help                 this text\n"
         "  --settings FILE        settings file (JSON object of texts)\n"
         "  --data-dir DIR         private data folder (default: XDG data home/kivo)\n"
         "  --base-url URL         backend base address\n"
         "  --scene NAME           scene to open first (default: the first in the build order)\n"
         "  --locale EN|FR|AR      interface language\n"
         "  --headless             no window, even when a display is there\n"
         "  --script FILE          run an automation script; exit 0 when it passes, 1 when not\n"
         "  --screenshot FILE      PNG of the screen once the scene settles, or at the script's "
         "end\n"
         "  --size WxH             window or screenshot size (default 450x800)\n"
         "  --fixed-dt SECONDS     every frame advances the clocks by exactly this much\n"
         "  --seed N               seed of the game's random numbers (the \"seed\" setting)\n"
         "  --verbose              print the whole log; otherwise warnings and errors only\n"
         "                         (the whole log is always in DATA/logs/kivo.log)\n";
}

// Splits at the first x: 450x800 gives 450 and 800, while 450x800x2 fails because the second
// number stops at the next x. Each side must lie in 1 to 16384. w may already be written when h
// fails.
static bool ParseSize(const std::string& s, int& w, int& h) {
  auto x = s.find('x');
  if (x == std::string::npos) return false;
  auto num = [](std::string_view v, int& out) {
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    return ec == std::errc() && p == v.data() + v.size() && out > 0 && out <= 16384;
  };
  return num(std::string_view(s).substr(0, x), w) && num(std::string_view(s).substr(x + 1), h);
}

// A repeated option overwrites its earlier value. --help does not end the loop, so a bad option
// after it still fails.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& o, std::string& error) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      // Moving i on keeps the loop from reading the value as an option. The word is taken even if
      // it starts with dashes.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--headless")
      o.headless = true;
    else if (a == "--verbose")
      o.verbose = true;
    else if (a == "--settings") {
      if (!value(o.settingsFile)) return false;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return false;
    } else if (a == "--base-url") {
      if (!value(o.baseUrl)) return false;
    } else if (a == "--scene") {
      if (!value(o.scene)) return false;
    } else if (a == "--script") {
      if (!value(o.script)) return false;
    } else if (a == "--screenshot") {
      if (!value(o.screenshot)) return false;
    } else if (a == "--locale") {
      if (!value(o.locale)) return false;
      if (o.locale != "EN" && o.locale != "FR" && o.locale != "AR") {
        error = "--locale takes EN, FR or AR";
        return false;
      }
    } else if (a == "--size") {
      if (!value(v)) return false;
      if (!ParseSize(v, o.width, o.height)) {
        error = "--size takes WxH, for example 450x800";
        return false;
      }
    } else if (a == "--fixed-dt") {
      if (!value(v)) return false;
      double d = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
      // The upper end is included: 1 passes, 0 does not.
      if (ec != std::errc() || p != v.data() + v.size() || d <= 0 || d > 1) {
        error = "--fixed-dt takes seconds between 0 and 1, for example 0.016";
        return false;
      }
      o.fixedDt = d;
    } else if (a == "--seed") {
      if (!value(v)) return false;
      uint64_t n = 0;
      auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
      if (ec != std::errc() || p != v.data() + v.size()) {
        error = "--seed takes a whole number, for example 42";
        return false;
      }
      // n only checks that the text fits an unsigned 64-bit number; the text is kept as typed, so
      // 042 stays 042.
      o.seed = v;
    } else {
      error = "unknown option " + a;
      return false;
    }
  }
  return true;
}

}  // namespace kivo
