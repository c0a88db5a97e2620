/*
 * Keeps both offline queues as separated texts in the local store, where the piece at position i
 * of each text belongs to item i. Read repairs that pairing and hands out keys, Append calls it
 * before adding to the ends, and Remove finds a position by key and cuts it from each text. Fail
 * copies an item to a failed list before removing it. Removals only raise a shared flag, and the
 * next save of either queue, or SaveQueueRemovals, writes them out.
 */
#include "core/offline_queues.h"

#include <random>

#include "core/store_keys.h"
#include "core/text_join.h"
#include "engine/json/escape.h"
#include "engine/runtime/log.h"
#include "engine/store/local_store.h"

namespace kivo {

namespace {

// Shared by both queues: either Remove raises it, and each Save in this code lowers it, since one
// Save writes the whole store.
bool removalsPending = false;

std::string Stored(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(key) : std::string();
}

bool Blank(std::string_view s) {
  return TrimTrailingSpace(s).empty();
}

// The keys list: each key followed by ",".
std::vector<std::string> KeyList(std::string_view text) {
  std::vector<std::string> out;
  // Empty pieces stay in the list, so ",k2," gives an empty first key and k2 keeps position 1,
  // still facing the second item.
  for (const TextPiece& p : SplitPieces(text, ',')) out.emplace_back(p.In(text));
  return out;
}

std::string JoinTerminated(const std::vector<std::string>& items, char terminator) {
  std::string out;
  for (const std::string& s : items) {
    out += s;
    out += terminator;
  }
  return out;
}

// Erases up to the piece's next, so its separator goes too: with n = 1, "a,b,c," loses the two
// characters from offset 2 and becomes "a,c,". An n past the end changes nothing, which covers a
// list shorter than the others.
void EraseNth(std::string& text, const std::vector<TextPiece>& pieces, size_t n) {
  if (n >= pieces.size()) return;
  text.erase(pieces[n].begin, pieces[n].next - pieces[n].begin);
}

// The position of KEY among the keys list's PIECES; PIECES.size() when it is not there.
size_t KeyIndex(std::string_view keyText, const std::vector<TextPiece>& pieces,
                std::string_view key) {
  for (size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].In(keyText) == key) return i;
  return pieces.size();
}

// Appends LINE to the failed list under KEY, keeping the newest MAXLINES lines.
void AddFailed(std::string_view storeKey, const std::string& line, size_t maxLines) {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  std::string text = store->GetString(storeKey) + line + "\n";
  std::vector<TextPiece> lines = SplitPieces(text, '\n');
  if (lines.size() > maxLines) text.erase(0, lines[lines.size() - maxLines].begin);
  // Not saved here. Read saves at its end, and Fail saves together with the removal, so the item
  // leaves the queue and enters the failed list in the same write.
  store->SetString(storeKey, text);
}

// A queued item the backend refused for good: its LINE kept in the failed list under
// STOREKEY (the newest MAXLINES), and MESSAGE logged.
void SetAside(std::string_view storeKey, const std::string& line, const std::string& message,
              size_t maxLines) {
  AddFailed(storeKey, line, maxLines);
  log::Error(message);
}

// The journal's entries with the stretch of text each one came from.
struct JournalPiece {
  std::string entry;
  size_t begin = 0;
  size_t end = 0;
};

// Cuts after each "}" and puts the brace back on the entry: {"a":1}{"b":2} gives two entries, at
// [0, 7) and [7, 14). Every brace cuts, so entries must be flat objects with no "}" inside a
// value. Blank stretches yield no entry, and a last piece without its brace is given one.
std::vector<JournalPiece> CutJournal(std::string_view text) {
  std::vector<JournalPiece> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t brace = text.find('}', start);
    size_t stop = brace == std::string_view::npos ? text.size() : brace;
    std::string_view content = text.substr(start, stop - start);
    size_t next = brace == std::string_view::npos ? text.size() : brace + 1;
    if (!Blank(content))
      out.push_back({std::string(TrimTrailingSpace(content)) + "}", start, next});
    start = next;
  }
  return out;
}

}  // namespace

std::string NewIdempotencyKey() {
  // std::random_device reads the kernel's random source on the platforms we build for.
  static std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(32);
  // Four 32-bit words of four bytes each, two digits per byte, make the 32 characters. Bytes are
  // taken lowest first: 0x12345678 is written as "78563412".
  for (int i = 0; i < 4; ++i) {
    uint32_t word = source();
    for (int j = 0; j < 4; ++j) {
      key += kHex[(word >> 4) & 0xF];
      key += kHex[word & 0xF];
      word >>= 8;
    }
  }
  return key;
}

