/*
 * Walks the SVG files in the art folder and loads the PNG of the same stem from sprites/, so a
 * drawing without a built sprite fails with the loader's reason. A JSON file beside the drawing
 * marks it as one whose sprite must have borders.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/image/sprite_cache.h"

namespace kivo {
namespace {
namespace fs = std::filesystem;

// Every drawing in assets/art is built into a sprite the cache finds by its plain path.
TEST(Art, EveryDrawingBecomesASpriteWithItsBorders) {
  const fs::path art = fs::path(KIVO_ASSETS_DIR) / "art";
  int drawings = 0;
  for (const auto& entry : fs::directory_iterator(art)) {
    if (entry.path().extension() != ".svg") continue;
    ++drawings;
    std::string path = "sprites/" + entry.path().stem().string() + ".png";
    std::string error;
    auto sprite = LoadSpriteFrom(KIVO_ASSETS_DIR, path, &error);
    ASSERT_TRUE(sprite) << error;
    EXPECT_GT(sprite->Width(), 0) << path;
    if (fs::exists(art / (entry.path().stem().string() + ".json"))) {
      EXPECT_TRUE(sprite->border.Any()) << path;
      // Strictly less, so some of the picture remains between opposite borders.
      EXPECT_LT(sprite->border.left + sprite->border.right, sprite->Width()) << path;
      EXPECT_LT(sprite->border.top + sprite->border.bottom, sprite->Height()) << path;
    }
  }
  // An art folder without drawings would otherwise pass unchecked.
  EXPECT_GT(drawings, 0);
  auto panel = LoadSpriteFrom(KIVO_ASSETS_DIR, "sprites/panel.png");
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->border.left, 48);
}

}  // namespace
}  // namespace kivo
