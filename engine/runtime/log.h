#pragma once
// The runtime's log: information, warning and error lines delivered to sinks (console, file,
// test capture). Secrets are redacted by the logger itself before any sink sees a line:
// bearer header values and the values of JSON members named token, idToken, password,
// newPassword and resetCode. Control characters are then escaped ("\n", "\x1B"), so every
// message is exactly one line whatever the text it carries.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

enum class LogLevel { Info, Warning, Error };

// "[info] ", "[warning] " or "[error] ": how every sink starts a line.
const char* LevelPrefix(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;  // already redacted
};

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(const LogLine& line) = 0;
};

namespace log {

void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Sinks are shared; removing by the returned id. The console sink is installed by default.
int AddSink(std::shared_ptr<LogSink> sink);
void RemoveSink(int id);
void SetConsoleEnabled(bool enabled);

// Writes every line to FILE (appends); returns the sink id or -1 when it cannot be opened.
int AddFileSink(const std::string& path);

// The redaction step, exposed for tests and for code that must show a text safely.
std::string Redact(std::string_view text);
// The escaping step: control characters as "\n", "\r", "\t" or "\xHH".
std::string EscapeControls(std::string text);

}  // namespace log

// Captures log lines while alive; tests use it to assert on messages.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogLine>& Lines() const;
  bool Contains(std::string_view text) const;  // any line containing text
  bool Contains(LogLevel level, std::string_view text) const;
  void Clear();

 private:
  struct Sink;
  std::shared_ptr<Sink> sink_;
  int id_ = -1;
};

}  // namespace kivo
