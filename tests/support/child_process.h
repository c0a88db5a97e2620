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
  // ARGS[0] is the program's path; standard output goes to OUTPUT, standard error to ERRORS
  // (OUTPUT when empty); the program starts in CWD (this process's folder when empty).
  ChildProcess(const std::vector<std::string>& args, const std::filesystem::path& output,
               const std::filesystem::path& errors = {}, const std::filesystem::path& cwd = {});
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

// The folder of the built programs (KIVO_BIN_DIR, which ctest sets), "." without it.
std::filesystem::path BinDir();

// The built app run to its end with ARGS (after the program's name): its exit status, or -1.
// OUTPUT, ERRORS and CWD as for ChildProcess.
int RunApp(const std::vector<std::string>& args, const std::filesystem::path& output,
           const std::filesystem::path& errors = {}, const std::filesystem::path& cwd = {});

// kivo-server from the build in development mode on a free port, in memory with its seed and quick
// password hashing, plus EXTRA arguments; its output in DIR/server.log; stopped when this goes.
class DevServer {
 public:
  explicit DevServer(const std::filesystem::path& dir, const std::vector<std::string>& extra = {});
  // The address it listens on; empty when it did not start.
  const std::string& url() const { return url_; }
  void Stop() { child_.Stop(); }

 private:
  ChildProcess child_;
  std::string url_;
};

// The address kivo-server names on its first line ("listening on http://127.0.0.1:PORT") in
// OUTPUT, waited for up to TIMEOUTSECONDS; empty when it does not come.
std::string WaitForListeningUrl(const std::filesystem::path& output, double timeoutSeconds = 30);

}  // namespace kivo::test
