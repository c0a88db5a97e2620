/*
 * Runs the programs a test needs and catches their output in files. A child is spawned with its
 * streams already redirected, and its pid is the one piece of state: waiting or stopping reaps the
 * child and sets the pid back to -1, so a second call does nothing. The server is started on port
 * 0, so its address is learnt by polling its log for the line that names it.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace kivo::test {

ChildProcess::ChildProcess(const std::vector<std::string>& args,
                           const std::filesystem::path& output, const std::filesystem::path& errors,
                           const std::filesystem::path& cwd) {
  if (args.empty()) return;
  // The argv pointers point into this copy, which gives posix_spawn writable strings and must not
  // change before the call.
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Runs after the open above, so both streams share one file offset; opening the same file twice
  // would let them write over each other.
  if (errors.empty())
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  else
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

int ChildProcess::Wait() {
  if (pid_ <= 0) return -1;
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ChildProcess::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::filesystem::path BinDir() {
  const char* bin = std::getenv("KIVO_BIN_DIR");
  return bin ? bin : ".";
}

int RunApp(const std::vector<std::string>& args, const std::filesystem::path& output,
           const std::filesystem::path& errors, const std::filesystem::path& cwd) {
  std::vector<std::string> all{(BinDir() / "kivo").string()};
  all.insert(all.end(), args.begin(), args.end());
  ChildProcess app(all, output, errors, cwd);
  return app.Wait();
}

static std::vector<std::string> ServerArgs(const std::vector<std::string>& extra) {
  std::vector<std::string> args{(BinDir() / "kivo-server").string(),
                                "--port",
                                "0",
                                "--db",
                                ":memory:",
                                "--seed",
                                "--fast-hash",
                                "--dev"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// child_ is declared before url_, so the server has been spawned when the wait begins. If no
// address line comes, the whole wait passes and url_ is empty.
DevServer::DevServer(const std::filesystem::path& dir, const std::vector<std::string>& extra)
    : child_(ServerArgs(extra), dir / "server.log"),
      url_(WaitForListeningUrl(dir / "server.log")) {}

std::string WaitForListeningUrl(const std::filesystem::path& output, double timeoutSeconds) {
  const std::string prefix = "listening on ";
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  do {
    std::ifstream in(output);
    std::string log((std::istreambuf_iterator<char>(in)), {});
    auto at = log.find(prefix);
    // The line must be complete, or a port still being written could be read short. With the
    // prefix at 0 and the line end at 34, the 21 characters from 13 on are returned.
    auto eol = at == std::string::npos ? at : log.find('\n', at);
    if (eol != std::string::npos) return log.substr(at + prefix.size(), eol - at - prefix.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return {};
}

}  // namespace kivo::test
