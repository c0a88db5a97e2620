#pragma once
// Where a player's run writes its log: every line to a file in the private data folder,
// and only warnings and errors to the terminal unless asked for more. The file is readable
// by its owner only and rotates by size, so a long-lived install keeps a bounded history.
// Lines reach these sinks already redacted by the logger.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "engine/runtime/log.h"

namespace kivo {

// Appends to PATH; when the file passes maxBytes it becomes PATH.1 (PATH.1 becomes PATH.2,
// and so on up to `keep` old files) and a new one starts.
class RotatingLogFile : public LogSink {
 public:
  static constexpr std::uintmax_t kDefaultMaxBytes = 1u << 20;
  static constexpr int kDefaultKeep = 3;

  // Nothing when the folder or the file cannot be made owner-only and opened.
  static std::shared_ptr<RotatingLogFile> Open(std::filesystem::path path,
                                               std::uintmax_t maxBytes = kDefaultMaxBytes,
                                               int keep = kDefaultKeep);
  void Write(const LogLine& line) override;
  const std::filesystem::path& path() const { return path_; }

 private:
  RotatingLogFile(std::filesystem::path path, std::uintmax_t maxBytes, int keep)
      : path_(std::move(path)), maxBytes_(maxBytes), keep_(keep) {}
  bool Reopen();
  void Rotate();

  std::mutex mutex_;
  std::filesystem::path path_;
  std::uintmax_t maxBytes_;
  int keep_;
  std::ofstream out_;
  std::uintmax_t size_ = 0;
};

// The terminal: lines at `least` or above go to standard error.
class ConsoleLogSink : public LogSink {
 public:
  explicit ConsoleLogSink(LogLevel least) : least_(least) {}
  void Write(const LogLine& line) override;

 private:
  LogLevel least_;
};

namespace log {

// The player's set-up: the built-in console is replaced by a ConsoleLogSink that shows
// warnings and errors (everything when verbose), and every line goes to DATA_DIR/logs/kivo.log.
// Returns the log file's path, empty when it could not be opened (the console then shows
// everything, so nothing is lost).
std::filesystem::path UseLogFile(const std::filesystem::path& dataDir, bool verbose);

}  // namespace log

}  // namespace kivo
