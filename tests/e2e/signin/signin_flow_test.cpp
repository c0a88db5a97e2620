// The account flows end to end: kivo-server runs as a child process, the app's screens run
// in this process headless with the automation driver, and each step leaves a screenshot in
// English and in Arabic. Between driver scripts the test reads what a player would read
// elsewhere: the verification code in the development mailbox.
//
// Restarts are new worlds over the same data folder, as a new process would see it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/presentation.h"
#include "core/constants.h"
#include "engine/automation/driver.h"
#include "engine/net/http_client.h"
#include "engine/platform/google_sign_in.h"
#include "engine/platform/platform.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "tests/support/child_process.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// kivo-server on a free port with the seed, in memory, stopped when this goes.
class Backend {
 public:
  explicit Backend(const fs::path& dir) {
    fs::path settingsFile = dir / "server-settings.json";
    server_ = std::make_unique<DevServer>(
        dir, std::vector<std::string>{"--settings-out", settingsFile.string()});
    // The first line names the address; the settings file is written at the start.
    base = server_->url();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!base.empty() && !fs::exists(settingsFile) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    settings = json::parse(Slurp(settingsFile), nullptr, false);
  }
  bool Up() const { return !base.empty() && settings.is_object(); }

  // The code of the newest message to ADDRESS.
  std::string LastCode(const std::string& address) {
    httplib::Client client(base);
    auto r = client.Get("/dev/mailbox?email=" + address);
    if (!r || r->status != 200) {
      ADD_FAILURE() << "mailbox: "
                    << (r ? std::to_string(r->status) + " " + r->body
                          : httplib::to_string(r.error()));
      return {};
    }
    json box = json::parse(r->body, nullptr, false);
    if (!box.is_array() || box.empty()) return {};
    return box.back().value("code", "");
  }

  std::string base;
  json settings;

 private:
  std::unique_ptr<DevServer> server_;
};

// One run of the app's screens: settings, store, world and presentation, as main() makes them.
class AppRun {
 public:
  AppRun(const fs::path& dataDir, const Backend& backend, const std::string& locale) {
    Settings s;
    s.Set("baseUrl", backend.base);
    s.Set("dataDir", dataDir.string());
    s.Set("locale", locale);
    for (const char* key :
         {"googleClientId", "idpIssuer", "idpAuthorizeUrl", "idpTokenUrl", "idpApproveUrl"})
      if (backend.settings.contains(key)) s.Set(key, backend.settings[key].get<std::string>());
    // The stand-in provider's account page is approved over HTTP, as a browser would.
    s.Set(std::string(kIdpTestEmailSetting), "Yasmine.Haddad@Gmail.com");
    s.Set(std::string(kIdpTestNameSetting), "Yasmine Haddad");
    Settings::Install(s);
    Constants::LoadFromSettings();
    // The Google service is made from the settings of the run that first uses it.
    GoogleSignIn::Set(nullptr);
    Platform::SetDataDir(dataDir);
    store_ = std::make_unique<LocalStore>(dataDir.string());
    LocalStore::Install(store_.get());
    world_ = std::make_unique<World>();
    clock_ = std::make_shared<VirtualClock>();
    world_->time().SetClock(clock_);
    presentation_ = MakePresentation();
    opened_ = presentation_->Open(*world_, true, 450, 800) && world_->LoadSceneNow("Splash");
  }
  ~AppRun() {
    presentation_.reset();
    world_.reset();
    store_->Save();
    LocalStore::Install(nullptr);
  }
  bool opened() const { return opened_; }
  World& world() { return *world_; }

  // Runs a driver script; empty when it passed, else the failed step.
  std::string Script(const std::string& text) {
    std::vector<ScriptStep> steps;
    std::string error;
    if (!ParseScript(text, steps, error)) return error;
    DriverHooks hooks = presentation_->Hooks();
    hooks.screenshot = [this](const std::string& path) {
      return presentation_->Screenshot(path, 450, 800);
    };
    // The script's waits count game time, which moves 1/60 s a frame; its waits for the
    // backend are bounded by the real clock, so a busy machine only makes them longer.
    auto start = std::chrono::steady_clock::now();
    hooks.realTime = [start] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    Driver driver(*world_, store_.get(), std::move(hooks), std::move(steps));
    auto& http = net::HttpClient::For(*world_);
    // A bound against a hang only.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (std::chrono::steady_clock::now() < end) {
      presentation_->PumpEvents();
      clock_->Advance(1.0 / 60);
      world_->Step();
      Driver::Status status = driver.Tick();
      if (status == Driver::Status::Passed) return {};
      if (status == Driver::Status::Failed) return driver.failure();
      http.WaitForActivity(4);
    }
    return "the script did not end within 150 s";
  }

 private:
  std::unique_ptr<LocalStore> store_;
  std::unique_ptr<World> world_;
  std::shared_ptr<VirtualClock> clock_;
  std::unique_ptr<Presentation> presentation_;
  bool opened_ = false;
};

