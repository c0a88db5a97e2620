#pragma once
// A program started for a test (kivo-server, the app), its output in a file. Started with
// posix_spawn: a test process has threads (the worker pool, the HTTP client), and a forked
// copy of such a process can deadlock on a lock another thread held before it reaches exec.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kivo::test {

class ChildProcess {
 public:
  // ARGS[0] is the program's path; standard output and error go to OUTPUT.
  ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& output);
  ~ChildProcess() { Stop(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  // Waits for the end: the exit status, or -1 when it did not exit normally.
  int Wait();
  // Asks it to stop (SIGTERM) and waits for it.
  void Stop();

 private:
  pid_t pid_ = -1;
};

// The address kivo-server names on its first line ("listening on http://127.0.0.1:PORT") in
// OUTPUT, waited for up to TIMEOUTSECONDS; empty when it does not come.
std::string WaitForListeningUrl(const std::filesystem::path& output, double timeoutSeconds = 30);

}  // namespace kivo::test
