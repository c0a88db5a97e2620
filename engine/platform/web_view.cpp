#include "engine/platform/web_view.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/browser.h"
#include "engine/runtime/log.h"
#include "engine/runtime/settings.h"
#include "engine/runtime/world.h"

extern char** environ;

namespace kivo {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Only the host: a query may carry references and codes that have no place in a log.
std::string HostOf(std::string_view url) {
  std::string_view host = url.substr(url.find("//") + 2);
  return std::string(host.substr(0, host.find_first_of("/?#")));
}

bool IsElementId(std::string_view id) {
  return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
           c == ':';
  });
}

bool HasDisplay() {
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

}  // namespace

std::string RunningProgramDir() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

struct ProgramWebView::Core {
  // The open window's program, or -1.
  pid_t pid = -1;
  int in = -1;   // its standard input (a socket, so a write to a dead program raises no SIGPIPE)
  int out = -1;  // its standard output, non-blocking
  std::string pending;
  WebViewListener listener;
  std::weak_ptr<LifeToken> owner;
  bool hasOwner = false;
  // Bumped whenever a window opens or ends: a listener may close or open one while it runs.
  uint64_t session = 0;

  struct Closing {
    pid_t pid;
    std::chrono::steady_clock::time_point deadline;
  };
  std::vector<Closing> closing;
  // Worlds whose frames poll this core; the mark expires when the world's hook goes.
  std::vector<std::pair<World*, std::weak_ptr<int>>> hooks;

