#include "engine/ui/scratch_cover.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/render/offscreen.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {
namespace {

constexpr int kW = 200, kH = 100;  // cover pixels
constexpr Vec2 kAt{520, 1200};     // the cover's lower-left corner, 2 canvas units a pixel

// A striped grey cover whose ten leftmost columns are already clear.
std::shared_ptr<const Sprite> CoverPicture(int w = kW, int h = kH, int clearColumns = 10) {
  auto img = std::make_shared<ImageData>();
  img->width = w;
  img->height = h;
  img->rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &img->rgba[(static_cast<size_t>(y) * w + x) * 4];
      uint8_t v = ((x / 8 + y / 8) % 2) ? 150 : 190;
      p[0] = p[1] = p[2] = v;
      p[3] = x < clearColumns ? 0 : 255;
    }
  return MakeSprite(img, "cover");
}

// The canvas point at the middle of a cover pixel (origin top-left).
Vec2 PixelPoint(int px, int py) {
  return {kAt.x + 2.0f * px + 1, kAt.y + 2.0f * (kH - 1 - py) + 1};
}

int Alpha(const ImageData& img, int x, int y) {
  return img.rgba[(static_cast<size_t>(y) * img.width + x) * 4 + 3];
}

// Pixels clear now that were not in the picture: what the cover must have counted.
int64_t BruteCleared(const ImageData& now, const ImageData& original) {
  int64_t n = 0;
  for (size_t i = 3; i < now.rgba.size(); i += 4) n += now.rgba[i] == 0 && original.rgba[i] > 0;
  return n;
}

class ScratchCoverTest : public UiTest {
 protected:
  ScratchCover* MakeCover(std::shared_ptr<const Sprite> picture = CoverPicture()) {
    Object* o = Rect(canvas, "Cover", {0, 0}, {0, 0}, kAt,
                     {2.0f * picture->Width(), 2.0f * picture->Height()}, {0, 0});
    auto* cover = o->AddComponent<ScratchCover>();
    cover->SetPicture(SpriteRef(picture));
    h.Step();
    return cover;
  }
};

TEST_F(ScratchCoverTest, ATouchClearsTheBrushAroundItsPixelOnce) {
  struct Case {
    BrushShape shape;
    int half;
    int px, py;
    int cleared;
  };
  const Case cases[] = {
      {BrushShape::Disc, 5, 100, 50, 81},  // the whole-pixel points within distance 5
      {BrushShape::Square, 5, 100, 50, 121}, {BrushShape::Disc, 0, 100, 50, 1},
      {BrushShape::Square, 5, 199, 99, 36},  // a corner keeps what lies inside the picture
      {BrushShape::Square, 5, 12, 50, 88},   // the clear columns are not counted again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "half " << c.half << " at " << c.px << "," << c.py);
    ScratchCover* cover = MakeCover();
    cover->brushShape = c.shape;
    cover->brushHalfSize = c.half;
    int px = 0, py = 0;
    ASSERT_TRUE(cover->PixelAt(PixelPoint(c.px, c.py), px, py));
    EXPECT_EQ(px, c.px);
    EXPECT_EQ(py, c.py);
    EXPECT_EQ(cover->ScratchAt(PixelPoint(c.px, c.py)), c.cleared);
    float progress = cover->Progress();
    EXPECT_FLOAT_EQ(progress, c.cleared * 100.0f / (kW * kH));
    cover->EndStroke();
    EXPECT_EQ(cover->ScratchAt(PixelPoint(c.px, c.py)), 0);
    EXPECT_FLOAT_EQ(cover->Progress(), progress);
    const ImageData& img = *cover->pixels();
    for (int y = 0; y < kH; ++y)
      for (int x = 10; x < kW; ++x) {
        int dx = x - c.px, dy = y - c.py;
        bool inside = std::abs(dx) <= c.half && std::abs(dy) <= c.half &&
                      (c.shape == BrushShape::Square || dx * dx + dy * dy <= c.half * c.half);
        ASSERT_EQ(Alpha(img, x, y) == 0, inside) << x << "," << y;
      }
    world().Destroy(&cover->object());
    h.Step();
  }
}

