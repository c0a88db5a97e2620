#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/image/image_codec.h"
#include "engine/image/sprite_cache.h"
#include "engine/render/camera.h"
#include "engine/render/canvas_viewport.h"
#include "engine/render/offscreen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {
namespace {
namespace fs = std::filesystem;

// Hands the renderer whatever items a test gives it.
class Painter : public Component, public Drawable {
  KIVO_COMPONENT(Painter)
 public:
  std::vector<DrawItem> items;
  std::vector<DrawItem> after;
  int key = 0;
  void Draw(DrawList& list) override {
    for (auto& i : items) list.Add(i);
  }
  void DrawAfterChildren(DrawList& list) override {
    for (auto& i : after) list.Add(i);
  }
  int SortingKey() const override { return key; }
};

struct Rgb {
  int r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

Rgb At(const ImageData& image, int x, int y) {
  const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

DrawItem Solid(Rect r, Color c) {
  DrawItem i;
  i.kind = DrawItem::Kind::Solid;
  i.quad[0] = {r.x, r.y};
  i.quad[1] = {r.x + r.width, r.y};
  i.quad[2] = {r.x + r.width, r.y + r.height};
  i.quad[3] = {r.x, r.y + r.height};
  i.color = c;
  return i;
}

DrawItem Picture(std::shared_ptr<const ImageData> image, Rect r, Color c = {}) {
  DrawItem i = Solid(r, c);
  i.kind = DrawItem::Kind::Image;
  i.image = std::move(image);
  return i;
}

DrawItem Clip(DrawItem::Kind kind, Rect r = {}) {
  DrawItem i;
  i.kind = kind;
  i.rect = r;
  return i;
}

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
const Rgb kBars{0x10, 0x20, 0x30};  // the style background of the test assets
const Rgb kGrey{128, 128, 128};

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("kivo_render_" + std::to_string(::getpid()));
    fs::create_directories(dir / "ui");
    fs::create_directories(dir / "sprites");
    std::ofstream(dir / "ui/style.json") << R"({"palette": {"background": "#102030"}})";
    // 16 x 8 pixels, 2 x 1 units: left half red, right half green. Big enough that the
    // software rasteriser's half-texel offset on rotated quads stays inside each half.
    ImageData halves = SolidImage(16, 8, 255, 0, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 8; x < 16; ++x) {
        uint8_t* px = &halves.rgba[(y * 16 + x) * 4];
        px[0] = 0;
        px[1] = 255;
      }
    ASSERT_TRUE(SavePng(halves, (dir / "sprites/halves.png").string()));
    std::ofstream(dir / "sprites/halves.json") << R"({"pixelsPerUnit": 8})";
    ClearSpriteCache();
    world = std::make_unique<World>(dir.string());
  }
  void TearDown() override {
    world.reset();
    ClearSpriteCache();
    fs::remove_all(dir);
  }
  Painter* AddPainter(const std::string& name, Object* parent = nullptr) {
    return world->CreateObject(name, parent)->AddComponent<Painter>();
  }
  ImageData Render(int w, int h) {
    auto image = RenderToImage(*world, w, h);
    EXPECT_TRUE(image);
    return image ? *image : ImageData{};
  }
  fs::path dir;
  std::unique_ptr<World> world;
};

// 144 x 256 pixels: one pixel per 10 canvas units, no bars.
TEST_F(RenderTest, TintAndAlphaBlendOverWhatIsBelow) {
  auto white = std::make_shared<const ImageData>(SolidImage(4, 4, 255, 255, 255));
  Painter* p = AddPainter("P");
  p->items = {Solid({0, 0, 1440, 2560}, kRed), Picture(white, {0, 0, 720, 2560}, kBlue),
              Picture(white, {720, 0, 720, 1280}, {0, 0, 1, 0.5f}),
              Picture(white, {0, 1280, 720, 1280}, {0, 0, 1, 0})};
  ImageData out = Render(144, 256);
  EXPECT_EQ(At(out, 30, 200), (Rgb{0, 0, 255}));  // tinted white
  Rgb half = At(out, 100, 200);
  EXPECT_NEAR(half.r, 127, 2);
  EXPECT_EQ(half.g, 0);
  EXPECT_NEAR(half.b, 128, 2);
  EXPECT_EQ(At(out, 100, 50), (Rgb{255, 0, 0}));  // untouched red
}

TEST_F(RenderTest, NineSliceCornersKeepTheirSizeWhateverTheRect) {
  // 6 x 6: 2-pixel corners red, edges green, centre blue.
  auto tile = std::make_shared<ImageData>(SolidImage(6, 6, 0, 0, 255));
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) {
      bool edgeX = x < 2 || x >= 4, edgeY = y < 2 || y >= 4;
      uint8_t* px = &tile->rgba[(y * 6 + x) * 4];
      if (edgeX && edgeY)
        px[0] = 255, px[2] = 0;
      else if (edgeX || edgeY)
        px[1] = 255, px[2] = 0;
    }
  for (float width : {400.f, 1200.f}) {
    SCOPED_TRACE(width);
    world = std::make_unique<World>(dir.string());
    DrawItem nine;
    nine.kind = DrawItem::Kind::NineSlice;
    nine.rect = {0, 0, width, 1000};
    nine.image = tile;
    nine.border = {2, 2, 2, 2};
    nine.borderScale = 50;  // 100 units, 10 pixels at 144 x 256
    AddPainter("P")->items = {nine};
    ImageData out = Render(144, 256);
    int right = static_cast<int>(width / 10);
    // Bottom-left corner: pixels 0..9 from the left and from the rect's bottom (row 255).
    EXPECT_EQ(At(out, 9, 250), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(out, 11, 250), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(out, right - 10, 250), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(out, right - 11, 250), (Rgb{0, 255, 0}));
    EXPECT_EQ(At(out, 9, 157), (Rgb{255, 0, 0}));  // top-left corner, rect top at row 156
    EXPECT_EQ(At(out, right / 2, 200), (Rgb{0, 0, 255}));
    EXPECT_EQ(At(out, right + 2, 200), kBars);
  }
}

