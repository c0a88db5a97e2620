/*
 * Plain data records that describe themselves: each hands its members to a visitor through a
 * Fields template, JSON name first and member second, so one listing serves whatever the visitor
 * does with them. Records nest, as a room holds an optional product and optional details, and a
 * leaderboard answer holds its rows. The quoted names are the contract with the backend, so a C++
 * member can be renamed freely only while its quoted name stays. Nothing here checks or converts
 * values; that is left to the users of the records.
 */
#pragma once
// Records of the catalogue as the backend sends them. Field names are the JSON member names.
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kivo {

struct Game {
  std::string id;
  std::string nameGame;
  std::string gameLink;
  std::string logoGame;
  bool locked = false;
  std::string description;
  // Optional, so a missing list can be told from an empty one; test it before reading.
  std::optional<std::vector<std::string>> bonuses;
  std::string gameGenre;
  std::string gameRules;

  // Works with any visitor that has a Field taking a name and a member. A member left out of this
  // list is invisible to the visitor, so a new one must be added in both places.
  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("nameGame", nameGame);
    v.Field("gameLink", gameLink);
    v.Field("logoGame", logoGame);
    v.Field("locked", locked);
    v.Field("description", description);
    v.Field("bonuses", bonuses);
    v.Field("gameGenre", gameGenre);
    v.Field("gameRules", gameRules);
  }
};

struct Product {
  std::string id;
  std::string idV;
  std::string productName;
  std::string addedDate;
  // Separate from description below; the capital V belongs to the JSON name and must be kept.
  std::string VoucherDescription;
  std::string description;
  std::string itemImage;
  std::string category;
  std::string logoGame;

  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("idV", idV);
    v.Field("productName", productName);
    v.Field("addedDate", addedDate);
    v.Field("VoucherDescription", VoucherDescription);
    v.Field("description", description);
    v.Field("itemImage", itemImage);
    v.Field("category", category);
    v.Field("logoGame", logoGame);
  }
};

// Partner pictures placed in the game scenes; each slot is named after its billboards. The
// catalogue's rooms and the start-up loading answer both carry it. An absent or null list
// reads as an empty one: a slot without pictures shows none.
struct Details {
  std::vector<std::string> woodad, tvad, carre, hrec, ovniad, circle, poster, vrec;
  std::optional<std::string> bonusLevel;  // the partner quiz level's picture, when there is one

  template <class V>
  void Fields(V& v) {
    v.Field("woodad", woodad);
    v.Field("tvad", tvad);
    v.Field("carre", carre);
    v.Field("hrec", hrec);
    v.Field("ovniad", ovniad);
    v.Field("circle", circle);
    v.Field("poster", poster);
    v.Field("vrec", vrec);
    v.Field("bonusLevel", bonusLevel);
  }
  // The eight billboard lists, in fetch order.
  std::array<const std::vector<std::string>*, 8> Billboards() const {
    // The pointers lead into this object, so they are valid only while it lives and stays in
    // place; calling this on a temporary would leave them dangling. bonusLevel is a single picture
    // and is not among them. A ninth list needs the array size changed as well.
    return {&woodad, &tvad, &carre, &hrec, &ovniad, &circle, &poster, &vrec};
  }
};

struct Room {
  std::string id;
  int registerFeeCoin = 0;
  int registerFeeTicket = 0;
  // Kept as the text received, so it must be parsed before it is compared with a clock.
  std::string finishDate;
  // A room may come without a product, and likewise without details; both need a test before use.
  std::optional<Product> product;
  std::string gameName;
  std::string partnerLogo;
  std::string partnerLink;
  std::string backgroundLink;
  std::string partnerId;
  std::optional<Details> details;
  bool isPlayed = false;
  std::string slogan;

  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("registerFeeCoin", registerFeeCoin);
    v.Field("registerFeeTicket", registerFeeTicket);
    v.Field("finishDate", finishDate);
    v.Field("product", product);
    v.Field("gameName", gameName);
    v.Field("partnerLogo", partnerLogo);
    v.Field("partnerLink", partnerLink);
    v.Field("backgroundLink", backgroundLink);
    v.Field("partnerId", partnerId);
    v.Field("details", details);
    v.Field("isPlayed", isPlayed);
    v.Field("slogan", slogan);
  }
};

