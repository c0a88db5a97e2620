// Google sign-in: the PKCE pieces, and the whole desktop flow completed headless against the
// development backend's identity provider, down to the backend sign-in and the main screen.
#include "engine/platform/google_sign_in.h"

#include <gtest/gtest.h>

#include "accounts/auth_manager.h"
#include "accounts/google_sign_in_manager.h"
#include "core/constants.h"
#include "core/settings_keys.h"
#include "core/store_keys.h"
#include "core/ui_manager.h"
#include "engine/store/local_store.h"
#include "server/server.h"
#include "tests/accounts/signin_fixture.h"

namespace kivo::test {
namespace {

// Reads each byte as unsigned, since a negative char would index before the start of kHex. The
// byte 0xba gives 11 and 10, written as "ba".
std::string Hex(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) out += {kHex[c >> 4], kHex[c & 15]};
  return out;
}

TEST(Pkce, KnownDigestsAndChallenge) {
  EXPECT_EQ(Hex(pkce::Sha256("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The three bytes of "abc" fit in one 64-byte block, while 1000 bytes fill 15 blocks and leave
  // 40 over, so this covers the carrying of state from block to block.
  EXPECT_EQ(Hex(pkce::Sha256(std::string(1000, 'a'))),
            "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
  // The example of the PKCE standard.
  EXPECT_EQ(pkce::Challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // The payload is the middle of three parts separated by dots, decoded from Base64Url. Text
  // without that shape gives an empty result.
  EXPECT_EQ(pkce::JwtPayload("e30." + pkce::Base64Url(R"({"email":"a@b.tn"})") + ".sig"),
            R"({"email":"a@b.tn"})");
  EXPECT_EQ(pkce::JwtPayload("not a token"), "");
}

class GoogleTest : public SigninTest {
 protected:
  // One backend for the suite: it stops after the last test's world has closed its
  // keep-alive connections.
  static void SetUpTestSuite() {
    server::Options options;
    options.fastHash = true;
    options.threads = 8;
    options.quiet = true;
    backend = std::make_unique<server::Server>(options);
    std::string error;
    if (!backend->Start(&error)) ADD_FAILURE() << error;
  }
  static void TearDownTestSuite() { backend.reset(); }
  // Points the client at the running backend, whose address is known only after Start. The client
  // id is copied from the backend's own settings so that both sides agree on it.
  void SetUp() override {
    std::string base = backend->BaseUrl();
    Constants::ip = base;
    Settings settings;
    settings.Set(std::string(settings::kGoogleClientId), backend->Ctx().settings.googleClientId);
    settings.Set(std::string(settings::kIdpAuthorizeUrl), base + "/idp/authorize");
    settings.Set(std::string(settings::kIdpTokenUrl), base + "/idp/token");
    Settings::Install(settings);
    // The account's address has capitals and its name has quotes, so the flow also covers
    // lower-casing and escaping.
    auto headless = std::make_unique<HeadlessGoogleSignIn>(
        base + "/idp/approve", "Nour.Trabelsi@Gmail.com", "Nour \"N\" T");
    // Taken before the move, because Set receives the ownership. Tests use this pointer to change
    // how the sign-in behaves.
    google = headless.get();
    previous = GoogleSignIn::Set(std::move(headless));
    manager = h.world().CreateObject("Google")->AddComponent<GoogleSignInManager>();
  }
  // Puts back the sign-in that was installed before the test. The headless one is given up here,
  // so the google pointer must not be used afterwards.
  void TearDown() override { GoogleSignIn::Set(std::move(previous)); }

  static inline std::unique_ptr<server::Server> backend;
  std::unique_ptr<GoogleSignIn> previous;
  HeadlessGoogleSignIn* google = nullptr;
  GoogleSignInManager* manager = nullptr;
};

TEST_F(GoogleTest, HeadlessFlowSignsInAndOpensMain) {
  manager->SignInWithGoogle();
  ASSERT_TRUE(h.WaitFor([&] { return h.world().activeSceneName() == "Main"; }, 15));
  EXPECT_TRUE(h.log().Contains("Starting Google sign-in process..."));
  // The screen has changed: the manager went with it.
  EXPECT_TRUE(h.log().Contains("Google account e-mail: nour.trabelsi@gmail.com"));
  // A result of 0 from rfind with position 0 means that the token starts with this prefix.
  EXPECT_EQ(h.store().GetString(keys::kToken).rfind("kv1_", 0), 0u);
  EXPECT_EQ(h.store().GetString(keys::kEmail), "nour.trabelsi@gmail.com");
  EXPECT_FALSE(h.store().GetString(keys::kClientId).empty());
  // A JSON object that opens with a brace and a quote begins with eyJ in Base64, as the header of
  // an ID token does.
  for (const LogLine& line : h.log().Lines())
    EXPECT_EQ(line.text.find("eyJ"), std::string::npos)
        << "an ID token reached the log: " << line.text;
}

TEST_F(GoogleTest, DeclinedSignInChangesNothing) {
  google->deny = true;
  manager->SignInWithGoogle();
  ASSERT_TRUE(h.WaitFor(
      [&] { return h.log().Contains(LogLevel::Warning, "Google sign-in task was canceled."); },
      15));
  // A few more frames give a wrongly continued sign-in the chance to show itself before the
  // checks.
  h.Frames(3);
  EXPECT_EQ(h.world().activeSceneName(), "Auth");
  EXPECT_FALSE(h.store().HasKey(keys::kToken));
}

TEST_F(GoogleTest, MissingClientIdIsAnErrorThePlayerIsToldOf) {
  UiManager* ui = MakeUiManager();
  auto* auth = h.world().CreateObject("Auth")->AddComponent<AuthManager>();
  auth->myUiManager.Reset(ui);
  manager->myAuthManager.Reset(auth);
  // Replaces the settings from SetUp with empty ones, which takes the client id away.
  Settings::Install(Settings());
  manager->SignInWithGoogle();
  // Checked without waiting: the error has to be logged before SignInWithGoogle returns. The
  // message on screen may take some frames, and reaches the UiManager through the AuthManager
  // wired above.
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "Google sign-in encountered an error: "));
  ASSERT_TRUE(h.WaitFor([&] { return ui->textErrorMessage->activeSelf(); }));
}

}  // namespace
}  // namespace kivo::test
