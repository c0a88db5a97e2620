// The JSON record reader on backend answers: every field kind, nested records and lists, in
// both modes, and what it reads must write back as JSON that reads again.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/record.h"
#include "engine/runtime/log.h"

namespace {

enum class Kind { None, Coins, Tickets };

struct Details {
  std::vector<std::string> woodad, poster;
  std::optional<std::string> bonusLevel;
  template <class V>
  void Fields(V& v) {
    v.Field("woodad", woodad);
    v.Field("poster", poster);
    v.Field("bonusLevel", bonusLevel);
  }
};

struct Room {
  std::string id;
  int price = 0;
  long long endsAt = 0;
  float ratio = 0;
  double share = 0;
  bool open = false;
  Kind kind = Kind::None;
  uint8_t level = 0;
  std::optional<Details> details;
  std::vector<int> scores;
  nlohmann::json extra;
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("price", price);
    v.Field("endsAt", endsAt);
    v.Field("ratio", ratio);
    v.Field("share", share);
    v.Field("open", open);
    v.Field("kind", kind);
    v.Field("level", level);
    v.Field("details", details);
    v.Field("scores", scores);
    v.Field("extra", extra);
  }
};

struct Answer {
  std::vector<std::string> ads;
  std::vector<Room> regularRooms;
  std::optional<Room> featured;
  std::vector<std::vector<double>> grid;
  template <class V>
  void Fields(V& v) {
    v.Field("ads", ads);
    v.Field("regularRooms", regularRooms);
    v.Field("featured", featured);
    v.Field("grid", grid);
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kivo::log::SetConsoleEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const kivo::ReadOptions& mode :
       {kivo::ReadOptions::Lenient(), kivo::ReadOptions::Strict()}) {
    kivo::JsonResult<Answer> answer = kivo::FromJson<Answer>(text, mode);
    if (answer) {
      // What was read is a value the writer can write and the reader read again.
      const std::string again = kivo::ToJson(*answer);
      if (!kivo::FromJson<Answer>(again)) __builtin_trap();
    }
    (void)kivo::ListFromJson<Room>(text, mode);
  }
  return 0;
}
