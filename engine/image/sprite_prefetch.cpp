#include "engine/image/sprite_prefetch.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/layout.h"

namespace kivo {

void PrefetchSprites(const std::string& assetsDir, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  // Threads of its own, not the worker pool: the pool may be busy with a start's downloads,
  // and the main loop waits for these.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t count = std::min<size_t>({paths.size(), cores, 8});
  std::atomic<size_t> next{0};
  // Only files that are there: a setting that merely ends like a picture's name, or a missing
  // picture, is left to the build, which says so once.
  auto present = [&](const std::string& path) {
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(assetsDir) / path, ec) ||
           std::filesystem::is_regular_file(std::filesystem::path(assetsDir) / "generated" / path,
                                            ec);
  };
  auto work = [&] {
    for (size_t i = next++; i < paths.size(); i = next++)
      if (present(paths[i])) LoadSpriteFrom(assetsDir, paths[i], nullptr);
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