struct ScoreData {
  int currentLevel = 0;
  int score = 0;
  int highScore = 0;
  // A number here, whereas Details has a text under the same JSON name; the two records are not
  // interchangeable.
  int bonusLevel = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("currentLevel", currentLevel);
    v.Field("score", score);
    v.Field("highScore", highScore);
    v.Field("bonusLevel", bonusLevel);
  }
};

struct RoomWithScoreData : Room {
  // Empty means no score data, which differs from a record whose scores are all zero.
  std::optional<ScoreData> scoreData;

  template <class V>
  void Fields(V& v) {
    // This Fields hides the one in Room, so the base members are visited only because of this
    // explicit call. Without it the visitor would see scoreData alone.
    Room::Fields(v);
    v.Field("scoreData", scoreData);
  }
};

struct ListParticipant {
  std::string nickName;
  std::string photo;
  int score = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("nickName", nickName);
    v.Field("photo", photo);
    v.Field("score", score);
  }
};

// Despite the plural name, one record describes a single room: one id, one product and one list of
// participants.
struct ClosedRooms {
  std::string id;
  std::string itemImage;
  std::string productName;
  std::string gameName;
  std::string gameLogo;
  std::string partnerLogo;
  std::string partnerLink;
  std::optional<std::vector<ListParticipant>> listParticipant;

  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("itemImage", itemImage);
    v.Field("productName", productName);
    v.Field("gameName", gameName);
    v.Field("gameLogo", gameLogo);
    v.Field("partnerLogo", partnerLogo);
    v.Field("partnerLink", partnerLink);
    v.Field("listParticipant", listParticipant);
  }
};

// One leaderboard row as the backend sends it; the picture is filled by the screen.
struct UserData {
  std::string clientId;
  std::string nickName;
  // A float, as in CurrentPlayerData, while the score in ListParticipant is an int.
  float score = 0;
  int userRank = 0;
  std::string paymentType;
  std::string photo;

  template <class V>
  void Fields(V& v) {
    v.Field("clientId", clientId);
    v.Field("nickName", nickName);
    v.Field("score", score);
    v.Field("userRank", userRank);
    v.Field("paymentType", paymentType);
    v.Field("photo", photo);
  }
};

struct CurrentPlayerData {
  // Named "rank" here but "userRank" in UserData, so the player's own row and the list rows cannot
  // be read through the same record.
  int rank = 0;
  std::string nickName;
  float score = 0;
  std::string photo;

  template <class V>
  void Fields(V& v) {
    v.Field("rank", rank);
    v.Field("nickName", nickName);
    v.Field("score", score);
    v.Field("photo", photo);
  }
};

struct LeaderboardResponse {
  // The two parts are independently optional: the player's own row can be absent while the list is
  // there, or the reverse, so each needs its own test.
  std::optional<CurrentPlayerData> currentPlayerRank;
  std::optional<std::vector<UserData>> leaderboard;

  template <class V>
  void Fields(V& v) {
    v.Field("currentPlayerRank", currentPlayerRank);
    v.Field("leaderboard", leaderboard);
  }
};

// One referral reward tier; every member is a text.
struct ParrainageReward {
  std::string id;
  // Convert this and the requirement below to numbers before comparing them: as text, "10" sorts
  // before "9".
  std::string coinGiftNumber;
  std::string referralRequirementNumber;
  std::string status;

  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("coinGiftNumber", coinGiftNumber);
    v.Field("referralRequirementNumber", referralRequirementNumber);
    v.Field("status", status);
  }
};

// One referred player.
struct ReferList {
  std::string idUser;
  std::string nickName;
  // A number, unlike the text status of ParrainageReward.
  int state = 0;
  std::string dateTime;

  template <class V>
  void Fields(V& v) {
    v.Field("idUser", idUser);
    v.Field("nickName", nickName);
    v.Field("state", state);
    v.Field("dateTime", dateTime);
  }
};

}  // namespace kivo