  bool Send(std::string_view line) {
    if (in < 0) return false;
    std::string text(line);
    text.push_back('\n');
    size_t sent = 0;
    while (sent < text.size()) {
      ssize_t n = ::send(in, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // Stops talking to the program; it has kCloseGrace to end before it is killed.
  void Release() {
    CloseFd(in);
    CloseFd(out);
    pending.clear();
    listener = {};
    owner.reset();
    hasOwner = false;
    ++session;
    if (pid > 0) closing.push_back({pid, std::chrono::steady_clock::now() + kCloseGrace});
    pid = -1;
    ReapClosing();
  }

  void Close() {
    if (pid < 0) return;
    Send("close");
    Release();
  }

  void ReapClosing() {
    auto now = std::chrono::steady_clock::now();
    std::erase_if(closing, [&](Closing& c) {
      int status = 0;
      pid_t r = ::waitpid(c.pid, &status, WNOHANG);
      if (r != 0) return true;  // reaped, or not ours any more
      if (now >= c.deadline) {
        ::kill(c.pid, SIGKILL);
        c.deadline = now + std::chrono::hours(1);
      }
      return false;
    });
  }

  void Poll() {
    ReapClosing();
    if (pid < 0) return;
    if (hasOwner && owner.expired()) {
      log::Info("Web view: its owner is gone; closing the window");
      Close();
      return;
    }
    // Asked before reading, so whatever it wrote before it ended is read below. Its end counts
    // even while the page's own processes (WebKit's) still hold its output open.
    int status = 0;
    const bool exited = ::waitpid(pid, &status, WNOHANG) == pid;
    bool ended = exited;
    char buffer[4096];
    for (;;) {
      ssize_t n = ::read(out, buffer, sizeof buffer);
      if (n > 0) {
        pending.append(buffer, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      ended = true;  // end of file: the program closed its output or ended
      break;
    }
    std::vector<std::string> addresses;
    size_t start = 0;
    for (size_t nl; (nl = pending.find('\n', start)) != std::string::npos; start = nl + 1) {
      std::string_view line(pending.data() + start, nl - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.starts_with("url ")) addresses.emplace_back(line.substr(4));
    }
    pending.erase(0, start);

    const uint64_t mine = session;
    for (const auto& url : addresses) {
      if (session != mine) return;
      if (listener.onAddress) {
        auto onAddress = listener.onAddress;  // the call may replace the listener
        onAddress(url);
      }
    }
    if (!ended || session != mine) return;
    log::Info("Web view: the window closed");
    auto onClosed = std::move(listener.onClosed);
    if (exited) pid = -1;  // reaped already
    // Otherwise quick to end now that its output is closed; reaped by the next polls.
    Release();
    if (onClosed) onClosed();
  }

  void Hook(World* world) {
    if (!world) return;
    std::erase_if(hooks, [](auto& h) { return h.second.expired(); });
    for (auto& [w, mark] : hooks)
      if (w == world) return;
    auto mark = std::make_shared<int>(0);
    hooks.emplace_back(world, mark);
    // Weak: the web view may go before the world; the mark goes with the world's hook.
    std::weak_ptr<Core> self = selfRef;
    world->AddFrameHook(FramePhase::Input, [self, mark] {
      if (auto core = self.lock()) core->Poll();
    });
  }

  std::weak_ptr<Core> selfRef;
};

ProgramWebView::ProgramWebView(std::string program, std::vector<std::string> args)
    : program_(std::move(program)), args_(std::move(args)), core_(std::make_shared<Core>()) {
  core_->selfRef = core_;
}

ProgramWebView::~ProgramWebView() {
  core_->Close();
  // The app is going: no grace for programs that are still up.
  for (auto& c : core_->closing) {
    ::kill(c.pid, SIGTERM);
    int status = 0;
    while (::waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  core_->closing.clear();
}

void ProgramWebView::Choose(std::string& program, std::vector<std::string>& args,
                            bool& needsDisplay) const {
  const Settings& settings = Settings::Current();
  auto headless = settings.Get(kWebViewHeadlessSetting);
  program = program_;
  args = args_;
  if (program.empty()) {
    program = settings.GetOr(std::string(kWebViewProgramSetting), "");
    if (program.empty())
      program = RunningProgramDir() + (headless ? "/kivo-webview-headless" : "/kivo-webview");
    if (headless) {
      args = {"--action", *headless};
      if (settings.GetOr(std::string(kWebViewHeadlessCloseSetting), "") == "true")
        args.emplace_back("--close-after");
    }
  }
  needsDisplay = std::filesystem::path(program).filename() == "kivo-webview";
}

bool ProgramWebView::Available() {
  std::string program;
  std::vector<std::string> args;
  bool needsDisplay = false;
  Choose(program, args, needsDisplay);
  if (::access(program.c_str(), X_OK) != 0) {
    log::Warning("Web view: the web view program is not built here: " + program);
    return false;
  }
  if (needsDisplay && !HasDisplay()) {
    log::Warning("Web view: there is no display to show its window on (DISPLAY is not set)");
    return false;
  }
  return true;
}

bool ProgramWebView::Open(std::string_view url, WebViewListener listener,
                          std::weak_ptr<LifeToken> owner) {
  Core& core = *core_;
  core.ReapClosing();
  if (!IsWebAddress(url)) {
    log::Warning("Web view: refused to open an address that is not http or https");
    return false;
  }
  if (core.pid > 0) {
    log::Info("Web view: a window is already open; raising it instead of opening another");
    core.Send("raise");
    return false;
  }
  if (!Available()) return false;
  std::string program;
  std::vector<std::string> args;
  bool needsDisplay = false;
  Choose(program, args, needsDisplay);

  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0 ||
      ::pipe2(output, O_CLOEXEC) != 0) {
    log::Error(std::string("Web view: cannot make the pipes to its program: ") +
               std::strerror(errno));
    for (int* fd : {&input[0], &input[1], &output[0], &output[1]}) CloseFd(*fd);
    return false;
  }
  std::string address(url);
  std::vector<std::string> words;
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  words.push_back("--");
  words.push_back(address);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 clears close-on-exec on the copies; every other descriptor of ours closes at exec.
  posix_spawn_file_actions_adddup2(&actions, input[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CloseFd(input[1]);
  CloseFd(output[1]);
  if (rc != 0) {
    log::Error("Web view: cannot start " + program + ": " + std::strerror(rc));
    CloseFd(input[0]);
    CloseFd(output[0]);
    return false;
  }
  ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);

  core.pid = pid;
  core.in = input[0];
  core.out = output[0];
  core.pending.clear();
  core.listener = std::move(listener);
  core.hasOwner = !owner.expired();
  core.owner = std::move(owner);
  ++core.session;
  core.Hook(World::Current());
  log::Info("Web view: opening a page on " + HostOf(url));
  return true;
}

bool ProgramWebView::IsOpen() const {
  return core_->pid > 0;
}

bool ProgramWebView::Raise() {
  return core_->pid > 0 && core_->Send("raise");
}

void ProgramWebView::Close() {
  if (core_->pid > 0) log::Info("Web view: closing the window");
  core_->Close();
}

bool ProgramWebView::Press(std::string_view elementId) {
  if (!IsElementId(elementId)) {
    log::Warning("Web view: refused to press an element whose id has odd characters");
    return false;
  }
  return core_->Send("press " + std::string(elementId));
}

bool ProgramWebView::Snapshot(const std::string& pngPath) {
  if (pngPath.empty() || pngPath.find_first_of("\r\n") != std::string::npos) return false;
  return core_->Send("snapshot " + pngPath);
}

void ProgramWebView::Poll() {
  core_->Poll();
}

}  // namespace kivo