class SigninFlow : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    locale = GetParam();
    dir = fs::temp_directory_path() /
          ("kivo_e2e_signin_" + std::to_string(::getpid()) + "_" + locale);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    shots = fs::path(KIVO_SIGNIN_SHOTS) / locale;
    fs::create_directories(shots);
    saved = Settings::Current();
    backend = std::make_unique<Backend>(dir);
    ASSERT_TRUE(backend->Up()) << Slurp(dir / "server.err");
  }
  void TearDown() override {
    backend.reset();
    Settings::Install(saved);
    if (!HasFailure()) fs::remove_all(dir);
  }
  // A screen changed by the last step is laid out at the next frame: the picture waits for it.
  std::string Shot(const std::string& name) {
    return "frames 3\nscreenshot " + (shots / (name + ".png")).string();
  }
  static std::string Lines(std::initializer_list<std::string> lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
  }
  std::string Run(AppRun& app, const std::string& script) { return app.Script(script); }

  std::string locale;
  fs::path dir, shots;
  Settings saved;
  std::unique_ptr<Backend> backend;
};

// The main screen's lists show the loading overlay for up to 3 s after it opens ("wait 3.5").
// Arrived through the start-up and sign-in screens, the main screen fills its lists from the
// catalogue: the game tiles and the new rooms.
const std::string kGameTile =
    "wait-until-visible Canvas/Pages/MainPage/Games/Tiles/RoomGameTile 15";
const std::string kRoomCard =
    "wait-until-visible "
    "Canvas/Pages/MainPage/Rooms/SwipeArea/NewRooms/List/Viewport/Content/RoomCard 15";
// Object paths of the sign-in screen.
const std::string kLogin = "Canvas/Login";
const std::string kSignUp = "Canvas/SignUp";
const std::string kVerify = "Canvas/VerifyEmail";

TEST_P(SigninFlow, SignUpVerifyRestartSignOutSignInGoogleAndWrongPassword) {
  const std::string email = "Lina." + locale + "@Kivo.test";
  std::string lower = email;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string s1 = kSignUp + "/Step1", s2 = kSignUp + "/Step2", s3 = kSignUp + "/Step3";
  {
    AppRun app(dir / "data", *backend, locale);
    ASSERT_TRUE(app.opened());
    // Sign up: the introduction, the three steps with their messages, the verification panel.
    std::string failed =
        Run(app, Lines({
                     "wait-until-scene Auth 30",
                     "tap Canvas/OnBoarding/Skip",
                     "wait-until-visible " + kLogin + "/SignUpRow/SignUp",
                     Shot("01_sign_in"),
                     "tap " + kLogin + "/SignUpRow/SignUp",
                     "wait-until-visible " + s1 + "/Email",
                     "type " + s1 + "/Email lina@kivo",
                     "expect-visible " + s1 + "/Email/Invalid",
                     Shot("02_sign_up_email_invalid"),
                     "type " + s1 + "/Email " + email,
                     "expect-hidden " + s1 + "/Email/Invalid",
                     Shot("03_sign_up_email"),
                     "tap " + s1 + "/Continue",
                     "wait-until-visible " + s2 + "/Password",
                     "type " + s2 + "/Password short",
                     "expect-visible " + s2 + "/Password/RuleError",
                     Shot("04_sign_up_password_rule"),
                     "type " + s2 + "/Password lina2025",
                     "type " + s2 + "/Confirm lina2025",
                     "expect-hidden " + s2 + "/Password/RuleError",
                     "tap " + s2 + "/Continue",
                     "wait-until-visible " + s3 + "/NickName",
                     "type " + s3 + "/NickName lina " + locale,
                     "expect-visible " + s3 + "/NickName/Spaces",
                     Shot("05_sign_up_nickname_spaces"),
                     "type " + s3 + "/NickName lina_" + locale,
                     "type " + s3 + "/FullName Lina Mansour",
                     Shot("06_sign_up_profile"),
                     "tap " + s3 + "/Create",
                     "wait-until-visible " + kVerify + "/Code 20",
                     // The loading overlay of the request goes a moment after its answer.
                     "wait 1.5",
                     "expect-text " + kVerify + "/Mail " + lower,
                     Shot("07_verify_email"),
                 }));
    ASSERT_EQ(failed, "");
    std::string code = backend->LastCode(lower);
    ASSERT_EQ(code.size(), 4u) << "no code in the mailbox for " << lower;
    failed = Run(app, Lines({
                          "type " + kVerify + "/Code 0000",
                          "tap " + kVerify + "/Verify",
                          "wait-until-visible " + kVerify + "/InvalidCode",
                          "wait 1.5",
                          Shot("08_wrong_code"),
                          "type " + kVerify + "/Code " + code,
                          "tap " + kVerify + "/Verify",
                          "wait-until-scene Main 20",
                          "wait 3.5",
                          kGameTile,
                          kRoomCard,
                          Shot("09_main_after_sign_up"),
                      }));
    ASSERT_EQ(failed, "");
  }
  {
    // A restart validates the stored token and lands on the main screen.
    AppRun app(dir / "data", *backend, locale);
    ASSERT_TRUE(app.opened());
    std::string failed = Run(app, Lines({
                                      "expect-scene Splash",
                                      "wait-until-scene Main 30",
                                      "wait 3.5",
                                      kGameTile,
                                      kRoomCard,
                                      Shot("10_main_after_restart"),
                                      // Sign out from the menu.
                                      "tap Canvas/Header/Burger",
                                      "wait-until-visible Canvas/Menu/Drawer/Entries/SignOut",
                                      "wait 0.6",
                                      Shot("11_menu"),
                                      "tap Canvas/Menu/Drawer/Entries/SignOut",
                                      "wait-until-scene Auth 20",
                                      "wait-until-visible " + kLogin + "/Email",
                                      Shot("12_signed_out"),
                                      // A wrong password: the error shows for 4 s.
                                      "type " + kLogin + "/Email " + email,
                                      "type " + kLogin + "/Password wrong1234",
                                      "tap " + kLogin + "/SignIn",
                                      "wait-until-visible " + kLogin + "/ErrorText 10",
                                      Shot("13_wrong_password"),
                                      "wait 3.5",
                                      "expect-visible " + kLogin + "/ErrorText",
                                      "wait 0.7",
                                      "expect-hidden " + kLogin + "/ErrorText",
                                      "expect-scene Auth",
                                      // Sign in again.
                                      "type " + kLogin + "/Password lina2025",
                                      "tap " + kLogin + "/SignIn",
                                      "wait-until-scene Main 20",
                                      "wait 3.5",
                                      kGameTile,
                                      kRoomCard,
                                      Shot("14_main_after_sign_in"),
                                      "tap Canvas/Header/Burger",
                                      "wait-until-visible Canvas/Menu/Drawer/Entries/SignOut",
                                      "wait 0.6",
                                      "tap Canvas/Menu/Drawer/Entries/SignOut",
                                      "wait-until-scene Auth 20",
                                      "wait-until-visible " + kLogin + "/Google",
                                      // The stand-in Google provider, approved as its test account.
                                      "tap " + kLogin + "/Google",
                                      "wait-until-scene Main 30",
                                      "wait 3.5",
                                      kGameTile,
                                      kRoomCard,
                                      Shot("15_main_after_google"),
                                  }));
    ASSERT_EQ(failed, "");
  }
  LocalStore store((dir / "data").string());
  EXPECT_EQ(store.GetString("email"), "yasmine.haddad@gmail.com");
  EXPECT_EQ(store.GetString("token").rfind("kv1_", 0), 0u);
}

