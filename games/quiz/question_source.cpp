#include "games/quiz/question_source.h"

#include <cctype>

#include "core/text_join.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"

namespace kivo {

QuizzData& QuizzData::Regular() {
  static QuizzData holder;
  return holder;
}

QuizzData& QuizzData::Partner() {
  static QuizzData holder;
  return holder;
}

std::string QuizzData::LanguageSource(std::string_view languageCode) {
  return Join({"lang:", languageCode});
}

std::string QuizzData::PartnerSource(std::string_view partnerId) {
  return Join({"partner:", partnerId});
}

void QuizzData::Store(std::vector<Data> set, std::string source) {
  my_Data = std::move(set);
  source_ = std::move(source);
}

bool QuizzData::IsPlayable(std::string_view source) const {
  return source_ == source && static_cast<int>(my_Data.size()) >= kNbOfQuestPerLevel;
}

void QuizzData::Clear() {
  my_Data.clear();
  source_.clear();
}

std::optional<std::vector<Data>> ParseQuizzData(std::string_view response) {
  auto wrapper = FromJson<QuizzDataWrapper>(response);
  if (!wrapper) {
    log::Warning(Join({"The question set does not read: ", wrapper.error}));
    return std::nullopt;
  }
  log::Info(Join({"Questions received: ", std::to_string(wrapper->data.size())}));
  return std::move(wrapper->data);
}

std::optional<std::vector<Data>> ParseQuizz(std::string_view jsonString) {
  auto list = ListFromJson<Data>(jsonString);
  if (!list) {
    log::Error("Failed to parse games. Invalid JSON format.");
    return std::nullopt;
  }
  return std::move(*list);
}

std::string QuestionsLanguageCode(std::string_view stored, std::string_view localeCode) {
  std::string code(stored.empty() ? localeCode : stored);
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

namespace {

// Decodes one UTF-8 character at TEXT[i] and moves i past it; a malformed byte reads as itself.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  const auto b = static_cast<unsigned char>(text[i]);
  int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
  if (i + length > text.size()) length = 1;
  char32_t cp = length == 1 ? b : b & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto c = static_cast<unsigned char>(text[i + k]);
    if ((c & 0xC0) != 0x80) {
      length = 1;
      cp = b;
      break;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  i += length;
  return cp;
}

// The blocks made mostly of "other letters" (general category Lo): letters without case in
// the scripts of the Middle East, South and East Asia. A table of blocks rather than the whole
// Unicode database: the test only decides whether a text needs shaping and right-to-left lines.
struct Block {
  char32_t first, last;
};
constexpr Block kOtherLetterBlocks[] = {
    {0x05D0, 0x05F2}, {0x0600, 0x06FF}, {0x0700, 0x074F},   {0x0750, 0x077F}, {0x0780, 0x07B1},
    {0x0800, 0x08FF}, {0x0900, 0x0DFF}, {0x0E00, 0x0EFF},   {0x0F00, 0x0FFF}, {0x1000, 0x109F},
    {0x1100, 0x11FF}, {0x1200, 0x139F}, {0x1780, 0x17FF},   {0x3041, 0x30FF}, {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7AF},   {0xF900, 0xFAFF}, {0xFB1D, 0xFB4F},
    {0xFB50, 0xFDFF}, {0xFE70, 0xFEFF}, {0x20000, 0x2FA1F},
};

}  // namespace

bool ContainsArabicOrPersian(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const char32_t cp = NextCodePoint(text, i);
    if (cp < 0x05D0) continue;
    for (const Block& b : kOtherLetterBlocks) {
      if (cp >= b.first && cp <= b.last) return true;
    }
  }
  return false;
}

}  // namespace kivo
