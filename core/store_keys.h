/*
 * Gives each value in the local store one compile-time constant holding its stored name, its value
 * type and a label for the owning part of the client. A constant converts to its name, so it can
 * stand wherever a text view is expected. The constants are then gathered, in declaration order,
 * into one array of all keys, and two short arrays pick out those spared when a player signs out
 * or enters as a guest. Nothing ties a constant to these arrays, so a new key has to be added to
 * them by hand.
 */
#pragma once
// Every key of the local store, with its type and the part of the client that owns it.
// Code names keys through these constants, never through literal texts.
#include <array>
#include <string_view>

namespace kivo::keys {

// The using enum line below brings both values into kivo::keys, which is why the table can say
// plain Text or Integer. A further value added here would also land in that namespace and must not
// clash with a name there.
enum class KeyType { Text, Integer };

// The constants fill this aggregate by position, so the order name, type, owner must stay as it
// is; swapping name and owner would still compile, as both are text views. The views point at
// string literals, which live for the whole run, so copies such as those in kAll stay valid.
struct StoreKey {
  std::string_view name;
  KeyType type;
  std::string_view owner;
  // Implicit on purpose: a call that takes a std::string_view accepts kToken directly and receives
  // "token". The type and owner are dropped on the way, so the callee cannot tell from the view
  // whether the value is Text or Integer.
  constexpr operator std::string_view() const { return name; }
};

using enum KeyType;

// Sign-in values.
inline constexpr StoreKey kToken{"token", Text,
                                 "sign-in (written at sign-in, cleared at sign-out)"};
// The stored text is all lower case, unlike "tokenPassword" below, so it cannot be worked out from
// the constant's name. Changing any of these texts would leave a value saved under the old name
// unfound.
inline constexpr StoreKey kTokenVerifMail{"tokenverifmail", Text, "e-mail verification"};
inline constexpr StoreKey kTokenPassword{"tokenPassword", Text, "password recovery"};
inline constexpr StoreKey kClientId{"clientId", Text, "sign-in"};
inline constexpr StoreKey kEmail{"email", Text, "sign-in"};
// Profile values.
inline constexpr StoreKey kNickname{"nickname", Text, "sign-in, profile"};
inline constexpr StoreKey kFullName{"fullName", Text, "sign-in, profile"};
inline constexpr StoreKey kPhoneNumber{"phoneNumber", Text, "sign-in, profile"};
inline constexpr StoreKey kLocation{"location", Text, "sign-in, profile"};
inline constexpr StoreKey kGender{"gender", Text, "sign-in, profile"};
inline constexpr StoreKey kDateOfBirth{"dateOfBirth", Text, "sign-in, profile"};
inline constexpr StoreKey kPhoto{"photo", Text, "sign-in, profile"};
inline constexpr StoreKey kReferCode{"referCode", Text, "sign-in, profile"};
// Declared as Text, while firstTimeUser and the sound toggles are Integer, so readers and writers
// have to agree on text here.
inline constexpr StoreKey kGiftClaimed{"giftClaimed", Text, "sign-in, profile"};
// Rooms, score queue and coin journal.
inline constexpr StoreKey kRoomId{"roomId", Text, "room page"};
// Differs from "roomId" by one letter but belongs to the score queue, not the room page; mixing up
// the two constants would still compile, since both are Text.
inline constexpr StoreKey kRoomIds{"roomIds", Text, "score queue"};
inline constexpr StoreKey kUserScoreRequests{"userScoreRequests", Text, "score queue"};
inline constexpr StoreKey kUserKivocoinsHistory{"userKivocoinsHistory", Text,
                                                "wallet (coin journal)"};
// Starts with a capital in the store, as "PowerUps" does, whereas the other names start with a
// small letter.
inline constexpr StoreKey kKivocoins{"Kivocoins", Integer, "wallet"};
// The keys of the queued items, beside the product's texts, and the items refused for good.
inline constexpr StoreKey kUserScoreRequestIds{"userScoreRequestIds", Text, "score queue"};
inline constexpr StoreKey kUserKivocoinsHistoryIds{"userKivocoinsHistoryIds", Text,
                                                   "wallet (coin journal)"};
// Separate from "userScoreRequests", so refused items do not share a value with those still
// queued; the coin journal has the same pair.
inline constexpr StoreKey kFailedScoreRequests{"failedScoreRequests", Text, "score queue"};
inline constexpr StoreKey kFailedKivocoinsHistory{"failedKivocoinsHistory", Text,
                                                  "wallet (coin journal)"};
// Device and screens.
inline constexpr StoreKey kDeviceToken{"deviceToken", Text, "push messaging"};
// The one key in both kept lists, so it outlasts a sign-out as well as a guest entry.
inline constexpr StoreKey kFirstTimeUser{"firstTimeUser", Integer, "introduction screens"};
inline constexpr StoreKey kGuestSignup{"guestSignup", Integer, "navigation"};
// Languages.
inline constexpr StoreKey kAppLanguage{"appLanguage", Text, "language"};
inline constexpr StoreKey kCurrentLanguageIndex{"currentLanguageIndex", Integer, "quiz language"};
// An Integer like "currentLanguageIndex", while "questionsLanguage" with the same owner is Text;
// the three are separate values and none replaces another.
inline constexpr StoreKey kSavedLanguage{"savedLanguage", Integer, "quiz language"};
inline constexpr StoreKey kQuestionsLanguage{"questionsLanguage", Text, "quiz language"};
// Quiz.
inline constexpr StoreKey kLevel{"level", Integer, "quiz progress"};
inline constexpr StoreKey kCurrentScore{"currentScore", Integer, "quiz progress"};
inline constexpr StoreKey kHighScoreBrainko{"highScoreBrainko", Integer, "quiz progress"};
inline constexpr StoreKey kBonusLevelBrainko{"bonusLevelBrainko", Integer, "quiz progress"};
inline constexpr StoreKey kPowerUps{"PowerUps", Text, "quiz power-ups"};
// Listed in kKeptAtSignOut but not in kKeptAtGuestEntry, the same as kFirsTimeZumbo.
inline constexpr StoreKey kTutoBrainko{"tutoBrainko", Integer, "quiz tutorial"};
// Platformer.
inline constexpr StoreKey kHighScore{"highScore", Integer, "platformer"};
// The room whose best "highScore" holds: one key serves every room.
inline constexpr StoreKey kHighScoreRoom{"highScoreRoom", Text, "platformer"};
// The constant and the stored text share this exact spelling, and the text has to stay as it is
// for saved values to be found.
inline constexpr StoreKey kFirsTimeZumbo{"firsTimeZumbo", Integer, "platformer introduction"};
inline constexpr StoreKey kEndSessionSceneName{"endSessionSceneName", Text, "platformer"};
// Text, although the two collected counts after it are Integer.
inline constexpr StoreKey kMeterCount{"meterCount", Text, "platformer"};
inline constexpr StoreKey kYoyoCollected{"yoyoCollected", Integer, "platformer"};
inline constexpr StoreKey kGemsCollected{"gemsCollected", Integer, "platformer"};
// Tap game.
inline constexpr StoreKey kTotalEntries{"totalEntries", Integer, "tap game"};
// The room whose total "totalEntries" holds: a total is used only for the room it was written for.
inline constexpr StoreKey kTotalEntriesRoom{"totalEntriesRoom", Text, "tap game"};
// Seven separate Integer keys, "day_1" to "day_7", numbered from 1 and not 0; the stored names
// carry an underscore that the constants lack.
inline constexpr StoreKey kDay1{"day_1", Integer, "tap game daily rewards"};
inline constexpr StoreKey kDay2{"day_2", Integer, "tap game daily rewards"};
inline constexpr StoreKey kDay3{"day_3", Integer, "tap game daily rewards"};
inline constexpr StoreKey kDay4{"day_4", Integer, "tap game daily rewards"};
inline constexpr StoreKey kDay5{"day_5", Integer, "tap game daily rewards"};
inline constexpr StoreKey kDay6{"day_6", Integer, "tap game daily rewards"};
inline constexpr StoreKey kDay7{"day_7", Integer, "tap game daily rewards"};
inline constexpr StoreKey kLastDate{"lastDate", Integer, "tap game daily rewards"};
// Sound settings shared by the games.
inline constexpr StoreKey kMusicToggle{"musicToggle", Integer, "sound settings"};
inline constexpr StoreKey kSfxToggle{"sfxToggle", Integer, "sound settings"};
inline constexpr StoreKey kVibrationToggle{"vibrationToggle", Integer, "sound settings"};

// The element type and length are deduced from the list, so there is no count to update when a key
// is added. A constant left out here still compiles and works by name, but code walking this array
// would miss it. Keeping the declaration order makes such a gap easy to spot.
inline constexpr std::array kAll = {kToken,
                                    kTokenVerifMail,
                                    kTokenPassword,
                                    kClientId,
                                    kEmail,
                                    kNickname,
                                    kFullName,
                                    kPhoneNumber,
                                    kLocation,
                                    kGender,
                                    kDateOfBirth,
                                    kPhoto,
                                    kReferCode,
                                    kGiftClaimed,
                                    kRoomId,
                                    kRoomIds,
                                    kUserScoreRequests,
                                    kUserKivocoinsHistory,
                                    kKivocoins,
                                    kUserScoreRequestIds,
                                    kUserKivocoinsHistoryIds,
                                    kFailedScoreRequests,
                                    kFailedKivocoinsHistory,
                                    kDeviceToken,
                                    kFirstTimeUser,
                                    kGuestSignup,
                                    kAppLanguage,
                                    kCurrentLanguageIndex,
                                    kSavedLanguage,
                                    kQuestionsLanguage,
                                    kLevel,
                                    kCurrentScore,
                                    kHighScoreBrainko,
                                    kBonusLevelBrainko,
                                    kPowerUps,
                                    kTutoBrainko,
                                    kHighScore,
                                    kHighScoreRoom,
                                    kFirsTimeZumbo,
                                    kEndSessionSceneName,
                                    kMeterCount,
                                    kYoyoCollected,
                                    kGemsCollected,
                                    kTotalEntries,
                                    kTotalEntriesRoom,
                                    kDay1,
                                    kDay2,
                                    kDay3,
                                    kDay4,
                                    kDay5,
                                    kDay6,
                                    kDay7,
                                    kLastDate,
                                    kMusicToggle,
                                    kSfxToggle,
                                    kVibrationToggle};

// Keys that survive a sign-out, and a guest entry.
inline constexpr std::array kKeptAtSignOut = {kFirstTimeUser, kFirsTimeZumbo, kTutoBrainko};
// A subset of the sign-out list: "tutoBrainko" and "firsTimeZumbo" survive a sign-out but not a
// guest entry. The braces around a single key still deduce an array, of length 1.
inline constexpr std::array kKeptAtGuestEntry = {kFirstTimeUser};

}  // namespace kivo::keys
