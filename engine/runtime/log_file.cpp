/*
 * Keeps a size-bounded log on disk and a filtered one on the terminal. UseLogFile opens the file
 * first and then registers both sinks with the logger. RotatingLogFile::Write holds the mutex
 * while it compares the running byte count with the limit, rotates if needed, appends and flushes.
 * Open and Rotate both finish through Reopen, which reads the count back from disk.
 */
#include "engine/runtime/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <system_error>

namespace kivo {

namespace {

namespace fs = std::filesystem;

// Creates the file owner-only before any stream opens it, and narrows an existing one.
bool MakeOwnerOnly(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode given to open counts only when the file is created; fchmod narrows one that already
  // existed.
  bool ok = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  return ok;
}

fs::path Numbered(const fs::path& path, int n) {
  return fs::path(path.string() + "." + std::to_string(n));
}

}  // namespace

std::shared_ptr<RotatingLogFile> RotatingLogFile::Open(fs::path path, std::uintmax_t maxBytes,
                                                       int keep) {
  std::error_code ec;
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path(), ec);
    if (ec) return nullptr;
    fs::permissions(path.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
    if (ec) return nullptr;
  }
  std::shared_ptr<RotatingLogFile> file(
      new RotatingLogFile(std::move(path), maxBytes, keep < 0 ? 0 : keep));
  if (!file->Reopen()) return nullptr;
  return file;
}

bool RotatingLogFile::Reopen() {
  out_.close();
  if (!MakeOwnerOnly(path_)) return false;
  std::error_code ec;
  size_ = fs::file_size(path_, ec);
  if (ec) size_ = 0;
  out_.open(path_, std::ios::app | std::ios::binary);
  return static_cast<bool>(out_);
}

void RotatingLogFile::Rotate() {
  out_.close();
  std::error_code ec;
  if (keep_ == 0) {
    fs::remove(path_, ec);
  } else {
    // With keep_ at 3, .3 is deleted, .2 becomes .3, .1 becomes .2 and the current file becomes
    // .1. Going from the highest number down keeps a rename from overwriting a file not yet moved.
    fs::remove(Numbered(path_, keep_), ec);
    for (int n = keep_ - 1; n >= 1; --n)
      if (fs::exists(Numbered(path_, n), ec))
        fs::rename(Numbered(path_, n), Numbered(path_, n + 1), ec);
    fs::rename(path_, Numbered(path_, 1), ec);
  }
  Reopen();
}

void RotatingLogFile::Write(const LogLine& line) {
  std::lock_guard lock(mutex_);
  if (!out_) return;
  std::string text = std::string(LevelPrefix(line.level)) + line.text + '\n';
  // The size_ > 0 test lets an empty file take a line longer than maxBytes_, since rotating would
  // gain nothing.
  if (size_ > 0 && size_ + text.size() > maxBytes_) {
    Rotate();
    if (!out_) return;
  }
  out_ << text;
  out_.flush();
  size_ += text.size();
}

void ConsoleLogSink::Write(const LogLine& line) {
  if (static_cast<int>(line.level) < static_cast<int>(least_)) return;
  std::fprintf(stderr, "%s%s\n", LevelPrefix(line.level), line.text.c_str());
}

namespace log {

fs::path UseLogFile(const fs::path& dataDir, bool verbose) {
  fs::path path = dataDir / "logs" / "kivo.log";
  std::shared_ptr<RotatingLogFile> file = RotatingLogFile::Open(path);
  if (!file) {
    Warning("The log file " + path.string() +
            " could not be opened; the log stays on the terminal.");
    return {};
  }
  // Reached only once the file is open, so a failure above leaves the console setting untouched.
  SetConsoleEnabled(false);
  AddSink(std::make_shared<ConsoleLogSink>(verbose ? LogLevel::Info : LogLevel::Warning));
  AddSink(file);
  return path;
}

}  // namespace log

}  // namespace kivo