// Password recovery from the sign-in form: the reset code comes from the mailbox, a wrong one
// is refused, the new password must follow the rule, and it is the one that signs in after.
TEST_P(SigninFlow, ForgottenPasswordIsResetThroughTheMailboxAndTheNewOneSignsIn) {
  const std::string email = "demo@kivo.test";
  const std::string fp = "Canvas/ForgotPassword", code = "Canvas/ForgotPasswordCode",
                    fresh = "Canvas/NewPassword", done = "Canvas/PasswordChanged";
  const std::string password = "fresh" + locale + "2026";
  AppRun app(dir / "data", *backend, locale);
  ASSERT_TRUE(app.opened());
  std::string failed = Run(app, Lines({
                                    "wait-until-scene Auth 30",
                                    "tap Canvas/OnBoarding/Skip",
                                    "wait-until-visible " + kLogin + "/Forgot",
                                    "tap " + kLogin + "/Forgot",
                                    "wait-until-visible " + fp + "/Email",
                                    "type " + fp + "/Email Demo@Kivo.test",
                                    Shot("r1_forgot_email"),
                                    "tap " + fp + "/Send",
                                    "wait-until-visible " + code + "/Code 20",
                                    "wait 1.5",
                                    "expect-text " + code + "/Mail " + email,
                                    Shot("r2_forgot_code"),
                                }));
  ASSERT_EQ(failed, "");
  const std::string sent = backend->LastCode(email);
  ASSERT_EQ(sent.size(), 4u) << "no reset code in the mailbox";
  failed = Run(app, Lines({
                        "type " + code + "/Code " + std::string(sent == "0000" ? "1111" : "0000"),
                        "tap " + code + "/Verify",
                        "wait-until-visible " + code + "/InvalidCode",
                        "type " + code + "/Code " + sent,
                        "tap " + code + "/Verify",
                        "wait-until-visible " + fresh + "/Password 20",
                        "type " + fresh + "/Password nodigits",
                        "tap " + fresh + "/Change",
                        "expect-visible " + fresh + "/Password/RuleError",
                        Shot("r3_new_password_rule"),
                        "type " + fresh + "/Password " + password,
                        "tap " + fresh + "/Change",
                        "wait-until-visible " + done + "/SignIn 20",
                        Shot("r4_password_changed"),
                        "tap " + done + "/SignIn",
                        "wait-until-visible " + kLogin + "/Email",
                        "type " + kLogin + "/Email " + email,
                        "type " + kLogin + "/Password " + password,
                        "tap " + kLogin + "/SignIn",
                        "wait-until-scene Main 20",
                    }));
  ASSERT_EQ(failed, "");
}

INSTANTIATE_TEST_SUITE_P(Languages, SigninFlow, ::testing::Values("EN", "AR"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace kivo::test
