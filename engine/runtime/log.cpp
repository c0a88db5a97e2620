#include "engine/runtime/log.h"

#include <algorithm>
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

class FileSink : public LogSink {
 public:
  explicit FileSink(std::ofstream out) : out_(std::move(out)) {}
  void Write(const LogLine& line) override {
    out_ << LevelPrefix(line.level) << line.text << '\n';
    out_.flush();
  }

 private:
  std::ofstream out_;
};

}  // namespace

const char* LevelPrefix(LogLevel level) {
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

namespace log {

namespace {

constexpr std::string_view kMark = "***";

// Member names whose string values never reach a sink. Matched exactly, case included.
constexpr std::string_view kSecretMembers[] = {"token", "idToken", "password", "newPassword",
                                               "resetCode"};

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Finds "bearer" in any letter case (HTTP auth schemes are case-insensitive).
size_t FindBearer(std::string_view text, size_t from) {
  constexpr std::string_view kWord = "bearer";
  for (size_t i = text.find_first_of("bB", from); i != std::string_view::npos;
       i = text.find_first_of("bB", i + 1)) {
    if (text.size() - i < kWord.size()) return std::string_view::npos;
    size_t k = 1;
    while (k < kWord.size() && Lower(text[i + k]) == kWord[k]) ++k;
    if (k == kWord.size()) return i;
  }
  return std::string_view::npos;
}

// The cheap first look: a line that contains no fragment of any secret name is left alone.
bool MayHoldSecret(std::string_view text) {
  return text.find("oken") != std::string_view::npos ||
         text.find("assword") != std::string_view::npos ||
         text.find("resetCode") != std::string_view::npos ||
         FindBearer(text, 0) != std::string_view::npos;
}

// Characters of a bearer credential (RFC 6750 b64token).
bool IsTokenChar(char c) {
  return IsAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '+' || c == '/' ||
         c == '=';
}

// "Bearer <credential>": the credential becomes the mark.
std::string RedactBearer(std::string_view text) {
  std::string out;
  size_t copied = 0;
  for (size_t at = FindBearer(text, 0); at != std::string_view::npos;
       at = FindBearer(text, at + 6)) {
    if (at > 0 && IsAlnum(text[at - 1])) continue;  // part of a longer word
    size_t p = at + 6;
    size_t spaces = p;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p == spaces) continue;
    size_t end = p;
    while (end < text.size() && IsTokenChar(text[end])) ++end;
    if (end == p) continue;
    out.append(text.substr(copied, p - copied));
    out.append(kMark);
    copied = end;
  }
  if (copied == 0) return std::string(text);
  out.append(text.substr(copied));
  return out;
}

// A quote preceded by RUN backslashes, read at escaping depth DEPTH (0 is plain JSON, 1 is
// JSON escaped inside a JSON string, and so on). Each level of escaping turns an odd run into
// an escaped quote and halves the backslashes; an even run on the way means the quote belongs
// to an outer level.
enum class QuoteKind { Closes, Content, Outer };

QuoteKind ReadQuote(size_t run, int depth) {
  for (int d = 0; d < depth; ++d) {
    if (run % 2 == 0) return QuoteKind::Outer;
    run = (run - 1) / 2;
  }
  return run % 2 == 0 ? QuoteKind::Closes : QuoteKind::Content;
}

size_t BackslashesBefore(std::string_view text, size_t quote, size_t floor) {
  size_t run = 0;
  while (quote > floor + run && text[quote - 1 - run] == '\\') ++run;
  return run;
}

constexpr int kMaxDepth = 4;

// If the name at POS opens a member with a string value ("token":"v", or \"token\":\"v\" when
// escaped inside another string), gives the span of the value's contents. A value cut off
// by the end of the text, or by the end of the string it is escaped in, runs to that end.
bool SecretValueSpan(std::string_view text, size_t pos, size_t nameLen, size_t& begin,
                     size_t& end) {
  if (pos == 0 || text[pos - 1] != '"') return false;
  const size_t run = BackslashesBefore(text, pos - 1, 0);
  int depth = 0;
  while (depth <= kMaxDepth && (size_t{1} << depth) - 1 != run) ++depth;
  if (depth > kMaxDepth) return false;
  const std::string quote = std::string(run, '\\') + '"';

  size_t p = pos + nameLen;
  if (text.substr(p, quote.size()) != quote) return false;
  p += quote.size();
  auto skipSpace = [&] {
    while (p < text.size() &&
           (text[p] == ' ' || text[p] == '\t' || text[p] == '\n' || text[p] == '\r'))
      ++p;
  };
  skipSpace();
  if (p >= text.size() || text[p] != ':') return false;
  ++p;
  skipSpace();
  if (text.substr(p, quote.size()) != quote) return false;
  begin = p + quote.size();

  for (size_t q = text.find('"', begin); q != std::string_view::npos; q = text.find('"', q + 1)) {
    const size_t r = BackslashesBefore(text, q, begin);
    switch (ReadQuote(r, depth)) {
      case QuoteKind::Content:
        continue;
      case QuoteKind::Closes:
        end = q - run;
        return true;
      case QuoteKind::Outer:
        end = q - r;
        return true;
    }
  }
  end = text.size();
  return true;
}

std::string RedactMembers(std::string_view text) {
  struct Span {
    size_t begin, end;
  };
  std::vector<Span> spans;
  for (std::string_view name : kSecretMembers) {
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
      size_t b = 0, e = 0;
      if (SecretValueSpan(text, at, name.size(), b, e)) spans.push_back({b, e});
    }
  }
  if (spans.empty()) return std::string(text);
  std::sort(spans.begin(), spans.end(),
            [](const Span& a, const Span& b) { return a.begin < b.begin; });
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  for (const Span& s : spans) {
    if (s.begin < copied) continue;  // inside a value already marked
    out.append(text.substr(copied, s.begin - copied));
    out.append(kMark);
    copied = s.end;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace

std::string Redact(std::string_view text) {
  if (!MayHoldSecret(text)) return std::string(text);
  return RedactBearer(RedactMembers(text));
}

std::string EscapeControls(std::string text) {
  auto isControl = [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
  };
  if (std::none_of(text.begin(), text.end(), isControl)) return text;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    if (!isControl(c)) {
      out.push_back(c);
      continue;
    }
    switch (c) {
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default: {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X",
                      static_cast<unsigned>(static_cast<unsigned char>(c)));
        out += hex;
      }
    }
  }
  return out;
}

void Write(LogLevel level, std::string_view text) {
  // Redacted first (secrets may span line breaks), then one line whatever the text held:
  // names sent by the backend can carry line breaks that would forge log lines.
  LogLine line{level, EscapeControls(Redact(text))};
  auto& r = TheRegistry();
  std::lock_guard lock(r.mutex);
  if (r.console) {
    std::fprintf(stderr, "%s%s\n", LevelPrefix(level), line.text.c_str());
  }
  for (auto& [id, sink] : r.sinks) sink->Write(line);
}

void Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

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

LogCapture::LogCapture() : sink_(std::make_shared<Sink>()) {
  id_ = log::AddSink(sink_);
}
LogCapture::~LogCapture() {
  log::RemoveSink(id_);
}
const std::vector<LogLine>& LogCapture::Lines() const {
  return sink_->lines;
}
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
void LogCapture::Clear() {
  sink_->lines.clear();
}

}  // namespace kivo
