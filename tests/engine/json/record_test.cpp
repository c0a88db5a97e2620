#include "engine/json/record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kivo {
namespace {

struct Product {
  std::string id;
  std::string productName;
  std::string itemImage;
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("productName", productName);
    v.Field("itemImage", itemImage);
  }
};

struct ScoreData {
  int currentLevel = 0;
  int score = 0;
  template <class V>
  void Fields(V& v) {
    v.Field("currentLevel", currentLevel);
    v.Field("score", score);
  }
};

struct Room {
  std::string id;
  int registerFeeCoin = 0;
  bool isPlayed = false;
  Product product;
  std::optional<std::vector<std::string>> bonuses;  // "list absent" is not "empty"
  std::vector<std::string> tvad;
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("registerFeeCoin", registerFeeCoin);
    v.Field("isPlayed", isPlayed);
    v.Field("product", product);
    v.Field("bonuses", bonuses);
    v.Field("tvad", tvad);
    v.Op("Ignored", &Room::Nothing);  // operations mean nothing to JSON
  }
  void Nothing() {}
};

struct RoomWithScoreData : Room {
  ScoreData scoreData;
  template <class V>
  void Fields(V& v) {
    Room::Fields(v);
    v.Field("scoreData", scoreData);
  }
};

enum class Method { none = 0, KivoCoins = 1, KivoTickets = 2 };

struct Scalars {
  int i = 0;
  int64_t big = 0;
  float f = 0;
  double d = 0;
  bool flag = false;
  std::string text;
  Method method = Method::none;
  std::optional<std::vector<int>> list;
  template <class V>
  void Fields(V& v) {
    v.Field("i", i);
    v.Field("big", big);
    v.Field("f", f);
    v.Field("d", d);
    v.Field("flag", flag);
    v.Field("text", text);
    v.Field("method", method);
    v.Field("list", list);
  }
  bool operator==(const Scalars&) const = default;
};

TEST(JsonRecordTest, CaseInsensitiveNamesDefaultsAndIgnoredMembers) {
  auto room = FromJson<Room>(R"({"ID":"r1","RegisterFeeCoin":50,"product":{"PRODUCTNAME":"TV"},
      "unknown":{"deep":[1,2]},"extra":true})");
  ASSERT_TRUE(room) << room.error;
  EXPECT_EQ(room->id, "r1");
  EXPECT_EQ(room->registerFeeCoin, 50);
  EXPECT_EQ(room->product.productName, "TV");
  // Absent members keep their defaults.
  EXPECT_FALSE(room->isPlayed);
  EXPECT_EQ(room->product.id, "");
  EXPECT_FALSE(room->bonuses.has_value());
  EXPECT_TRUE(room->tvad.empty());

  // An exact match wins over one that differs only in case.
  auto both = FromJson<Room>(R"({"Id":"wrong","id":"right"})");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->id, "right");
}

TEST(JsonRecordTest, ListsOfNestedRecordsKeepOrder) {
  auto rooms = ListFromJson<RoomWithScoreData>(R"([
      {"id":"a","bonuses":[],"tvad":["u1","u2"],"scoreData":{"currentLevel":3,"Score":120}},
      {"id":"b","bonuses":["x2"],"product":{"id":"p","itemImage":"http://h/p.png"}}])");
  ASSERT_TRUE(rooms) << rooms.error;
  ASSERT_EQ(rooms->size(), 2u);
  const auto& a = (*rooms)[0];
  const auto& b = (*rooms)[1];
  EXPECT_EQ(a.id, "a");
  ASSERT_TRUE(a.bonuses.has_value());
  EXPECT_TRUE(a.bonuses->empty());
  EXPECT_EQ(a.tvad, (std::vector<std::string>{"u1", "u2"}));
  EXPECT_EQ(a.scoreData.currentLevel, 3);
  EXPECT_EQ(a.scoreData.score, 120);
  EXPECT_EQ(b.bonuses, (std::vector<std::string>{"x2"}));
  EXPECT_EQ(b.product.itemImage, "http://h/p.png");
  EXPECT_EQ(b.scoreData.score, 0);

  auto empty = ListFromJson<Room>("[]");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST(JsonRecordTest, EmptyNullAndNonJsonTextGiveNoValue) {
  struct Case {
    const char* text;
    bool null;
  };
  const Case cases[] = {
      {"", true},
      {" \n", true},
      {"null", true},
      {"not json", false},
      {"{", false},
      {"[1,", false},
      {"<html>502</html>", false},
      {"{\"id\":\"a\"} trailing", false},
      {"{}", false},  // an object where a list is expected
      {"\"text\"", false},
  };
  for (const Case& c : cases) {
    auto rooms = ListFromJson<Room>(c.text);
    auto room = FromJson<Room>(c.text);
    EXPECT_FALSE(rooms) << c.text;
    EXPECT_EQ(rooms.null, c.null) << c.text;
    EXPECT_FALSE(rooms.error.empty()) << c.text;
    EXPECT_EQ(room.value.has_value(), std::string_view(c.text) == "{}") << c.text;
  }
  // The message never quotes the text it failed on (it may hold a secret).
  auto cut = FromJson<Room>(R"({"password":"s3cr3t)");
  EXPECT_FALSE(cut);
  EXPECT_EQ(cut.error.find("s3cr3t"), std::string::npos) << cut.error;
}

