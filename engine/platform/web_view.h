#pragma once
// A web view: a window that opens an address and reports every address it shows.
//
//   WebView& view = Platform::webView();
//   if (!view.Available()) { ... say so, start nothing ... }
//   view.Open(payUrl, {.onAddress = [](const std::string& url) { ... },
//                      .onClosed = [] { ... }},
//             component.Life().Token());
//   ...
//   view.Close();
//
// One window at a time. Addresses arrive on the main loop in the order the page showed them,
// every redirect included; the end of the window (the player closed it, or its program ended)
// arrives once, after the last address. Only http and https addresses open.
//
// On the desktop the window belongs to a program of ours, kivo-webview (WebKitGTK), started
// as a child process so that GTK and its main loop stay out of the app. The app and the
// program speak lines: the program writes "url ADDRESS" for each address shown; it reads
// "close", "raise" and, for tests, "press ID" (clicks the page's element of that id) and
// "snapshot FILE" (a PNG of the window). kivo-webview-headless speaks the same lines over
// plain HTTP with no window, for tests and scripted runs.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/ref.h"

namespace kivo {

struct WebViewListener {
  // Each address the page shows, in order, on the main loop.
  std::function<void(const std::string& url)> onAddress;
  // The window closed or its program ended; never after Close().
  std::function<void()> onClosed;
};

class WebView {
 public:
  virtual ~WebView() = default;
  // Whether a window can open here at all; false (logged) when the web view program is not
  // built or there is no display to show it on.
  virtual bool Available() = 0;
  // Opens URL in a new window and reports to LISTENER while OWNER lives (its window closes
  // when OWNER goes). False (logged) when the address is not http or https, when no window can
  // open, or when one is already open: that one is raised instead and keeps its listener.
  virtual bool Open(std::string_view url, WebViewListener listener,
                    std::weak_ptr<LifeToken> owner = {}) = 0;
  virtual bool IsOpen() const = 0;
  // Brings the open window to the front; false when none is open.
  virtual bool Raise() = 0;
  // Closes the open window; its listener hears nothing more.
  virtual void Close() = 0;
  // Test commands: clicks the element of that id on the shown page; saves a PNG of the window.
  virtual bool Press(std::string_view elementId) = 0;
  virtual bool Snapshot(const std::string& pngPath) = 0;
};

// Settings read when a window opens.
// The web view program; by default kivo-webview beside the running program.
inline constexpr std::string_view kWebViewProgramSetting = "webViewProgram";
// When set, kivo-webview-headless runs instead, and does this once the page has loaded:
// "pay" or "cancel" presses the element of that id, an http address goes there, "show" (or
// anything else) only shows the page.
inline constexpr std::string_view kWebViewHeadlessSetting = "webViewHeadless";
// "true": the headless window closes by itself after its action, as a player closing it would.
inline constexpr std::string_view kWebViewHeadlessCloseSetting = "webViewHeadlessClose";

// The desktop web view: a web view program run as a child (posix_spawn, no shell). Its lines
// are read through a non-blocking pipe once a frame by a hook on the world in which the
// window opened (or by Poll, for code that runs no world).
class ProgramWebView : public WebView {
 public:
  // PROGRAM and ARGS (before "--"); empty: chosen from the settings when a window opens.
  explicit ProgramWebView(std::string program = {}, std::vector<std::string> args = {});
  ~ProgramWebView() override;
  ProgramWebView(const ProgramWebView&) = delete;
  ProgramWebView& operator=(const ProgramWebView&) = delete;

  bool Available() override;
  bool Open(std::string_view url, WebViewListener listener,
            std::weak_ptr<LifeToken> owner = {}) override;
  bool IsOpen() const override;
  bool Raise() override;
  void Close() override;
  bool Press(std::string_view elementId) override;
  bool Snapshot(const std::string& pngPath) override;

  // Reads what the program wrote and delivers it; also ends the programs that were asked to
  // close and are slow to go.
  void Poll();

  // How long a closed program has to end by itself before it is killed.
  static constexpr std::chrono::milliseconds kCloseGrace{3000};

 private:
  struct Core;
  void Choose(std::string& program, std::vector<std::string>& args, bool& needsDisplay) const;
  std::string program_;
  std::vector<std::string> args_;
  std::shared_ptr<Core> core_;
};

// The folder of the running program ("." when it cannot be told).
std::string RunningProgramDir();

}  // namespace kivo