// A stored key the backend would take: 32 lowercase hexadecimal characters. Anything else (a
// list cut short or edited by hand) would be refused for good and its item lost, so such an
// item gets a new key instead.
static bool UsableKey(std::string_view key) {
  return key.size() == 32 && key.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Offsets are returned rather than copies, so a caller can both read a piece and erase it. "a,,b"
// gives [0, 1), [2, 2) and [3, 4): the empty middle piece is kept because dropping it would shift
// later positions against the other lists. An empty text gives no pieces.
std::vector<TextPiece> SplitPieces(std::string_view text, char separator) {
  std::vector<TextPiece> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      out.push_back({start, text.size(), text.size()});
      break;
    }
    out.push_back({start, at, at + 1});
    start = at + 1;
  }
  return out;
}

// The result is a view into the caller's text, so it must not outlive that text. Leading white
// space stays.
std::string_view TrimTrailingSpace(std::string_view text) {
  size_t n = text.size();
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\n' ||
                   text[n - 1] == '\r' || text[n - 1] == '\f' || text[n - 1] == '\v'))
    --n;
  return text.substr(0, n);
}

// Returns at once when nothing was removed, so it is cheap to call each frame. Several removals
// from both queues since the last save share one write.
void SaveQueueRemovals() {
  if (!removalsPending) return;
  removalsPending = false;
  if (LocalStore* store = LocalStore::Current()) store->Save();
}

bool QueueRemovalsPending() {
  return removalsPending;
}

// ---- Score queue ----

bool ScoreQueue::Append(std::string_view roomId, std::string_view body) {
  LocalStore* store = LocalStore::Current();
  if (!store) {
    log::Error("No local store: a score report could not be queued.");
    return false;
  }
  // "," ends a room ID and ";" ends a body in the stored texts, so either one inside a value would
  // add a piece and misalign the items after it. A blank body would be set aside by the next Read.
  if (roomId.empty() || roomId.find(',') != std::string_view::npos ||
      body.find(';') != std::string_view::npos || Blank(body)) {
    log::Error("A score report that the queue cannot keep was refused: room ID \"" +
               std::string(roomId) + "\"");
    return false;
  }
  // Items read earlier may lack keys; Read gives them theirs so the lists stay aligned.
  Read();
  // Each of the three texts grows by one terminated piece before the single Save, so the new item
  // has the same position in all of them.
  store->SetString(keys::kRoomIds, store->GetString(keys::kRoomIds) + std::string(roomId) + ",");
  store->SetString(keys::kUserScoreRequests,
                   store->GetString(keys::kUserScoreRequests) + std::string(body) + ";");
  store->SetString(keys::kUserScoreRequestIds,
                   store->GetString(keys::kUserScoreRequestIds) + NewIdempotencyKey() + ",");
  store->Save();
  // That Save also wrote any removals that were waiting.
  removalsPending = false;
  return true;
}

// Pairs the three lists by position, then writes them back only if something had to change.
// Incomplete pairs go to the failed list, missing or malformed keys are replaced, and trailing
// white space on bodies is dropped. Afterwards the lists have equal length, which Append and
// Remove rely on.
std::vector<ScoreQueue::Item> ScoreQueue::Read() {
  std::vector<Item> items;
  LocalStore* store = LocalStore::Current();
  if (!store) return items;
  const std::string ids = store->GetString(keys::kRoomIds);
  const std::string bodies = store->GetString(keys::kUserScoreRequests);
  const std::string keyText = store->GetString(keys::kUserScoreRequestIds);
  std::vector<TextPiece> idPieces = SplitPieces(ids, ',');
  std::vector<TextPiece> bodyPieces = SplitPieces(bodies, ';');
  std::vector<std::string> keyList = KeyList(keyText);

  // Ids and bodies pair by position before anything is dropped, so one empty piece cannot
  // shift every later body onto the wrong room.
  const size_t n = std::max(idPieces.size(), bodyPieces.size());
  if (idPieces.size() != bodyPieces.size())
    log::Error("Number of room IDs does not match number of score requests.");
  // A key count that differs from the item count means a rewrite, even if each item finds a usable
  // key: surplus keys have to go.
  bool changed = keyList.size() != n;
  for (size_t i = 0; i < n; ++i) {
    Item item;
    // A list that is too short leaves its field empty. With 2 room IDs and 3 bodies, n is 3 and
    // the third item has no room ID, so it is set aside below while the first two stay paired.
    if (i < idPieces.size()) item.roomId = std::string(idPieces[i].In(ids));
    if (i < bodyPieces.size()) item.body = std::string(TrimTrailingSpace(bodyPieces[i].In(bodies)));
    if (i < keyList.size() && UsableKey(keyList[i])) {
      item.key = keyList[i];
    } else {
      item.key = NewIdempotencyKey();
      changed = true;  // the new key is saved before the item is sent
    }
    if (item.roomId.empty() || item.body.empty()) {
      AddFailed(keys::kFailedScoreRequests,
                Join({"{\"roomId\":", JsonQuote(item.roomId), ",\"body\":", JsonQuote(item.body),
                      ",\"key\":\"", item.key, "\",\"reason\":\"incomplete pair\"}"}),
                kMaxFailed);
      log::Error("A queued score report without its room ID or body was set aside: room ID \"" +
                 item.roomId + "\"");
      changed = true;
      continue;
    }
    // A trimmed body is shorter than its stored piece, so the lists are written back with the
    // trimmed text.
    if (i < bodyPieces.size() && item.body.size() != bodyPieces[i].end - bodyPieces[i].begin)
      changed = true;
    items.push_back(std::move(item));
  }
  // The usual case: the lists were already aligned, so nothing is written to disk.
  if (!changed) return items;

  if (items.empty()) {
    store->DeleteKey(keys::kRoomIds);
    store->DeleteKey(keys::kUserScoreRequests);
    store->DeleteKey(keys::kUserScoreRequestIds);
  } else {
    std::vector<std::string> outIds, outBodies, outKeys;
    for (const Item& it : items) {
      outIds.push_back(it.roomId);
      outBodies.push_back(it.body);
      outKeys.push_back(it.key);
    }
    // Rebuilt from the kept items alone, so an item set aside disappears from all three lists at
    // once.
    store->SetString(keys::kRoomIds, JoinTerminated(outIds, ','));
    store->SetString(keys::kUserScoreRequests, JoinTerminated(outBodies, ';'));
    store->SetString(keys::kUserScoreRequestIds, JoinTerminated(outKeys, ','));
  }
  // The keys must be on disk before any of them is sent.
  store->Save();
  removalsPending = false;
  return items;
}

