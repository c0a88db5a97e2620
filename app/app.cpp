#include "app/app.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/presentation.h"
#include "core/constants.h"
#include "core/limit_fps.h"
#include "core/quit_confirmation.h"
#include "core/settings_keys.h"
#include "core/store_keys.h"
#include "engine/automation/driver.h"
#include "engine/image/sprite_prefetch.h"
#include "engine/net/http_client.h"
#include "engine/platform/platform.h"
#include "engine/platform/reachability.h"
#include "engine/platform/web_view.h"
#include "engine/runtime/log.h"
#include "engine/runtime/log_file.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/worker_pool.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/text/localization.h"

namespace kivo {

namespace {

std::atomic<bool> gStop{false};
void OnSignal(int) {
  gStop = true;
}

// Frames the screenshot waits, after the last scene change, for the screen to settle.
constexpr int kSettleFrames = 45;

std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path);
  ok = static_cast<bool>(in);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

int RunApp(const AppOptions& o) {
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  PrefetchSceneSprites();

  // Settings: file, then environment, then flags.
  Settings settings;
  std::string error;
  std::string settingsFile = o.settingsFile;
  if (settingsFile.empty()) {
    std::string dir = o.dataDir.empty() ? DefaultDataDir() : o.dataDir;
    settingsFile = dir + "/settings.json";
  }
  if (!settings.LoadFile(settingsFile, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  if (!o.settingsFile.empty() && !std::filesystem::exists(o.settingsFile)) {
    std::fprintf(stderr, "settings file %s not found\n", o.settingsFile.c_str());
    return 2;
  }
  settings.LoadEnvironment(settings::kAll);
  if (!o.dataDir.empty()) settings.Set("dataDir", o.dataDir);
  if (!o.baseUrl.empty()) settings.Set("baseUrl", o.baseUrl);
  if (!o.locale.empty()) settings.Set("locale", o.locale);
  if (!o.seed.empty()) settings.Set("seed", o.seed);
  std::string dataDir = settings.GetOr("dataDir", DefaultDataDir());
  Settings::Install(settings);
  Constants::LoadFromSettings();

  std::vector<ScriptStep> steps;
  if (!o.script.empty()) {
    bool ok;
    std::string source = ReadFile(o.script, ok);
    if (!ok) {
      std::fprintf(stderr, "script %s not found\n", o.script.c_str());
      return 2;
    }
    if (!ParseScript(source, steps, error)) {
      std::fprintf(stderr, "%s: %s\n", o.script.c_str(), error.c_str());
      return 2;
    }
  }

  // The terminal stays quiet for a player; the whole log goes to the data folder.
  const std::filesystem::path logFile = log::UseLogFile(dataDir, o.verbose);
  if (!logFile.empty()) log::Info("Log file: " + logFile.string());

  Platform::SetDataDir(dataDir);
  // The no-connection panel follows whether the backend's host takes a connection.
  {
    std::string host;
    int port = 0;
    if (TcpReachability::HostPortOf(Constants::ip, host, port))
      Platform::Set(std::make_unique<TcpReachability>(host, port));
  }
  // libcurl loads beside the store, the texts and the first scene; requests sent before it is
  // there wait for it in their queue. While it loads, creating a thread waits for the program
  // loader, so the threads of the start-up's main path (the probe above) come first, and the
  // first scene's few small pictures decode on the main thread.
  net::HttpClient::LoadLibraryAhead();
  LocalStore store(dataDir);
  LocalStore::Install(&store);
  World world;
  std::shared_ptr<VirtualClock> virtualClock;
  if (o.fixedDt) {
    virtualClock = std::make_shared<VirtualClock>();
    world.time().SetClock(virtualClock);
  }

  auto presentation = MakePresentation();
  const char* display = std::getenv("DISPLAY");
  bool headless = o.headless || !display || !*display;
  if (!presentation->Open(world, headless, o.width, o.height)) return 2;
  if (!presentation->HasWindow()) log::Info("Running headless: no window.");
  if (!o.locale.empty()) {
    // The flag is the player's choice for this run; screens restore the language from the
    // store, so it goes there too.
    if (const text::Locale* l = text::Localization::Shared().FindLocale(o.locale)) {
      store.SetString(keys::kAppLanguage, l->name);
      store.SetInt(keys::kSavedLanguage, 0);
      store.Save();
    }
  }

  std::string scene = o.scene.empty() ? world.SceneNameAt(0) : o.scene;
  if (scene.empty()) {
    log::Error("No scene to open: give --scene or list scenes in assets/scenes/build_order.json.");
    return 2;
  }
  if (!world.LoadSceneNow(scene)) return 2;

  std::unique_ptr<Driver> driver;
  if (!steps.empty() || !o.script.empty()) {
    DriverHooks hooks = presentation->Hooks();
    hooks.screenshot = [&](const std::string& path) {
      return presentation->Screenshot(path, o.width, o.height);
    };
    hooks.webViewPress = [](const std::string& id) { return Platform::webView().Press(id); };
    hooks.webViewSnapshot = [](const std::string& png) {
      return Platform::webView().Snapshot(png);
    };
    auto start = std::chrono::steady_clock::now();
    hooks.realTime = [start] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    if (o.fixedDt) hooks.frameSeconds = *o.fixedDt;
    driver = std::make_unique<Driver>(world, &store, std::move(hooks), std::move(steps));
  }

  // Frames are paced at the rate a screen asks for (LimitFps), 60 a second otherwise.
  auto frameSecondsNow = [&o] {
    if (o.fixedDt) return *o.fixedDt;
    return LimitFps::targetFrameRate > 0 ? 1.0 / LimitFps::targetFrameRate : 1.0 / 60;
  };
  int settled = 0;
  std::string lastScene = world.activeSceneName();
  int exitCode = 0;
  store.GroupSaves(true);
  net::HttpClient& http = net::HttpClient::For(world);
  // A picture written or decoded on a worker is taken between frames, as an answer is.
  SetAfterEachJob([&http] { http.Wake(); });
  auto next = std::chrono::steady_clock::now();
  while (!gStop) {
    if (!presentation->PumpEvents()) break;
    const double frameSeconds = frameSecondsNow();
    if (virtualClock) virtualClock->Advance(frameSeconds);
    world.Step();
    // The player answered the quit question: the run ends as a closed window would end it.
    if (QuitConfirmation::QuitRequested()) break;
    presentation->Present();
    // The frame's saves share one commit, made before the next frame moves any transfer.
    store.EndFrame();

    if (world.activeSceneName() != lastScene) {
      lastScene = world.activeSceneName();
      settled = 0;
    }
    ++settled;
    if (driver) {
      auto status = driver->Tick();
      for (auto& line : driver->output()) std::printf("%s\n", line.c_str());
      const_cast<std::vector<std::string>&>(driver->output()).clear();
      if (status != Driver::Status::Running) {
        if (status == Driver::Status::Failed) {
          std::fprintf(stderr, "%s\n", driver->failure().c_str());
          exitCode = 1;
        } else if (!o.screenshot.empty() &&
                   !presentation->Screenshot(o.screenshot, o.width, o.height)) {
          exitCode = 1;
        }
        break;
      }
    } else if (!o.screenshot.empty() && settled >= kSettleFrames) {
      exitCode = presentation->Screenshot(o.screenshot, o.width, o.height) ? 0 : 1;
      break;
    }
    // Frames keep real pace, so network answers keep their real timing under --fixed-dt. The
    // wait for the next frame sleeps on the transfers' sockets, reads answers as they come and
    // hands each to whoever awaits it at once, instead of a frame later.
    next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(frameSeconds));
    auto now = std::chrono::steady_clock::now();
    if (next > now)
      http.IdleUntil(next, [&world] { world.TakeAnswers(); });
    else
      next = now;
  }
  SetAfterEachJob(nullptr);
  store.SaveNow();
  LocalStore::Install(nullptr);
  return exitCode;
}

}  // namespace kivo
