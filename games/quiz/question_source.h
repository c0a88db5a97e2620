#pragma once
// The quiz's question sets: the records the backend sends, the two holders that outlive screen
// changes (the regular set and the partner set), and the checks a set passes before a quiz
// opens on it.
//
// A holder remembers which request filled it (the language, or the partner), so a quiz screen
// opened while its fetch is still out, or after a fetch for another partner, never plays the
// wrong set: it plays a set only when IsPlayable says so, and asks again otherwise.
//
//   std::optional<std::vector<Data>> set = ParseQuizzData(answerText);
//   if (set) QuizzData::Regular().Store(std::move(*set), QuizzData::LanguageSource("EN"));
//   if (!QuizzData::Regular().IsPlayable(QuizzData::LanguageSource("EN"))) { ... fetch again }
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// One question as the backend sends it.
struct Data {
  std::string id;
  std::string question;
  std::string questionTheme;
  int position = 0;
  std::vector<std::string> answers;
  std::string rightAnswer;
  std::optional<std::string> questionsImageURL;

  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("question", question);
    v.Field("questionTheme", questionTheme);
    v.Field("position", position);
    v.Field("answers", answers);
    v.Field("rightAnswer", rightAnswer);
    v.Field("questionsImageURL", questionsImageURL);
  }
  // The picture address, or empty when the question has none.
  std::string ImageUrl() const { return questionsImageURL.value_or(""); }
};

struct QuizzDataWrapper {
  std::vector<Data> data;

  template <class V>
  void Fields(V& v) {
    v.Field("data", data);
  }
};

class QuizzData {
 public:
  // Ten questions and the spare one that Change Question swaps in.
  static constexpr int kNbOfQuestPerLevel = 11;

  // The two holders of the run.
  static QuizzData& Regular();
  static QuizzData& Partner();
  // What filled a holder: "lang:EN" or "partner:<id>".
  static std::string LanguageSource(std::string_view languageCode);
  static std::string PartnerSource(std::string_view partnerId);

  std::vector<Data> my_Data;

  // A fetched set replaces the list; a failed fetch calls nothing and leaves it.
  void Store(std::vector<Data> set, std::string source);
  const std::string& source() const { return source_; }
  // The set came from SOURCE and holds the ten questions and the spare.
  bool IsPlayable(std::string_view source) const;
  // Empties the holder (a new run, or sign-out).
  void Clear();

 private:
  std::string source_;
};

// Reads a question-set answer ({"data": [...]}). Absent, with a log line, when the text does
// not read as one. Only the number of questions is logged: the set carries its right answers.
std::optional<std::vector<Data>> ParseQuizzData(std::string_view response);
// Reads a bare array of questions; absent, with the error line, when it does not read.
std::optional<std::vector<Data>> ParseQuizz(std::string_view jsonString);

// The questions' language: the stored "questionsLanguage" if set, else the interface's
// locale code, in upper case.
std::string QuestionsLanguageCode(std::string_view stored, std::string_view localeCode);

// True when any character is an "other letter" (Arabic, Hebrew, the CJK scripts, Thai, the
// Indic scripts, ...) or lies in one of the Arabic blocks. TEXT is UTF-8.
bool ContainsArabicOrPersian(std::string_view text);

}  // namespace kivo
