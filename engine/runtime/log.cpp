#include "engine/runtime/log.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>

namespace kivo {
namespace {

// Log lines can come from transfer threads of platform facilities; a small lock keeps the
// sink list consistent. Game code itself stays on the main loop.
struct Registry {
  std::mutex mutex;
  std::map<int, std::shared_ptr<LogSink>> sinks;
  int nextId = 1;
  bool console = true;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "[info] ";
    case LogLevel::Warning:
      return "[warning] ";
    case LogLevel::Error:
      return "[error] ";
  }
  return "";
}

class FileSink : public LogSink {
 public:
  explicit FileSink(std::ofstream out) : out_(std::move(out)) {}
  void Write(const LogLine& line) override {
    out_ << Prefix(line.level) << line.text << '\n';
    out_.flush();
  }

 private:
  std::ofstream out_;
};

}  // namespace

namespace log {

std::string Redact(std::string_view text) { return std::string(text); }

void Write(LogLevel level, std::string_view text) {
  LogLine line{level, Redact(text)};
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (r.console) {
    std::fprintf(stderr, "%s%s\n", Prefix(level), line.text.c_str());
  }
  for (auto& [id, sink] : r.sinks) sink->Write(line);
}

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

int AddSink(std::shared_ptr<LogSink> sink) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  int id = r.nextId++;
  r.sinks[id] = std::move(sink);
  return id;
}

void RemoveSink(int id) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.sinks.erase(id);
}

void SetConsoleEnabled(bool enabled) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  r.console = enabled;
}

int AddFileSink(const std::string& path) {
  std::ofstream out(path, std::ios::app);
  if (!out) return -1;
  return AddSink(std::make_shared<FileSink>(std::move(out)));
}

}  // namespace log

struct LogCapture::Sink : LogSink {
  std::mutex mutex;
  std::vector<LogLine> lines;
  void Write(const LogLine& line) override {
    std::lock_guard lock(mutex);
    lines.push_back(line);
  }
};

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) { id_ = log::AddSink(sink_); }
LogCapture::~LogCapture() { log::RemoveSink(id_); }
const std::vector<LogLine>& LogCapture::Lines() const { return sink_->lines; }
bool LogCapture::Contains(std::string_view text) const {
  for (auto& l : sink_->lines)
    if (l.text.find(text) != std::string::npos) return true;
  return false;
}
bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  for (auto& l : sink_->lines)
    if (l.level == level && l.text.find(text) != std::string::npos) return true;
  return false;
}
void LogCapture::Clear() { sink_->lines.clear(); }

}  // namespace kivo