TEST_F(ScratchCoverTest, StrokesClearTheirWholePathAndCountWhatAFullScanCounts) {
  auto picture = CoverPicture();
  ScratchCover* cover = MakeCover(picture);
  cover->brushHalfSize = 4;
  // A fast stroke: two pointer events 160 pixels apart leave no gap between them.
  cover->ScratchAt(PixelPoint(20, 50));
  int64_t visitedBefore = cover->pixelsVisited();
  cover->ScratchAt(PixelPoint(180, 50));
  for (int x = 20; x <= 180; ++x) ASSERT_EQ(Alpha(*cover->pixels(), x, 50), 0) << x;
  for (int x = 17; x <= 183; ++x) ASSERT_EQ(Alpha(*cover->pixels(), x, 52), 0) << x;
  // Forty touches of 9 x 9 pixels, not a scan of the 20,000 of the picture.
  EXPECT_LE(cover->pixelsVisited() - visitedBefore, 40 * 81);
  cover->EndStroke();

  // A zigzag in and out of the picture and over its clear columns.
  const Vec2 path[] = {PixelPoint(5, 5),     PixelPoint(60, 95),         PixelPoint(120, 3),
                       {kAt.x - 300, kAt.y}, PixelPoint(150, 98),        PixelPoint(199, 0),
                       PixelPoint(100, 60),  {kAt.x + 1000, kAt.y + 80}, PixelPoint(60, 40)};
  for (const Vec2& p : path) {
    cover->ScratchAt(p);
    ASSERT_EQ(cover->clearedPixels(), BruteCleared(*cover->pixels(), *picture->image));
    ASSERT_FLOAT_EQ(cover->Progress(), cover->clearedPixels() * 100.0f / (kW * kH));
  }
  EXPECT_GT(cover->Progress(), 20.0f);
}

TEST_F(ScratchCoverTest, TheThresholdEventFiresOnceAtHalfAndNotAt4999) {
  ScratchCover* cover = MakeCover(CoverPicture(100, 100, 0));
  cover->brushHalfSize = 0;
  std::vector<float> fired;
  cover->onThresholdReached.AddListener([&](float share) { fired.push_back(share); });
  auto clear = [&](int count) {
    for (int i = 0; i < count; ++i) cover->ClearAround(i % 100, i / 100);
  };
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    clear(4999);
    EXPECT_FLOAT_EQ(cover->Progress(), 49.99f);
    EXPECT_FALSE(cover->thresholdReached());
    EXPECT_EQ(fired.size(), static_cast<size_t>(round - 1));
    cover->ClearAround(99, 49);  // the 5000th
    EXPECT_TRUE(cover->thresholdReached());
    ASSERT_EQ(fired.size(), static_cast<size_t>(round));
    EXPECT_FLOAT_EQ(fired.back(), 50.0f);
    clear(9000);
    EXPECT_EQ(fired.size(), static_cast<size_t>(round));
    // A new card: the picture comes back whole and the event may fire again.
    cover->ResetCover();
    EXPECT_EQ(cover->clearedPixels(), 0);
    EXPECT_FALSE(cover->thresholdReached());
  }
}

TEST_F(ScratchCoverTest, OnlyTheTouchedRectangleGoesToTheRendererAgain) {
  ScratchCover* cover = MakeCover();
  cover->brushHalfSize = 5;
  OffscreenRenderer target(450, 800);
  ASSERT_TRUE(target.ok());
  auto uploaded = [&] {
    target.Draw(world());
    return target.renderer()->stats().uploadedPixels;
  };
  EXPECT_EQ(uploaded(), kW * kH);  // the first frame sends the whole picture
  EXPECT_EQ(uploaded(), 0);

  cover->ScratchAt(PixelPoint(100, 50));
  EXPECT_EQ(uploaded(), 11 * 11);
  cover->EndStroke();

  // Strokes of one frame go as the one rectangle around them.
  cover->ScratchAt(PixelPoint(30, 20));
  cover->ScratchAt(PixelPoint(60, 30));
  cover->EndStroke();
  cover->ScratchAt(PixelPoint(195, 97));  // clipped at the picture's corner
  EXPECT_EQ(uploaded(), (200 - 25) * (100 - 15));
  EXPECT_EQ(uploaded(), 0);

  // What the partial updates built is what a whole upload shows.
  cover->ScratchAt(PixelPoint(150, 10));
  auto partial = target.Render(world());
  OffscreenRenderer fresh(450, 800);
  auto whole = fresh.Render(world());
  ASSERT_TRUE(partial && whole);
  EXPECT_EQ(fresh.renderer()->stats().uploadedPixels, kW * kH);
  EXPECT_TRUE(partial->rgba == whole->rgba);

  // Restored whole: the whole picture goes again.
  cover->ResetCover();
  EXPECT_EQ(uploaded(), kW * kH);
}