// Drops the piece at the key's position from each list. Removing k1 from IDs "7,9," and keys
// "k1,k2," leaves "9," and "k2,". The lists must be aligned, as Read leaves them. An unknown key
// changes nothing, so a second answer for the same item does no harm.
void ScoreQueue::Remove(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  if (!store || key.empty()) return;
  std::string keyText = store->GetString(keys::kUserScoreRequestIds);
  std::vector<TextPiece> keyPieces = SplitPieces(keyText, ',');
  const size_t index = KeyIndex(keyText, keyPieces, key);
  if (index == keyPieces.size()) return;
  std::string ids = store->GetString(keys::kRoomIds);
  std::string bodies = store->GetString(keys::kUserScoreRequests);
  EraseNth(ids, SplitPieces(ids, ','), index);
  EraseNth(bodies, SplitPieces(bodies, ';'), index);
  // Erased only after the index was taken from it; the pieces are offsets into the unedited text.
  EraseNth(keyText, keyPieces, index);
  if (keyText.empty()) {
    store->DeleteKey(keys::kRoomIds);
    store->DeleteKey(keys::kUserScoreRequests);
    store->DeleteKey(keys::kUserScoreRequestIds);
  } else {
    store->SetString(keys::kRoomIds, ids);
    store->SetString(keys::kUserScoreRequests, bodies);
    store->SetString(keys::kUserScoreRequestIds, keyText);
  }
  // Only the values in the store have changed so far; the write waits for SaveQueueRemovals or the
  // next Save.
  removalsPending = true;
}

// Works on the copies that Read returns, so the item's fields stay valid while Remove edits the
// stored lists. A key that is not queued does nothing.
void ScoreQueue::Fail(std::string_view key, std::string_view reason) {
  for (const Item& item : Read()) {
    if (item.key != key) continue;
    SetAside(keys::kFailedScoreRequests,
             Join({"{\"roomId\":", JsonQuote(item.roomId), ",\"body\":", JsonQuote(item.body),
                   ",\"key\":\"", item.key, "\",\"reason\":", JsonQuote(reason), "}"}),
             Join({"The backend refused a score report for good (", reason,
                   "); it was moved to the failed list: room ID \"", item.roomId, "\""}),
             kMaxFailed);
    // Removal follows the copy to the failed list, and the save comes at once instead of waiting
    // for the frame, so both changes reach the disk together.
    Remove(key);
    SaveQueueRemovals();
    return;
  }
}

bool ScoreQueue::Empty() {
  // Checks the room IDs as well, because items stored without keys leave the key list empty while
  // reports are still waiting.
  return Stored(keys::kUserScoreRequestIds).empty() && Stored(keys::kRoomIds).empty();
}

size_t ScoreQueue::Count() {
  // Counts keys, which equals the number of items once Read or Append has aligned the lists.
  return KeyList(Stored(keys::kUserScoreRequestIds)).size();
}

std::string ScoreQueue::FailedText() {
  return Stored(keys::kFailedScoreRequests);
}

// ---- Coin journal ----

