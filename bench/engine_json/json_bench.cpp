// Reading a backend list answer: 50 rooms of about ten fields each, with a nested prize,
// partner picture lists and the player's progress.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/json/escape.h"
#include "engine/json/record.h"

namespace {

// The member names in the Field calls are the only description of the JSON shape. The same Fields
// template serves both directions here, since Room goes through ListFromJson as well as ToJson.
struct Product {
  std::string id, productName, description, itemImage, category;
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("productName", productName);
    v.Field("description", description);
    v.Field("itemImage", itemImage);
    v.Field("category", category);
  }
};

struct Details {
  std::vector<std::string> tvad, poster;
  // Optional because RoomList writes null for this member. It is a string in this struct, while
  // the member of the same name in ScoreData is an int.
  std::optional<std::string> bonusLevel;
  template <class V>
  void Fields(V& v) {
    v.Field("tvad", tvad);
    v.Field("poster", poster);
    v.Field("bonusLevel", bonusLevel);
  }
};

struct ScoreData {
  int currentLevel = 0, score = 0, highScore = 0, bonusLevel = 0;
  template <class V>
  void Fields(V& v) {
    v.Field("currentLevel", currentLevel);
    v.Field("score", score);
    v.Field("highScore", highScore);
    v.Field("bonusLevel", bonusLevel);
  }
};

struct Room {
  std::string id, finishDate, gameName, partnerLogo, partnerId, slogan;
  int registerFeeCoin = 0, registerFeeTicket = 0;
  bool isPlayed = false;
  // These three structs bring their own Fields, so visiting a room descends into them and one room
  // covers strings, numbers, a bool, lists and nested objects.
  Product product;
  Details details;
  ScoreData scoreData;
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("registerFeeCoin", registerFeeCoin);
    v.Field("registerFeeTicket", registerFeeTicket);
    v.Field("finishDate", finishDate);
    v.Field("product", product);
    v.Field("gameName", gameName);
    v.Field("partnerLogo", partnerLogo);
    v.Field("partnerId", partnerId);
    v.Field("details", details);
    v.Field("isPlayed", isPlayed);
    v.Field("slogan", slogan);
    v.Field("scoreData", scoreData);
  }
};

// Builds the input by joining raw string pieces with the row number. Row 3, for example, gets an
// id ending in 3, a coin fee of 53 and product id p3. The escaped quote in the product name, the
// line break and the two-byte UTF-8 character in the description make the reader handle more than
// plain ASCII.
std::string RoomList(int rows) {
  std::string text = "[";
  for (int i = 0; i < rows; ++i) {
    const std::string n = std::to_string(i);
    // The comma goes before every row but the first, so there is no trailing one, and zero rows
    // give "[]".
    if (i) text += ',';
    // Backend spelling varies in letter case; an unknown member is skipped.
    text += R"({"id":"66a1f0c2e4b0)" + n + R"(","RegisterFeeCoin":)" + std::to_string(50 + i) +
            R"(,"registerFeeTicket":2,"finishDate":"2024-06-30T23:59:00",)"
            R"("product":{"id":"p)" +
            n + R"(","productName":"Smart TV 55\"","description":)" +
            kivo::JsonQuote("A prize\nwith two lines, caf\xc3\xa9") +
            R"(,"itemImage":"https://cdn.example/p/)" + n +
            R"(.png","category":"tv"},)"
            R"("gameName":"Brainko","partnerLogo":"https://cdn.example/l.png","partnerId":"pa1",)"
            R"("details":{"tvad":["https://cdn.example/a.png","https://cdn.example/b.png"],)"
            R"("poster":[],"bonusLevel":null},"isPlayed":false,"slogan":"Play now",)"
            R"("createdBy":"admin","scoreData":{"currentLevel":3,"score":1200,"highScore":800,)"
            R"("bonusLevel":1}})";
  }
  return text + "]";
}

void BM_ReadFiftyRooms(benchmark::State& state) {
  // Built before the loop, so making the text is not timed.
  const std::string text = RoomList(50);
  for (auto _ : state) {
    auto rooms = kivo::ListFromJson<Room>(text);
    // The count is checked too, so a list that came back short is reported as an error.
    if (!rooms || rooms->size() != 50) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(rooms);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadFiftyRooms)->Unit(benchmark::kMicrosecond);

// The share of the above that is the library's own parse.
void BM_ParseOnlyFiftyRooms(benchmark::State& state) {
  // Same text as in BM_ReadFiftyRooms, so the two times can be subtracted to see what filling the
  // structs adds.
  const std::string text = RoomList(50);
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::json::parse(text));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseOnlyFiftyRooms)->Unit(benchmark::kMicrosecond);

void BM_WriteFiftyRooms(benchmark::State& state) {
  // The rooms are read once outside the loop, which leaves only ToJson in the timing.
  auto rooms = kivo::ListFromJson<Room>(RoomList(50));
  for (auto _ : state) benchmark::DoNotOptimize(kivo::ToJson(*rooms));
}
BENCHMARK(BM_WriteFiftyRooms)->Unit(benchmark::kMicrosecond);

void BM_EscapeOrdinaryText(benchmark::State& state) {
  // Holds no quote, backslash or control character, so this times the case where nothing needs
  // escaping.
  const std::string text = "nickname_player 2024 score report for room 66a1f0c2e4b0";
  for (auto _ : state) benchmark::DoNotOptimize(kivo::JsonEscape(text));
}
BENCHMARK(BM_EscapeOrdinaryText);

}  // namespace

BENCHMARK_MAIN();
