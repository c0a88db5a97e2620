#pragma once
// Google account sign-in for a desktop app: the OAuth 2.0 authorisation code flow with PKCE
// (S256), through the system browser and a loopback redirect on 127.0.0.1, against an
// identity provider whose addresses and client id the caller passes in (settings).
//
//   GoogleSignIn& google = GoogleSignIn::Current();
//   google.SignIn(config, [](GoogleSignInResult r) { ... });    // runs on a service thread
//   google.SignInWithCredential(r.idToken, [](GoogleIdentityResult id) { ... });
//
// Completions run off the main loop, on the service's own thread: callers hand the result
// over themselves. The ID token is a secret: nothing here logs it.
//
// HeadlessGoogleSignIn completes the same flow over HTTP without a browser (tests, scripted
// runs): it approves the authorisation as a given account on the provider's approval
// address and follows the redirect to the loopback listener like a browser would.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace kivo {

struct GoogleSignInConfig {
  std::string clientId;
  std::string authorizeUrl;
  std::string tokenUrl;
  bool requestEmail = true;
  bool requestIdToken = true;
  // How long the loopback listener waits for the browser to come back.
  double timeoutSeconds = 300;
};

enum class GoogleSignInStatus { Succeeded, Cancelled, Failed };

struct GoogleSignInResult {
  GoogleSignInStatus status = GoogleSignInStatus::Failed;
  std::string error;  // why it failed or was cancelled
  std::string idToken;
};

// The identity service's signed-in user, made from an ID token.
struct GoogleIdentityResult {
  GoogleSignInStatus status = GoogleSignInStatus::Failed;
  std::string error;
  std::string email;
  std::string displayName;
};

class GoogleSignIn {
 public:
  using Completion = std::function<void(GoogleSignInResult)>;
  using IdentityCompletion = std::function<void(GoogleIdentityResult)>;
  virtual ~GoogleSignIn() = default;

  // Starts a sign-in (main loop). DONE runs once, on the service's thread. A sign-in started
  // while another runs ends the earlier one as cancelled.
  virtual void SignIn(const GoogleSignInConfig& config, Completion done) = 0;
  // Signs in to the identity service with a credential made from an ID token (no access
  // token). DONE runs once, on the calling thread.
  virtual void SignInWithCredential(const std::string& idToken, IdentityCompletion done);
  // Forgets the signed-in account; a sign-in in progress ends as cancelled.
  virtual void SignOut() = 0;

  // The service of this run: made on first use (the headless one when the "idpTestEmail"
  // setting names an account, else the desktop one).
  static GoogleSignIn& Current();
  // Whether the service has been made (sign-out only signs out a client that exists).
  static bool Exists();
  // Puts an implementation in place and gives back the one it replaces.
  static std::unique_ptr<GoogleSignIn> Set(std::unique_ptr<GoogleSignIn> service);
};

// Settings read when the service is made.
inline constexpr std::string_view kIdpApproveUrlSetting = "idpApproveUrl";
inline constexpr std::string_view kIdpTestEmailSetting = "idpTestEmail";
inline constexpr std::string_view kIdpTestNameSetting = "idpTestName";

// The desktop flow. OPENER shows the authorisation address to the player (the system
// browser by default); it runs on the main loop and returns false when nothing opened.
class DesktopGoogleSignIn : public GoogleSignIn {
 public:
  using Opener = std::function<bool(const std::string& url)>;
  DesktopGoogleSignIn();
  explicit DesktopGoogleSignIn(Opener opener);
  ~DesktopGoogleSignIn() override;

  void SignIn(const GoogleSignInConfig& config, Completion done) override;
  void SignOut() override;
  // Waits until the running sign-in has delivered its completion (tests, shutdown).
  void Wait();

 protected:
  // Ends the running sign-in (its completion reports it cancelled) and waits for its thread.
  void Stop();

 private:
  struct Flow;
  void Run(std::shared_ptr<Flow> flow);
  Opener opener_;
  std::shared_ptr<Flow> flow_;
  std::thread worker_;
};

// The same flow, approved over HTTP as EMAIL / NAME at APPROVEURL.
class HeadlessGoogleSignIn : public DesktopGoogleSignIn {
 public:
  HeadlessGoogleSignIn(std::string approveUrl, std::string email, std::string name);
  ~HeadlessGoogleSignIn() override;
  // Set before a sign-in: the account declines instead of approving.
  std::atomic<bool> deny{false};

 private:
  bool Approve(const std::string& authorizeUrl);
  std::string approveUrl_, email_, name_;
  std::thread approver_;
};

namespace pkce {
// Exposed for tests: SHA-256, base64url without padding, and the S256 challenge.
std::string Sha256(std::string_view data);
std::string Base64Url(std::string_view data);
std::string Challenge(std::string_view verifier);
// The claims part of a JWT, decoded; empty when it is not a JWT.
std::string JwtPayload(std::string_view jwt);
}  // namespace pkce

}  // namespace kivo
