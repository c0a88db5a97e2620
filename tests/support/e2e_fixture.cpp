/*
 * Sets up and clears away the surroundings of an end-to-end test: a folder, a server logging into
 * it, and app runs as child processes. Signing in goes over HTTP and leaves its result in two
 * places, the store in the data folder and the token that later queries send. The folder has to
 * exist before the server starts, and the server has to stop before the folder goes.
 */
#include "tests/support/e2e_fixture.h"

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "engine/store/local_store.h"

namespace kivo::test {

namespace fs = std::filesystem;

std::string ReadWholeFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

AppEndToEnd::AppEndToEnd(const std::string& prefix, const std::vector<std::string>& serverArgs) {
  std::random_device rd;
  dir_ = fs::temp_directory_path() / ("kivo-e2e-" + prefix + "-" + std::to_string(rd()));
  fs::create_directories(dir_);
  const char* keep = std::getenv("KIVO_SCREENSHOT_DIR");
  shots_ = keep ? fs::path(keep) : dir_;
  fs::create_directories(shots_);
  server_ = std::make_unique<DevServer>(dir_, serverArgs);
  url_ = server_->url();
}

AppEndToEnd::~AppEndToEnd() {
  server_.reset();
  std::error_code ec;
  // Without a separate screenshot folder the pictures lie in dir_, so it is kept. The error code
  // keeps a failed removal from throwing in a destructor.
  if (shots_ != dir_) fs::remove_all(dir_, ec);
}

fs::path AppEndToEnd::SignedInDataDir(const std::string& name, const std::string& email,
                                      const std::string& password) {
  httplib::Client client(url_);
  auto answer = client.Post("/api/auth/authenticate/CLIENT",
                            nlohmann::json{{"email", email}, {"password", password}}.dump(),
                            "application/json");
  EXPECT_TRUE(answer && answer->status == 200) << "sign-in of " << email;
  // A failed EXPECT does not end the function, so a missing or malformed answer is turned into an
  // empty object, on which value() gives its defaults instead of throwing.
  auto j = nlohmann::json::parse(answer ? answer->body : "{}", nullptr, false);
  if (!j.is_object()) j = nlohmann::json::object();
  const nlohmann::json player = j.value("client", nlohmann::json::object());
  token_ = j.value("token", "");
  fs::path data = dir_ / name;
  LocalStore store(data.string());
  store.SetString("token", token_);
  store.SetString("email", email);
  store.SetString("clientId", player.value("id", ""));
  store.SetString("nickname", player.value("nickname", ""));
  store.SetString("photo", player.value("photo", "avatar"));
  store.SetInt("firstTimeUser", 1);
  store.Save();
  return data;
}

nlohmann::json AppEndToEnd::Get(const std::string& path) const {
  httplib::Client client(url_);
  auto r = client.Get(path.c_str(), {{"Authorization", "Bearer " + token_}});
  return nlohmann::json::parse(r && r->status == 200 ? r->body : "null", nullptr, false);
}

int AppEndToEnd::RunApp(const fs::path& data, const std::string& locale, const std::string& script,
                        std::string& output, const std::string& scene,
                        const std::vector<std::string>& extra, const std::string& baseUrl) {
  // The counter keeps runs in one locale apart: EN0, then EN1.
  const std::string run = locale + std::to_string(runs_++);
  fs::path scriptFile = dir_ / ("script-" + run);
  // The temporary stream is closed at the end of this statement, so the script is written out
  // before the app starts.
  std::ofstream(scriptFile) << script;
  fs::path log = dir_ / ("app-" + run + ".log");
  std::vector<std::string> args = {"--headless",  "--fixed-dt", "0.016",
                                   "--size",      "450x800",    "--data-dir",
                                   data.string(), "--base-url", baseUrl.empty() ? url_ : baseUrl,
                                   "--locale",    locale,       "--scene",
                                   scene,         "--script",   scriptFile.string()};
  args.insert(args.end(), extra.begin(), extra.end());
  // The test:: is needed because the member RunApp hides the free function. With no error file
  // given, both streams land in the log.
  int status = test::RunApp(args, log);
  output = ReadWholeFile(log);
  return status;
}

std::string AppEndToEnd::Shot(const std::string& name) const {
  return (shots_ / (name + ".png")).string();
}

std::string AppEndToEnd::Tail(const std::string& s, std::size_t keep) {
  return s.substr(s.size() > keep ? s.size() - keep : 0);
}

}  // namespace kivo::test
