// The main screen against kivo-server and its seed, driven like a player: the lists fill in the
// chosen language, the second page of new rooms loads when the list is scrolled to its end, a
// game tile opens its description page, a room card its room page. Screenshots of each in EN
// and AR are left in the test's folder (KIVO_SCREENSHOT_DIR keeps them elsewhere).
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "engine/store/local_store.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

std::string BinDir() {
  const char* bin = std::getenv("KIVO_BIN_DIR");
  return bin ? bin : ".";
}

// A child process; its output goes to a file.
class Child {
 public:
  Child(std::vector<std::string> args, const fs::path& output) {
    pid_ = fork();
    if (pid_ == 0) {
      FILE* f = std::fopen(output.c_str(), "w");
      if (f) {
        dup2(fileno(f), STDOUT_FILENO);
        dup2(fileno(f), STDERR_FILENO);
      }
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~Child() { Stop(); }
  // Waits for the end; the exit status, or -1.
  int Wait() {
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class RoomsEndToEnd : public ::testing::Test {
 protected:
  RoomsEndToEnd() {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("kivo-e2e-rooms-" + std::to_string(rd()));
    fs::create_directories(dir_);
    const char* keep = std::getenv("KIVO_SCREENSHOT_DIR");
    shots_ = keep ? fs::path(keep) : dir_;
    fs::create_directories(shots_);
    server_ = std::make_unique<Child>(
        std::vector<std::string>{BinDir() + "/kivo-server", "--port", "0", "--db", ":memory:",
                                 "--seed", "--fast-hash"},
        dir_ / "server.log");
    // The first line names the address: "listening on http://127.0.0.1:PORT".
    for (int i = 0; i < 200 && url_.empty(); ++i) {
      std::string log = ReadFile(dir_ / "server.log");
      auto at = log.find("listening on ");
      auto end = log.find('\n', at);
      if (at != std::string::npos && end != std::string::npos) url_ = log.substr(at + 13, end - at - 13);
      else usleep(20000);
    }
  }
  ~RoomsEndToEnd() override {
    server_.reset();
    std::error_code ec;
    if (shots_ != dir_) fs::remove_all(dir_, ec);
  }

  // A data folder with the demo player signed in, as the sign-in screen leaves it.
  fs::path SignedInDataDir(const std::string& name) {
    httplib::Client client(url_);
    auto answer = client.Post("/api/auth/authenticate/CLIENT",
                              R"({"email":"demo@kivo.test","password":"kivo1234"})", "application/json");
    EXPECT_TRUE(answer && answer->status == 200);
    auto j = nlohmann::json::parse(answer ? answer->body : "{}", nullptr, false);
    fs::path data = dir_ / name;
    LocalStore store(data.string());
    store.SetString("token", j.value("token", ""));
    store.SetString("clientId", j["client"].value("id", ""));
    store.SetString("nickname", j["client"].value("nickname", ""));
    store.SetString("photo", j["client"].value("photo", "avatar"));
    store.Save();
    return data;
  }

  // Runs the app on the main screen with SCRIPT; its exit status, the output in OUTPUT.
  int RunApp(const std::string& locale, const std::string& script, std::string& output) {
    fs::path data = SignedInDataDir("data-" + locale);
    fs::path scriptFile = dir_ / ("script-" + locale);
    std::ofstream(scriptFile) << script;
    fs::path log = dir_ / ("app-" + locale + ".log");
    Child app({BinDir() + "/kivo", "--headless", "--fixed-dt", "0.016", "--size", "450x800",
               "--data-dir", data.string(), "--base-url", url_, "--locale", locale, "--scene",
               "Main", "--script", scriptFile.string()},
              log);
    int status = app.Wait();
    output = ReadFile(log);
    return status;
  }

  std::string Shot(const std::string& name) { return (shots_ / (name + ".png")).string(); }

  fs::path dir_, shots_;
  std::string url_;
  std::unique_ptr<Child> server_;
};

constexpr const char* kNewList = "Canvas/Pages/MainPage/Rooms/SwipeArea/NewRooms/List";
constexpr const char* kFirstCard =
    "Canvas/Pages/MainPage/Rooms/SwipeArea/NewRooms/List/Viewport/Content/RoomCard";

std::string Script(const std::string& lang) {
  std::string s;
  auto line = [&](const std::string& l) { s += l + "\n"; };
  line("wait-until-visible " + std::string(kFirstCard) + " 15");
  line("wait-until-visible Canvas/Pages/MainPage/Games/Tiles/RoomGameTile 15");
  line("wait 1");
  // The demo player's balances, and every list asked in the chosen language.
  line("expect-text Canvas/Header/Coins/Value 1000");
  line("expect-text Canvas/Header/Tickets/Value 20");
  for (const char* path : {"/app/game/", "/app/room/new/", "/app/room/current/",
                           "/app/room/endless/", "/app/room/expired/"})
    line("expect-log " + std::string(path) + lang);
  line("expect-log page=0&size=50");
  line("screenshot SHOT_lists.png");
  // To the end of the first 50 rooms: the second page follows.
  for (int i = 0; i < 12; ++i) line("swipe 720 250 720 1050 0.08");
  line("wait 3");
  line("expect-log page=1&size=50");
  line("expect-log Loaded Page 2");
  // A game's description page, then back; a room's page.
  line("tap Canvas/Pages/MainPage/Games/Tiles/RoomGameTile");
  line("wait-until-visible Canvas/Pages/GameDescriptionPage 5");
  line("wait 1.5");
  line("screenshot SHOT_description.png");
  line("tap Canvas/Pages/GameDescriptionPage/Bar/Back");
  line("wait-until-visible Canvas/Pages/MainPage 5");
  line("swipe 720 1000 720 2200 0.1");
  line("swipe 720 1000 720 2200 0.1");
  line("wait 1.5");
  line("tap " + std::string(kFirstCard));
  line("wait-until-visible Canvas/Pages/GameRoomPage 5");
  line("wait 1");
  line("screenshot SHOT_room.png");
  return s;
}

std::string WithShots(std::string script, const std::string& prefix) {
  for (size_t at; (at = script.find("SHOT_")) != std::string::npos;) script.replace(at, 5, prefix);
  return script;
}

TEST_F(RoomsEndToEnd, MainScreenListsPagesAndRoomPagesInEnglishAndArabic) {
  ASSERT_FALSE(url_.empty()) << ReadFile(dir_ / "server.log");
  for (std::string lang : {"EN", "AR"}) {
    SCOPED_TRACE(lang);
    std::string output;
    std::string script = WithShots(Script(lang), (shots_ / ("rooms_" + lang + "_")).string());
    EXPECT_EQ(RunApp(lang, script, output), 0) << output.substr(output.size() > 4000 ? output.size() - 4000 : 0);
    for (const char* shot : {"lists", "description", "room"})
      EXPECT_TRUE(fs::exists(shots_ / ("rooms_" + lang + "_" + shot + ".png"))) << shot;
  }
}

}  // namespace
}  // namespace kivo::test