TEST(JsonRecordTest, LenientModeConvertsOrKeepsTheDefault) {
  struct Case {
    const char* json;
    Scalars expected;
  };
  auto with = [](auto change) {
    Scalars s;
    change(s);
    return s;
  };
  const Case cases[] = {
      {R"({"i":"12","big":"-9000000000","f":"1.5","d":"2e3","flag":"true","method":"2"})",
       with([](Scalars& s) {
         s.i = 12;
         s.big = -9000000000;
         s.f = 1.5f;
         s.d = 2000;
         s.flag = true;
         s.method = Method::KivoTickets;
       })},
      {R"({"i":3.0,"text":12,"d":7})", with([](Scalars& s) {
         s.i = 3;
         s.text = "12";
         s.d = 7;
       })},
      {R"({"text":true,"f":-0.25})", with([](Scalars& s) {
         s.text = "true";
         s.f = -0.25f;
       })},
      // Wrong types, fractions, overflow, junk and null all leave the default.
      {R"({"i":3.5,"big":"12abc","f":"nan","d":"","flag":1,"text":null,"list":{"a":1}})",
       Scalars{}},
      {R"({"i":3000000000,"method":"x","list":"1,2","flag":"yes","text":[1]})", Scalars{}},
      {R"({"list":[1,"2",true]})", with([](Scalars& s) {
         s.list = std::vector<int>{1, 2, 0};
       })},
  };
  for (const Case& c : cases) {
    auto s = FromJson<Scalars>(c.json);
    ASSERT_TRUE(s) << c.json << ": " << s.error;
    EXPECT_EQ(*s, c.expected) << c.json;
  }
}

TEST(JsonRecordTest, StrictModeNamesUnknownMembersAndWrongTypes) {
  struct Case {
    const char* json;
    const char* error;  // empty: reads fine
  };
  const Case cases[] = {
      {R"([{"id":"a","registerFeeCoin":1,"product":{"id":"p"}}])", ""},
      {R"([{"ID":"a","RegisterFeeCoin":1}])", ""},
      {R"([{"id":"a","colour":"red"}])", R"(unknown member "[0].colour")"},
      {R"([{"id":"a"},{"product":{"id":"p","price":3}}])", R"(unknown member "[1].product.price")"},
      {R"([{"registerFeeCoin":"12"}])",
       R"(field "[0].registerFeeCoin": expected an integer, found a text)"},
      {R"([{"product":[]}])", R"(field "[0].product": expected an object, found a list)"},
      {R"([{"bonuses":["a",2]}])", R"(field "[0].bonuses[1]": expected a text, found an integer)"},
  };
  for (const Case& c : cases) {
    auto rooms = ListFromJson<Room>(c.json, ReadOptions::Strict());
    if (*c.error == '\0') {
      EXPECT_TRUE(rooms) << c.json << ": " << rooms.error;
    } else {
      EXPECT_FALSE(rooms) << c.json;
      EXPECT_NE(rooms.error.find(c.error), std::string::npos) << c.json << ": " << rooms.error;
    }
  }

  // The lower-level entry for plain values, as the layout loader uses it.
  std::string error;
  float f = 0;
  EXPECT_TRUE(ReadValue(nlohmann::json(2), f, ReadOptions::Strict(), error));
  EXPECT_EQ(f, 2.0f);
  int i = 5;
  EXPECT_FALSE(ReadValue(nlohmann::json("5"), i, ReadOptions::Strict(), error));
  EXPECT_EQ(error, "expected an integer, found a text");
  EXPECT_EQ(i, 5);
}

TEST(JsonRecordTest, WritingKeepsDeclarationOrderAndReadsBack) {
  RoomWithScoreData room;
  room.id = "r\"1";
  room.registerFeeCoin = 5;
  room.product.productName = "caf\xc3\xa9";
  room.tvad = {"u"};
  room.scoreData.score = 9;
  EXPECT_EQ(ToJson(room), R"({"id":"r\"1","registerFeeCoin":5,"isPlayed":false,"product":{"id":"",)"
                          R"("productName":"café","itemImage":""},"bonuses":null,"tvad":["u"],)"
                          R"("scoreData":{"currentLevel":0,"score":9}})");

  auto back = FromJson<RoomWithScoreData>(ToJson(room));
  ASSERT_TRUE(back);
  EXPECT_EQ(ToJson(*back), ToJson(room));

  Scalars s;
  s.f = 0.1f;
  s.method = Method::KivoCoins;
  s.list = std::vector<int>{};
  s.text = "bad \xff byte";  // invalid UTF-8 must not throw
  EXPECT_EQ(ToJson(s),
            "{\"i\":0,\"big\":0,\"f\":0.1,\"d\":0.0,\"flag\":false,\"text\":\"bad \xef\xbf\xbd "
            "byte\",\"method\":1,\"list\":[]}");
}

}  // namespace
}  // namespace kivo
