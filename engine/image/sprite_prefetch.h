#pragma once
// A scene's own pictures decoded side by side before it builds: the build then finds each in
// the sprite cache instead of decoding them one after another on the main loop.
#include <string>
#include <vector>

namespace kivo {

// Loads the asset pictures PATHS (relative to ASSETSDIR) into the sprite cache on a few
// threads of their own and returns once all are in or failed (a failed one is left to the
// build, which reports it). Pictures already cached are skipped.
void PrefetchSprites(const std::string& assetsDir, const std::vector<std::string>& paths);

// Makes every scene build prefetch its pictures (the app does this once at start).
void PrefetchSceneSprites();

}  // namespace kivo