void CoinJournal::Append(std::string_view entry, std::string key) {
  // The entry is stored as given, so it must be one flat object ending in "}". A caller's key must
  // have the form UsableKey accepts, or the next Read replaces it and the link to that key is
  // lost.
  LocalStore* store = LocalStore::Current();
  if (!store) {
    log::Error("No local store: a coin change could not be journaled.");
    return;
  }
  Read();
  store->SetString(keys::kUserKivocoinsHistory,
                   store->GetString(keys::kUserKivocoinsHistory) + std::string(entry));
  store->SetString(keys::kUserKivocoinsHistoryIds,
                   store->GetString(keys::kUserKivocoinsHistoryIds) +
                       (key.empty() ? NewIdempotencyKey() : key) + ",");
  store->Save();
  removalsPending = false;
}

std::vector<std::string> CoinJournal::DecomposeString(std::string_view inputString) {
  std::vector<std::string> out;
  for (JournalPiece& p : CutJournal(inputString)) out.push_back(std::move(p.entry));
  return out;
}

// Matches keys to entries by position and rewrites only the key list; the journal text keeps its
// bytes. With 3 entries and 1 usable key, the last two entries get new keys. With 1 entry and 3
// keys, the last two keys are dropped.
std::vector<CoinJournal::Item> CoinJournal::Read() {
  std::vector<Item> items;
  LocalStore* store = LocalStore::Current();
  if (!store) return items;
  const std::string text = store->GetString(keys::kUserKivocoinsHistory);
  std::vector<std::string> keyList = KeyList(store->GetString(keys::kUserKivocoinsHistoryIds));
  std::vector<JournalPiece> pieces = CutJournal(text);
  bool changed = keyList.size() != pieces.size();
  for (size_t i = 0; i < pieces.size(); ++i) {
    const bool usable = i < keyList.size() && UsableKey(keyList[i]);
    items.push_back({pieces[i].entry, usable ? keyList[i] : NewIdempotencyKey()});
    changed = changed || !usable;  // a new key is saved before the entry is sent
  }
  if (!changed) return items;
  if (keyList.size() > pieces.size())
    log::Warning("The coin journal had more keys than entries; the extra keys were dropped.");
  if (items.empty()) {
    store->DeleteKey(keys::kUserKivocoinsHistoryIds);
  } else {
    std::vector<std::string> outKeys;
    for (const Item& it : items) outKeys.push_back(it.key);
    store->SetString(keys::kUserKivocoinsHistoryIds, JoinTerminated(outKeys, ','));
  }
  store->Save();
  removalsPending = false;
  return items;
}

// CutJournal numbers the entries here exactly as it does in Read, skipping blank stretches, so the
// key's index also finds its entry. Erasing from begin to end takes the closing brace too:
// removing the first of {"a":1}{"b":2} leaves {"b":2}.
void CoinJournal::Remove(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  if (!store || key.empty()) return;
  std::string keyText = store->GetString(keys::kUserKivocoinsHistoryIds);
  std::vector<TextPiece> keyPieces = SplitPieces(keyText, ',');
  const size_t index = KeyIndex(keyText, keyPieces, key);
  if (index == keyPieces.size()) return;
  std::string text = store->GetString(keys::kUserKivocoinsHistory);
  std::vector<JournalPiece> pieces = CutJournal(text);
  if (index < pieces.size())
    text.erase(pieces[index].begin, pieces[index].end - pieces[index].begin);
  EraseNth(keyText, keyPieces, index);
  if (keyText.empty() || Blank(text)) {
    store->DeleteKey(keys::kUserKivocoinsHistory);
    store->DeleteKey(keys::kUserKivocoinsHistoryIds);
  } else {
    store->SetString(keys::kUserKivocoinsHistory, text);
    store->SetString(keys::kUserKivocoinsHistoryIds, keyText);
  }
  removalsPending = true;
}

// Same order as the score queue's Fail: copy to the failed list, remove, then one save for both.
void CoinJournal::Fail(std::string_view key, std::string_view reason) {
  for (const Item& item : Read()) {
    if (item.key != key) continue;
    SetAside(keys::kFailedKivocoinsHistory,
             Join({"{\"entry\":", JsonQuote(item.entry), ",\"key\":\"", item.key,
                   "\",\"reason\":", JsonQuote(reason), "}"}),
             Join({"The backend refused a coin journal entry for good (", reason,
                   "); it was moved to the failed list: ", item.entry}),
             kMaxFailed);
    Remove(key);
    SaveQueueRemovals();
    return;
  }
}

bool CoinJournal::Empty() {
  // Judged by the journal text and not by its keys, so entries that have no key yet still count as
  // waiting.
  return Blank(Stored(keys::kUserKivocoinsHistory));
}

size_t CoinJournal::Count() {
  return CutJournal(Stored(keys::kUserKivocoinsHistory)).size();
}

std::string CoinJournal::FailedText() {
  return Stored(keys::kFailedKivocoinsHistory);
}

}  // namespace kivo
