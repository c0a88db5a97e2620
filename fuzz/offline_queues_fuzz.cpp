// The offline queues' reading and cutting: whatever texts a store holds under the score
// queue's and the coin journal's keys (written by older versions, cut short by a kill), reading
// pairs them without a crash, never yields an item the stored lists could not keep apart, and
// reads the same items again once it has saved what it mended.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/store/local_store.h"

namespace {

kivo::LocalStore& Store() {
  static kivo::LocalStore* store = [] {
    auto dir = std::filesystem::temp_directory_path() / "kivo-fuzz-offline-queues";
    std::filesystem::create_directories(dir);
    auto* s = new kivo::LocalStore(dir.string());
    kivo::LocalStore::Install(s);
    kivo::log::SetConsoleEnabled(false);
    return s;
  }();
  return *store;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace keys = kivo::keys;
  // Five texts, separated by 0xFF bytes.
  std::vector<std::string> parts(5);
  size_t part = 0;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0xFF) {
      if (++part == parts.size()) break;
      continue;
    }
    parts[part].push_back(static_cast<char>(data[i]));
  }
  kivo::LocalStore& store = Store();
  store.SetString(keys::kRoomIds, parts[0]);
  store.SetString(keys::kUserScoreRequests, parts[1]);
  store.SetString(keys::kUserScoreRequestIds, parts[2]);
  store.SetString(keys::kUserKivocoinsHistory, parts[3]);
  store.SetString(keys::kUserKivocoinsHistoryIds, parts[4]);

  const auto reports = kivo::ScoreQueue::Read();
  for (const auto& r : reports) {
    if (r.roomId.empty() || r.roomId.find(',') != std::string::npos || r.key.size() != 32)
      std::abort();
  }
  const auto again = kivo::ScoreQueue::Read();
  if (again.size() != reports.size()) std::abort();
  for (size_t i = 0; i < again.size(); ++i)
    if (again[i].roomId != reports[i].roomId || again[i].body != reports[i].body ||
        again[i].key != reports[i].key)
      std::abort();

  const auto entries = kivo::CoinJournal::Read();
  for (const auto& e : entries)
    if (e.key.size() != 32) std::abort();
  if (kivo::CoinJournal::Read().size() != entries.size()) std::abort();
  if (!reports.empty()) kivo::ScoreQueue::Remove(reports.front().key);
  if (!entries.empty()) kivo::CoinJournal::Remove(entries.front().key);
  kivo::SaveQueueRemovals();
  return 0;
}