TEST_F(RenderTest, NestedClipsIntersectAndEndWithTheirSubtree) {
  Painter* outer = AddPainter("Outer");
  outer->items = {Clip(DrawItem::Kind::ClipPush, {0, 0, 720, 2560})};
  outer->after = {Clip(DrawItem::Kind::ClipPop)};
  Painter* inner = AddPainter("Inner", &outer->object());
  inner->items = {Clip(DrawItem::Kind::ClipPush, {360, 0, 1080, 1280}),
                  Solid({0, 0, 1440, 2560}, kRed)};
  inner->after = {Clip(DrawItem::Kind::ClipPop)};
  AddPainter("After")->items = {Solid({0, 2400, 1440, 160}, kBlue)};
  ImageData out = Render(144, 256);
  EXPECT_EQ(At(out, 50, 200), (Rgb{255, 0, 0}));  // inside both
  EXPECT_EQ(At(out, 30, 200), kBars);             // left of the inner clip
  EXPECT_EQ(At(out, 100, 200), kBars);            // right of the outer clip
  EXPECT_EQ(At(out, 50, 100), kBars);             // above the inner clip
  EXPECT_EQ(At(out, 130, 5), (Rgb{0, 0, 255}));   // a later sibling is not clipped
}

TEST_F(RenderTest, CanvasSubtreesDrawInTheOrderOfTheirOutermostKey) {
  Painter* top = AddPainter("Top");
  top->key = 5;
  AddPainter("Child", &top->object())->items = {Solid({0, 0, 1440, 2560}, kRed)};
  Painter* below = AddPainter("Below");
  below->items = {Solid({0, 0, 1440, 2560}, kBlue)};
  Painter* hidden = AddPainter("Hidden");
  hidden->items = {Solid({0, 0, 1440, 2560}, {0, 1, 0, 1})};
  hidden->object().SetActive(false);
  ImageData out = Render(144, 256);
  EXPECT_EQ(At(out, 70, 128), (Rgb{255, 0, 0}));
}

