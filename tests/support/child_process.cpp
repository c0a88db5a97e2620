#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace kivo::test {

ChildProcess::ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& output) {
  if (args.empty()) return;
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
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

std::string WaitForListeningUrl(const std::filesystem::path& output, double timeoutSeconds) {
  const std::string prefix = "listening on ";
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
  do {
    std::ifstream in(output);
    std::string log((std::istreambuf_iterator<char>(in)), {});
    auto at = log.find(prefix);
    auto eol = at == std::string::npos ? at : log.find('\n', at);
    if (eol != std::string::npos) return log.substr(at + prefix.size(), eol - at - prefix.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  return {};
}

}  // namespace kivo::test
