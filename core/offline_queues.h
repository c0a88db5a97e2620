#pragma once
// The two offline queues in the local store: the score queue (room ids under "roomIds", report
// bodies under "userScoreRequests") and the coin journal ("userKivocoinsHistory"). Their texts
// keep the bytes the backend and older versions of the app expect; each item also carries a
// random key, kept beside it under "userScoreRequestIds" / "userKivocoinsHistoryIds" (each key
// followed by ","), written in the same Save as the item. Every send carries the key, so the
// backend applies an item once however often it arrives.
//
// - Items are forgotten by their key (never by their text or position), as soon as their own
//   answer came; removals are saved at most once a frame (SaveRemovals), since every Save
//   rewrites the whole queue on disk.
// - A key is never made anew: an item stored before keys existed gets one, saved before it is
//   sent, and keeps it through retries and the failed list.
// - Items the backend refuses for good move to a failed list (bounded) instead of being retried
//   for ever.
//
//   ScoreQueue::Append(roomId, body);            // the quiz's report, queued for sending
//   for (auto& item : ScoreQueue::Read()) ...    // in order, each with its key
//   ScoreQueue::Remove(item.key);                // its answer arrived
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// 32 lowercase hexadecimal characters from the system's random source.
std::string NewIdempotencyKey();

// Where one piece of a separated text lies: [begin, end) without its separator, and the end of
// the separator (or of the text).
struct TextPiece {
  size_t begin = 0;
  size_t end = 0;
  size_t next = 0;
  std::string_view In(std::string_view text) const { return text.substr(begin, end - begin); }
};

// Splits TEXT at every SEPARATOR; a piece after the last separator is kept only when non-empty.
std::vector<TextPiece> SplitPieces(std::string_view text, char separator);
std::string_view TrimTrailingSpace(std::string_view text);

class ScoreQueue {
 public:
  struct Item {
    std::string roomId;
    std::string body;
    std::string key;
  };
  static constexpr size_t kMaxFailed = 100;

  // Queues one report; false (and an error line) for a room id holding "," or a body holding
  // ";", which the stored lists could not keep apart, and for an empty id or body.
  static bool Append(std::string_view roomId, std::string_view body);
  // The queue in order. Pairs an empty id or blank body would break (the product's readers drop
  // such pieces from one list only) are moved to the failed list, and items without a key get
  // one; both are saved before this returns.
  static std::vector<Item> Read();
  // Forgets the item with KEY (no-op when it is gone); saved by the next SaveRemovals.
  static void Remove(std::string_view key);
  // Moves the item with KEY to the failed list, with REASON in an error line.
  static void Fail(std::string_view key, std::string_view reason);
  static bool Empty();
  static size_t Count();
  // The failed list: a JSON array of {"roomId","body","key","reason"}.
  static std::string FailedText();
};

class CoinJournal {
 public:
  struct Item {
    std::string entry;
    std::string key;
  };
  static constexpr size_t kMaxFailed = 100;

  // Appends one entry (a flat JSON object) with KEY (a new one when empty), in one Save. A
  // participation names the key of the entry it leads to, so the backend absorbs that entry.
  static void Append(std::string_view entry, std::string key = {});
  // The product's cutting rule: split at every "}", drop empty and blank pieces, remove
  // trailing white space, append "}".
  static std::vector<std::string> DecomposeString(std::string_view inputString);
  // The entries in order with their keys; entries without a key get one, saved first.
  static std::vector<Item> Read();
  static void Remove(std::string_view key);
  static void Fail(std::string_view key, std::string_view reason);
  static bool Empty();
  static size_t Count();
  static std::string FailedText();
};

// Saves the store if a queue removal is waiting; the connection manager calls it once a frame.
void SaveQueueRemovals();
bool QueueRemovalsPending();

}  // namespace kivo
