#pragma once
// The command line of the kivo app.
#include <optional>
#include <string>
#include <vector>

namespace kivo {

struct AppOptions {
  std::string settingsFile;
  std::string dataDir;
  std::string baseUrl;
  std::string scene;
  std::string locale;
  bool headless = false;
  std::string script;
  std::string screenshot;
  int width = 450;
  int height = 800;
  std::optional<double> fixedDt;
  std::string seed;      // the game random seed, a whole number
  bool verbose = false;  // information lines on the terminal too, not only in the log file
  bool help = false;
};

// False with the error for a bad command line.
bool ParseOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);
std::string UsageText();

}  // namespace kivo
