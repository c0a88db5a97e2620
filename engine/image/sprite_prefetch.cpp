#include "engine/image/sprite_prefetch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <thread>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/layout.h"

namespace kivo {

void PrefetchSprites(const std::string& assetsDir, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // Only files that are there: a setting that merely ends like a picture's name, or a missing
  // picture, is left to the build, which says so once.
  std::vector<const std::string*> present;
  uintmax_t bytes = 0;
  for (const std::string& path : paths) {
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) continue;
    for (const auto& dir :
         {std::filesystem::path(assetsDir), std::filesystem::path(assetsDir) / "generated"}) {
      std::error_code ec;
      const uintmax_t size = std::filesystem::file_size(dir / path, ec);
      if (ec) continue;
      present.push_back(&path);
      bytes += size;
      break;
    }
  }
  // Threads of its own, not the worker pool: the pool may be busy with a start's downloads,
  // and the main loop waits for these. A few small files decode sooner on the calling thread
  // alone, and the first screen's must: a new thread waits while libcurl's libraries load.
  constexpr uintmax_t kOneThreadBytes = 64 * 1024;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t count = bytes < kOneThreadBytes ? 1 : std::min<size_t>({present.size(), cores, 8});
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < present.size(); i = next++)
      LoadSpriteFrom(assetsDir, *present[i], nullptr);
  };
  std::vector<std::thread> threads;
  for (size_t t = 1; t < count; ++t) threads.emplace_back(work);
  work();  // the main loop takes its share
  for (auto& t : threads) t.join();
}

void PrefetchSceneSprites() {
  LayoutCache::SetPicturePrefetch(PrefetchSprites);
}

}  // namespace kivo
