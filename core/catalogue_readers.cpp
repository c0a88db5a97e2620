/*
 * Turns backend answer texts into vectors of records through one shared template. A public reader
 * only picks the record type and whether a null answer is logged; parsing, logging and the choice
 * of result happen in ReadList. Callers get the same nullopt for a null answer and for malformed
 * text.
 */
#include "core/catalogue_readers.h"

#include "engine/json/record.h"
#include "engine/runtime/log.h"

namespace kivo {

namespace {

// Empty or null answers are logged only by the catalogue readers.
template <class T>
std::optional<std::vector<T>> ReadList(std::string_view text, bool logEmpty) {
  auto result = ListFromJson<T>(text);
  // Moves the records out of the local result, so the vector is handed over rather than copied.
  if (result) return std::move(*result.value);
  // Separates an empty answer, reported only on request, from unreadable text, which is logged
  // whatever logEmpty says.
  if (result.null) {
    if (logEmpty) log::Error("Failed to parse games. Invalid JSON format.");
  } else {
    // Not JSON at all: the caller gets no list rather than an exception.
    log::Error("Failed to read a list answer: " + result.error);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<Game>> CatalogueReaders::ParseGame(std::string_view s) const {
  return ReadList<Game>(s, true);
}
std::optional<std::vector<Room>> CatalogueReaders::ParseRoom(std::string_view s) const {
  return ReadList<Room>(s, true);
}
std::optional<std::vector<RoomWithScoreData>> CatalogueReaders::ParseRoomWithScoreData(
    std::string_view s) const {
  return ReadList<RoomWithScoreData>(s, true);
}
std::optional<std::vector<ClosedRooms>> CatalogueReaders::ParseClosedRoom(
    std::string_view s) const {
  return ReadList<ClosedRooms>(s, true);
}
std::optional<std::vector<UserData>> CatalogueReaders::ParseLeaderBoard(std::string_view s) const {
  return ReadList<UserData>(s, true);
}
std::optional<std::vector<ParrainageReward>> CatalogueReaders::ParseParrainageReward(
    std::string_view s) const {
  return ReadList<ParrainageReward>(s, false);
}
std::optional<std::vector<ReferList>> CatalogueReaders::ParseReferList(std::string_view s) const {
  return ReadList<ReferList>(s, false);
}

}  // namespace kivo