// A wider window shows the canvas between bars; a taller one gets a taller canvas (here the
// painter's 2560 units end below the top, where the backdrop shows).
TEST_F(RenderTest, CanvasFitsUniformlyWithBarsInTheStyleBackground) {
  AddPainter("P")->items = {Solid({0, 0, 1440, 2560}, kRed), Solid({0, 0, 144, 256}, kBlue)};
  struct Case {
    int w, h;
    int canvasLeft, canvasTop, canvasRight, canvasBottom;  // pixels, exclusive right/bottom
  };
  for (const Case& c : {Case{144, 256, 0, 0, 144, 256}, Case{244, 256, 50, 0, 194, 256},
                        Case{144, 456, 0, 200, 144, 456}, Case{72, 128, 0, 0, 72, 128}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    ImageData out = Render(c.w, c.h);
    ASSERT_EQ(out.width, c.w);
    ASSERT_EQ(out.height, c.h);
    if (c.canvasLeft > 0) {
      EXPECT_EQ(At(out, c.canvasLeft - 1, c.h / 2), kBars);
    }
    if (c.canvasTop > 0) {
      EXPECT_EQ(At(out, c.w / 2, c.canvasTop - 1), kBars);
    }
    EXPECT_EQ(At(out, c.canvasLeft, c.canvasTop), (Rgb{255, 0, 0}));
    EXPECT_EQ(At(out, c.canvasRight - 1, c.canvasBottom - 1 - (c.canvasBottom - c.canvasTop) / 5),
              (Rgb{255, 0, 0}));
    // The bottom-left tenth of the canvas is blue: the origin is bottom-left, y up.
    EXPECT_EQ(At(out, c.canvasLeft, c.canvasBottom - 1), (Rgb{0, 0, 255}));
  }
  for (auto [w, h] : {std::pair{244, 256}, std::pair{144, 456}}) {
    CanvasViewport v = CanvasViewport::Fit(w, h);
    Vec2 back = v.ToCanvas(v.ToPixels({300, 700}));
    EXPECT_NEAR(back.x, 300, 1e-3);
    EXPECT_NEAR(back.y, 700, 1e-3);
  }
  EXPECT_EQ(CanvasViewport::Fit(244, 256).canvasHeight, 2560);
  EXPECT_EQ(CanvasViewport::Fit(144, 456).canvasHeight, 4560);
  SetCanvasHeight(kReferenceCanvasHeight);  // as the other tests expect
}

TEST_F(RenderTest, WorldSpritesSortByOrderFlipRotateAndFollowTheCamera) {
  Object* camObject = world->CreateObject("Camera");
  Camera* cam = camObject->AddComponent<Camera>();
  cam->orthographicSize = 128;  // one world unit per pixel at 144 x 256
  cam->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
  auto halves = LoadSpriteFrom(dir.string(), "sprites/halves.png");
  ASSERT_TRUE(halves);

  auto* front = world->CreateObject("Front")->AddComponent<SpriteRenderer>();
  front->sprite = SpriteRef(halves);
  front->sortingOrder = 1;
  front->object().SetLocalScale({20, 20});  // 40 x 20 units
  auto* back = world->CreateObject("Back")->AddComponent<SpriteRenderer>();
  back->sprite = SpriteRef(halves);
  back->color = kBlue;
  back->object().SetLocalScale({60, 60});

  // Samples stay away from the middle of the 2-pixel picture, where filtering blends.
  ImageData out = Render(144, 256);
  // Centred on pixel (72, 128): the front sprite covers x 52..91, y 118..137, above the back one.
  EXPECT_EQ(At(out, 55, 128), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(out, 88, 128), (Rgb{0, 255, 0}));
  // The back sprite (x 12..131, y 98..157) tinted blue: red and green both become black.
  EXPECT_EQ(At(out, 20, 150), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(out, 125, 150), (Rgb{0, 0, 0}));
  EXPECT_EQ(At(out, 5, 128), kGrey);  // camera background

  back->SetEnabled(false);
  front->flipX = true;
  camObject->SetLocalPosition({10, 0});  // the world moves 10 pixels left
  out = Render(144, 256);
  EXPECT_EQ(At(out, 45, 128), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(out, 78, 128), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(out, 85, 128), kGrey);

  // Turned a quarter counter-clockwise, it stands 20 wide (x 52..71) and 40 tall
  // (y 108..147), its flipped green end at the bottom.
  front->object().SetLocalRotation(90);
  out = Render(144, 256);
  EXPECT_EQ(At(out, 62, 111), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(out, 62, 145), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(out, 47, 128), kGrey);
  EXPECT_EQ(At(out, 62, 104), kGrey);
}

// On a phone taller than 9:16 the camera stays in the middle of the screen, at the same
// scale, showing more above and below it (not all of it above).
TEST_F(RenderTest, TheWorldCameraSitsInTheMiddleOfATallerCanvas) {
  Camera* cam = world->CreateObject("Camera")->AddComponent<Camera>();
  cam->orthographicSize = 128;
  cam->backgroundColor = {0.5f, 0.5f, 0.5f, 1};
  cam->object().SetPosition({5, 7});
  auto halves = LoadSpriteFrom(dir.string(), "sprites/halves.png");
  ASSERT_TRUE(halves);
  auto* sprite = world->CreateObject("Sprite")->AddComponent<SpriteRenderer>();
  sprite->sprite = SpriteRef(halves);
  sprite->object().SetPosition({5, 7});
  sprite->object().SetLocalScale({20, 20});
  ImageData out = Render(144, 456);  // a canvas 4560 high
  EXPECT_EQ(At(out, 55, 228), (Rgb{255, 0, 0}));
  EXPECT_EQ(At(out, 88, 228), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(out, 55, 330), kGrey);
  // Touches meet the world where it is drawn.
  const Vec2 middle = cam->WorldToCanvas({5, 7});
  EXPECT_NEAR(middle.x, 720, 1e-3);
  EXPECT_NEAR(middle.y, 2280, 1e-3);
  const Vec2 back = cam->CanvasToWorld({720, 2280});
  EXPECT_NEAR(back.x, 5, 1e-4);
  EXPECT_NEAR(back.y, 7, 1e-4);
  SetCanvasHeight(kReferenceCanvasHeight);  // as the other tests expect
}

TEST_F(RenderTest, TexturesFollowVersionsAndGoWithTheirPictures) {
  auto image = std::make_shared<ImageData>(SolidImage(2, 2, 255, 0, 0));
  Painter* p = AddPainter("P");
  p->items = {Picture(image, {0, 0, 1440, 2560})};
  OffscreenRenderer target(144, 256);
  ASSERT_TRUE(target.ok());
  EXPECT_EQ(At(*target.Render(*world), 10, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(target.renderer()->stats().uploads, 1);
  target.Render(*world);
  EXPECT_EQ(target.renderer()->stats().uploads, 0);

  image->rgba = SolidImage(2, 2, 0, 255, 0).rgba;
  ++image->version;
  EXPECT_EQ(At(*target.Render(*world), 10, 10), (Rgb{0, 255, 0}));
  EXPECT_EQ(target.renderer()->stats().uploads, 1);

  p->items.clear();
  image.reset();
  target.Render(*world);
  EXPECT_EQ(target.renderer()->textureCount(), 0u);
}

TEST_F(RenderTest, WritesPngAndRefusesUnusableSizes) {
  AddPainter("P")->items = {Solid({0, 0, 1440, 2560}, kRed)};
  fs::path file = dir / "shot.png";
  ASSERT_TRUE(RenderToPng(*world, 90, 160, file.string()));
  auto back = LoadImageFile(file.string());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 90);
  EXPECT_EQ(At(*back, 45, 80), (Rgb{255, 0, 0}));

  LogCapture capture;
  EXPECT_FALSE(RenderToImage(*world, 0, 100));
  EXPECT_FALSE(RenderToPng(*world, 90, 160, (dir / "no/such/folder/shot.png").string()));
}

TEST_F(RenderTest, LayoutSpritesLoadAtLoadTimeAndMissingOnesNameTheFile) {
  std::string error;
  auto tree = world->layouts().BuildFromText(
      R"({"name": "Hero", "components": [{"type": "SpriteRenderer",
          "sprite": {"path": "sprites/halves.png", "border": [1, 0, 0, 0]}}]})",
      "hero.json", error);
  ASSERT_TRUE(tree) << error;
  auto* sr = tree->roots.front()->GetComponent<SpriteRenderer>();
  ASSERT_TRUE(sr->sprite);
  EXPECT_EQ(sr->sprite.path, "sprites/halves.png");
  EXPECT_EQ(sr->sprite->border.left, 1);
  EXPECT_EQ(sr->sprite->pixelsPerUnit, 8);

  struct Case {
    const char* sprite;
    const char* expected;
  };
  LogCapture capture;
  for (const Case& c :
       {Case{R"("sprites/gone.png")", "sprites/gone.png"},
        Case{R"({"path": "sprites/lost.png"})", "sprites/lost.png"},
        Case{R"({"path": "sprites/halves.png", "border": [1, 2]})", "border"},
        Case{R"({"path": "sprites/halves.png", "slice": 1})", "slice"}, Case{"12", "sprite"}}) {
    SCOPED_TRACE(c.sprite);
    std::string text =
        std::string(R"({"name": "Hero", "components": [{"type": "SpriteRenderer", "sprite": )") +
        c.sprite + "}]}";
    EXPECT_FALSE(world->layouts().BuildFromText(text, "hero.json", error));
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("hero.json"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace kivo