TEST_F(ScratchCoverTest, TouchesScratchWhileTheCoverIsInteractable) {
  ScratchCover* cover = MakeCover();
  int strokes = 0;
  cover->onStrokeStart.AddListener([&] { ++strokes; });
  Press(PixelPoint(50, 50));
  MoveTo(PixelPoint(100, 52));
  MoveTo(PixelPoint(150, 50));
  Release(PixelPoint(150, 50));
  EXPECT_EQ(strokes, 1);
  for (int x = 50; x <= 150; ++x) ASSERT_EQ(Alpha(*cover->pixels(), x, 50), 0) << x;
  int64_t cleared = cover->clearedPixels();

  // A handler may refuse the stroke (another card is being scratched).
  Ref<ScratchCover> self(cover);
  int id = cover->onStrokeStart.AddListener([self] { self->interactable = false; });
  Press(PixelPoint(100, 20));
  MoveTo(PixelPoint(160, 20));
  Release(PixelPoint(160, 20));
  EXPECT_EQ(cover->clearedPixels(), cleared);
  cover->onStrokeStart.RemoveListener(id);
  Press(PixelPoint(100, 20));
  Release(PixelPoint(100, 20));
  EXPECT_EQ(cover->clearedPixels(), cleared);
  EXPECT_EQ(strokes, 2);
}

TEST_F(ScratchCoverTest, LayoutsSetTheBrushAndRefuseUnusableValues) {
  std::string error;
  Object* root = h.LoadLayout(R"({"name": "Card", "components": [{"type": "Canvas"}],
    "children": [{"name": "Cover", "components": [{"type": "RectTransform"},
      {"type": "ScratchCover", "picture": "sprites/main_scratch.png", "brushHalfSize": 8,
       "brushShape": "Square", "revealThreshold": 50}]}]})",
                              &error);
  ASSERT_TRUE(root) << error;
  auto* cover = root->Find("Cover")->GetComponent<ScratchCover>();
  EXPECT_EQ(cover->brushShape, BrushShape::Square);
  ASSERT_TRUE(cover->pixels());
  EXPECT_EQ(cover->totalPixels(),
            static_cast<int64_t>(cover->picture->Width()) * cover->picture->Height());

  for (const char* bad :
       {R"("revealThreshold": 0)", R"("revealThreshold": 120)", R"("brushHalfSize": -1)"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(
        h.LoadLayout(
            std::string(R"({"name": "C", "components": [{"type": "ScratchCover", )") + bad + "}]}",
            &error),
        nullptr);
  }
}

TEST_F(ScratchCoverTest, RendersAHalfScratchedCardAt450x800) {
  // A card of 1200 x 600 units, the prize in its middle under the cover.
  Object* card = Rect(canvas, "Card", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1200, 600});
  card->AddComponent<Image>()->color = StyleColor(kivo::Color{1, 1, 1, 1});
  Object* prize = Rect(card, "Prize", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 400});
  auto* image = prize->AddComponent<Image>();
  image->sprite = SpriteRef::Load("sprites/coin.png");
  image->preserveAspect = true;
  Object* o = Rect(card, "Cover", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* cover = o->AddComponent<ScratchCover>();
  cover->SetPicture(SpriteRef(CoverPicture(kW, kH, 0)));
  cover->brushHalfSize = 9;
  cover->ClearAlong(30, 20, 120, 80);
  cover->ClearAlong(60, 15, 170, 70);
  cover->ClearAlong(80, 85, 150, 30);
  OffscreenRenderer target(450, 800);
  auto shot = target.Render(world());
  ASSERT_TRUE(shot);
  const char* bin = std::getenv("KIVO_BIN_DIR");
  auto dir = bin ? std::filesystem::path(bin) / "shots" : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(SavePng(*shot, (dir / "scratch_cover.png").string()));
  // The coin shows through where a stroke crossed it, the cover's grey elsewhere.
  auto rgb = [&](int x, int y) {
    const uint8_t* p = &shot->rgba[(static_cast<size_t>(y) * shot->width + x) * 4];
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto middle = rgb(225, 430), covered = rgb(225, 400), corner = rgb(225 - 180, 400 - 85);
  EXPECT_GT(middle[0], middle[2] + 60);  // orange
  EXPECT_EQ(covered[0], covered[2]);     // grey over the coin
  EXPECT_EQ(corner[0], corner[2]);
  EXPECT_GT(cover->Progress(), 20.0f);
  EXPECT_LT(cover->Progress(), 60.0f);
}

}  // namespace
}  // namespace kivo::ui::test
