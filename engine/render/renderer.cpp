/*
 * Turns a world into one SDL frame in two phases: a walk over the object tree gathers draw items
 * into a world list and a canvas list, then each list is stably sorted by key and issued to SDL.
 * The viewport is fitted before the walk because layout depends on it, and the camera found by the
 * walk decides whether world items are drawn. Drawing shares a clip stack whose bottom entry is
 * the canvas area, and a texture cache keyed by picture address. That cache also remembers which
 * parts are opaque and holds scaled-down copies. Eviction runs last, once the frame's items have
 * let go of their pictures.
 */
#include "engine/render/renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/image/sprite_cache.h"
#include "engine/render/camera.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo {
namespace {

// Textures are kept in the format both SDL's software renderer and GPU drivers handle on
// their fast paths; pictures are converted once, at upload.
constexpr uint32_t kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// Clamping comes first so that the cast cannot wrap: 1.2 gives 255 and -0.1 gives 0. 0.5 becomes
// 127.5 and rounds to 128.
uint8_t ToByte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

SDL_Color ToSdl(const Color& c) {
  return {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)};
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. Callers round the edges and subtract,
// rather than rounding a size, so that neighbouring rects meet without a gap.
int Round(float v) {
  return static_cast<int>(std::lround(v));
}

// The comparison is exact, so the slightest tilt sends a quad to the triangle path of DrawOne. So
// does a quarter turn, because corners 0 and 1 then share x instead of y.
bool AxisAligned(const Vec2 (&q)[4]) {
  return q[0].y == q[1].y && q[2].y == q[3].y && q[0].x == q[3].x && q[1].x == q[2].x;
}

Affine LocalOf(const Object& o) {
  return LocalAffine(o.localPosition(), o.localRotation(), o.localScale());
}

// Marks the object being drawn for DrawingTransform while in scope.
class DrawingScope {
 public:
  // The previous value is saved rather than reset, because Walk recurses: when a child's scope
  // ends, its parent is the current object again.
  DrawingScope(const Object& o, const Affine& world) : saved_(detail::CurrentDrawing()) {
    detail::CurrentDrawing() = {&o, world};
  }
  ~DrawingScope() { detail::CurrentDrawing() = saved_; }
  DrawingScope(const DrawingScope&) = delete;
  DrawingScope& operator=(const DrawingScope&) = delete;

 private:
  detail::DrawingObject saved_;
};

}  // namespace

// The colour is read from disk once per directory and kept for the life of the process, the grey
// fallback included, so a style file edited later is not seen. The lock is held while reading, so
// two threads cannot load the same directory at once.
Color StyleBackground(const std::string& assetsDir) {
  static std::mutex m;
  static std::map<std::string, Color> known;
  std::lock_guard lock(m);
  if (auto it = known.find(assetsDir); it != known.end()) return it->second;
  Color c{0.5f, 0.5f, 0.5f, 1};
  std::ifstream in(assetsDir + "/ui/style.json");
  // With exceptions turned off, a missing or malformed file yields a discarded value, which the
  // next test turns into the grey.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_discarded() && j.is_object() && j.contains("palette") && j["palette"].is_object()) {
    const auto& p = j["palette"];
    if (auto it = p.find("background"); it != p.end() && it->is_string()) {
      if (!Color::Parse(it->get<std::string>(), c))
        log::Warning("render: bad style background colour");
    }
  }
  known.emplace(assetsDir, c);
  return c;
}

Renderer::Renderer(SDL_Renderer* sdl) : sdl_(sdl) {}

// The textures were made by sdl_, so this has to run while that renderer still exists. The entries
// hold plain pointers, hence the explicit destruction.
Renderer::~Renderer() {
  for (auto& [key, entry] : textures_) {
    DropSmaller(entry);
    if (entry.texture) SDL_DestroyTexture(entry.texture);
  }
}

void Renderer::Render(World& world) {
  stats_ = {};
  // Advanced before drawing because SmallerCopy stamps its copies with this number and
  // EvictDeadTextures measures their age against it.
  ++frame_;
  int w = 0, h = 0;
  // On failure the frame ends before the walk: nothing is drawn and the statistics stay at zero.
  if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0) {
    log::Error(std::string("render: no output size: ") + SDL_GetError());
    return;
  }
  viewport_ = CanvasViewport::Fit(w, h);
  // The screens are laid out on the canvas this target shows; a change lays them out again
  // before they are drawn.
  SetCanvasHeight(viewport_.canvasHeight);
  Collect(world);

  Color bars = letterbox_ ? *letterbox_ : StyleBackground(world.assetsDir());
  SDL_RenderSetClipRect(sdl_, nullptr);
  SDL_Color b = ToSdl(bars);
  SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(sdl_, b.r, b.g, b.b, 255);
  SDL_RenderClear(sdl_);
  DrawBackdrop();

  // Everything is confined to the canvas area: the bars stay clean.
  Rect area = viewport_.PixelRect();
  // Both edges are rounded and the size is their difference. With x 10.4 and width 20.3 the area
  // runs from 10 to 31, 21 pixels, where rounding the width alone would give 20.
  int ax = Round(area.x), ay = Round(area.y);
  // The stack restarts with this single entry. DrawItems does not pop below the depth it starts
  // at, so clips_.back() stays valid throughout drawing.
  clips_.assign(1, {ax, ay, Round(area.x + area.width) - ax, Round(area.y + area.height) - ay});
  ApplyClip();

  // Without an enabled camera the world items are still collected and counted, but not drawn.
  // Position and scale are copied here, after the walk, for ToPixels to use.
  if (camera_) {
    cameraPos_ = camera_->object().Position();
    cameraUnitsPerCanvas_ = camera_->UnitsPerCanvasUnit();
    SDL_Color bg = ToSdl(camera_->backgroundColor);
    SDL_SetRenderDrawColor(sdl_, bg.r, bg.g, bg.b, 255);
    const auto& c = clips_.back();
    SDL_Rect r{c.x, c.y, c.w, c.h};
    SDL_RenderFillRect(sdl_, &r);
    ++stats_.drawCalls;
    // Stability keeps walk order among equal keys: keys 0, 1, 0 are drawn first, third, second.
    // seq is not compared.
    std::stable_sort(world_.begin(), world_.end(),
                     [](const Pending& a, const Pending& b) { return a.key < b.key; });
    DrawItems(world_, true);
  }
  // Canvas items follow the whole world list, so they cover it whatever their keys are.
  std::stable_sort(canvas_.begin(), canvas_.end(),
                   [](const Pending& a, const Pending& b) { return a.key < b.key; });
  DrawItems(canvas_, false);

  SDL_RenderSetClipRect(sdl_, nullptr);
  // The items share ownership of their pictures. Releasing them before the eviction lets a picture
  // that only this frame kept alive lose its texture now instead of a frame later.
  world_.clear();
  canvas_.clear();
  camera_ = nullptr;
  EvictDeadTextures();
}

// Resets the per-frame state and walks each active root without a canvas group, so no sorting key
// carries over from one root to the next.
void Renderer::Collect(World& world) {
  world_.clear();
  canvas_.clear();
  seq_ = 0;
  camera_ = nullptr;
  for (Object* root : world.AllRoots())
    if (root && root->activeInHierarchy()) Walk(*root, std::nullopt, Affine{});
  stats_.worldItems = static_cast<int>(world_.size());
  stats_.canvasItems = static_cast<int>(canvas_.size());
}

// A small direct-mapped cache from a component's dynamic class to its roles. Two classes that fall
// into the same slot overwrite each other, which costs repeated casts but not a wrong answer,
// since the type is checked. The returned reference holds good only until the next call, which may
// refill the slot.
const Renderer::Roles& Renderer::RolesOf(Component& c) {
  const std::type_info& type = typeid(c);
  Roles& slot = roles_[(std::hash<const void*>()(&type) >> 4) % roles_.size()];
  if (slot.type == &type) return slot;
  // A class seen for the first time here, or one sharing the slot: asked again.
  slot = {};
  slot.type = &type;
  // Offsets are measured from the Component part of the object. They are the same for all
  // instances of one dynamic class, so a Drawable found 48 bytes further on here is 48 bytes
  // further on in the next instance, and Walk can skip the cast.
  char* base = reinterpret_cast<char*>(&c);
  if (auto* cam = CastComponent<Camera>(&c)) {
    slot.isCamera = true;
    slot.cameraOffset = reinterpret_cast<char*>(cam) - base;
  }
  if (auto* d = CastComponent<Drawable>(&c)) {
    slot.isDrawable = true;
    slot.drawableOffset = reinterpret_cast<char*>(d) - base;
  }
  return slot;
}

// Visits an object in the order own drawables, children, then the drawables again in reverse. The
// caller has already checked that the object is active. canvasGroup is passed by value: what Take
// sets here reaches the descendants but not the siblings.
void Renderer::Walk(Object& object, std::optional<int> canvasGroup, const Affine& parentWorld) {
  const auto& components = object.components();
  Affine world = parentWorld.Times(LocalOf(object));
  DrawingScope scope(object, world);
  // Asked once the scope is set, so the test runs with this object as the current one. A hidden
  // object also takes its descendants out of the frame, cameras included.
  if (HiddenSubtreeTest hidden = HiddenSubtree(); hidden && hidden(object)) return;
  bool anyDrawable = false;
  for (const auto& c : components) {
    if (!c->enabled()) continue;
    const Roles& roles = RolesOf(*c);
    char* base = reinterpret_cast<char*>(c.get());
    if (roles.isCamera) {
      auto* cam = reinterpret_cast<Camera*>(base + roles.cameraOffset);
      // The comparison is strict, so the first camera met wins a tie: of depths 0, 5, 5 the second
      // is used.
      if (!camera_ || cam->depth > camera_->depth) camera_ = cam;
    }
    if (roles.isDrawable) {
      auto* d = reinterpret_cast<Drawable*>(base + roles.drawableOffset);
      anyDrawable = true;
      d->Draw(scratch_);
      // Taken straight after Draw, while scratch_ holds only this drawable's items, so that they
      // get its sorting key.
      Take(*d, canvasGroup);
      // A drawable may lay its tree out (a canvas), placing its own object anew.
      world = parentWorld.Times(LocalOf(object));
      detail::CurrentDrawing().world = world;
    }
  }
  for (const auto& child : object.children())
    if (child->activeSelf()) Walk(*child, canvasGroup, world);
  if (!anyDrawable) return;
  // Reverse order makes the pairs nest: if components A and B both push a clip in Draw, B closes
  // first and then A.
  for (auto it = components.rbegin(); it != components.rend(); ++it) {
    if (!(*it)->enabled()) continue;
    const Roles& roles = RolesOf(**it);
    if (!roles.isDrawable) continue;
    auto* d =
        reinterpret_cast<Drawable*>(reinterpret_cast<char*>(it->get()) + roles.drawableOffset);
    d->DrawAfterChildren(scratch_);
    Take(*d, canvasGroup);
  }
}

// Moves the items from scratch_ into the list for their space. World items carry their own
// drawable's key, while canvas items carry the group's. With an outer canvas of key 5 and a nested
// one of key 9, the canvas items of both get 5, so the sort cannot pull a clip push, the children
// and the pop apart.
void Renderer::Take(Drawable& d, std::optional<int>& canvasGroup) {
  // The outermost canvas-space drawable names the order of its whole subtree.
  if (!canvasGroup && d.Space() == DrawSpace::Canvas) canvasGroup = d.SortingKey();
  auto& items = scratch_.mutableItems();
  if (items.empty()) return;
  int worldKey = d.SortingKey();
  // A canvas item from a drawable outside any canvas group falls back to key 0.
  for (auto& item : items) {
    if (item.space == DrawSpace::World)
      world_.push_back({worldKey, seq_++, std::move(item)});
    else
      canvas_.push_back({canvasGroup.value_or(0), seq_++, std::move(item)});
  }
  items.clear();
}

void Renderer::DrawBackdrop() {
  // A window wider than the column (a desktop) shows the column on the backdrop picture,
  // scaled to cover the window; a phone-shaped one has no room for it.
  if (letterbox_ || viewport_.offsetX < 1) return;
  // Loaded once per process, and a failed load is not retried. The static pointer keeps the
  // picture alive, so eviction leaves its texture in place between frames.
  static const std::shared_ptr<const Sprite> backdrop = LoadSprite("sprites/backdrop.png");
  if (!backdrop || !backdrop->image || backdrop->Width() <= 0 || backdrop->Height() <= 0) return;
  SDL_Texture* texture = TextureFor(backdrop->image);
  if (!texture) return;
  float tw = static_cast<float>(viewport_.targetWidth),
        th = static_cast<float>(viewport_.targetHeight);
  // The larger ratio covers the target and the excess hangs over equally on both sides. A 1000x500
  // picture on a 1600x1000 target has ratios 1.6 and 2, so it is drawn 2000x1000 starting at x =
  // -200.
  float scale = std::max(tw / backdrop->Width(), th / backdrop->Height());
  float w = backdrop->Width() * scale, h = backdrop->Height() * scale;
  SDL_Rect src{static_cast<int>(backdrop->rect.x), static_cast<int>(backdrop->rect.y),
               backdrop->Width(), backdrop->Height()};
  SDL_Rect dst{Round((tw - w) * 0.5f), Round((th - h) * 0.5f), Round(w), Round(h)};
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  // Tint and alpha are state stored on the texture and survive earlier draws, so they are put back
  // to neutral.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_RenderCopy(sdl_, texture, &src, &dst);
}

// A world point is first turned into a canvas point around the view centre. With the camera at x
// 10 and 2 units per canvas unit, x 30 lands 10 canvas units right of the centre. A scale of zero
// or less collapses the points onto the centre, which avoids the division and leaves shapes
// without area.
Vec2 Renderer::ToPixels(Vec2 p, bool worldSpace) const {
  if (worldSpace) {
    const Vec2 centre = Camera::ViewCentre();
    p = cameraUnitsPerCanvas_ > 0 ? centre + (p - cameraPos_) / cameraUnitsPerCanvas_ : centre;
  }
  return viewport_.ToPixels(p);
}

void Renderer::ApplyClip() {
  const auto& c = clips_.back();
  SDL_Rect r{c.x, c.y, std::max(c.w, 0), std::max(c.h, 0)};
  SDL_RenderSetClipRect(sdl_, &r);
}

// Runs one sorted list. Clip items change the stack and the rest are drawn under its top entry.
// base marks the depth on entry, which is restored on the way out.
void Renderer::DrawItems(std::vector<Pending>& items, bool worldSpace) {
  size_t base = clips_.size();
  for (auto& p : items) {
    const DrawItem& item = p.item;
    if (item.kind == DrawItem::Kind::ClipPush) {
      // Space has y up and pixels have y down, so the rect's upper edge is y + height. The min and
      // max below order the corners whichever way they come out.
      Vec2 a = ToPixels({item.rect.x, item.rect.y + item.rect.height}, worldSpace);
      Vec2 b = ToPixels({item.rect.x + item.rect.width, item.rect.y}, worldSpace);
      int x0 = Round(std::min(a.x, b.x)), x1 = Round(std::max(a.x, b.x));
      int y0 = Round(std::min(a.y, b.y)), y1 = Round(std::max(a.y, b.y));
      const auto& top = clips_.back();
      // Intersects with the enclosing clip: 0..100 with 80..150 leaves 80..100. With 120..150 the
      // width is 100 - 120 = -20, which counts as empty, and clips pushed inside it stay empty
      // too. It is pushed all the same so that its pop has a match.
      int nx0 = std::max(x0, top.x), ny0 = std::max(y0, top.y);
      int nx1 = std::min(x1, top.x + top.w), ny1 = std::min(y1, top.y + top.h);
      // The four edges are plain ints by now, which matters because push_back may move the stack
      // and leave top dangling.
      clips_.push_back({nx0, ny0, nx1 - nx0, ny1 - ny0});
      ApplyClip();
      continue;
    }
    if (item.kind == DrawItem::Kind::ClipPop) {
      // An unmatched pop never opens the canvas area itself.
      if (clips_.size() > base) {
        clips_.pop_back();
        ApplyClip();
      }
      continue;
    }
    // Tested before DrawOne so that an invisible item does not cause a texture upload. Pushes and
    // pops were handled above and take effect even inside an empty clip.
    const auto& clip = clips_.back();
    if (clip.w <= 0 || clip.h <= 0 || item.color.a <= 0) continue;
    DrawOne(item, worldSpace);
  }
  // A drawable that forgot its pop must not clip what follows.
  if (clips_.size() > base) {
    clips_.resize(base);
    ApplyClip();
  }
}

// Picks one of three ways to draw: a nine-slice as up to nine copies, an axis-aligned quad as one
// fill or copy, and any other quad as two triangles.
void Renderer::DrawOne(const DrawItem& item, bool worldSpace) {
  SDL_Color col = ToSdl(item.color);
  if (item.kind == DrawItem::Kind::NineSlice) {
    SDL_Texture* tex = item.image ? TextureFor(item.image) : nullptr;
    if (!tex) return;
    Rect src = item.source;
    if (src.width <= 0 || src.height <= 0)
      src = {0, 0, static_cast<float>(item.image->width), static_cast<float>(item.image->height)};
    Vec2 tl = ToPixels({item.rect.x, item.rect.y + item.rect.height}, worldSpace);
    Vec2 br = ToPixels({item.rect.x + item.rect.width, item.rect.y}, worldSpace);
    float width = br.x - tl.x, height = br.y - tl.y;
    // Only a rect with positive size goes on, so the shrinking below does not divide by zero.
    if (width <= 0 || height <= 0) return;
    // Pixels per unit of this space, for the border sizes.
    float pxPerUnit = viewport_.scale;
    if (worldSpace)
      pxPerUnit = cameraUnitsPerCanvas_ > 0 ? viewport_.scale / cameraUnitsPerCanvas_ : 0;
    // Turns border sizes from picture pixels into target pixels. At 3 pixels per canvas unit and 2
    // world units per canvas unit, a world unit is 1.5 pixels, so a border of 20 with borderScale
    // 0.5 becomes 15.
    float k = item.borderScale * pxPerUnit;
    float l = item.border.left * k, r = item.border.right * k;
    float t = item.border.top * k, b = item.border.bottom * k;
    // Borders wider than the rect shrink together, keeping their proportion.
    if (l + r > width) {
      // In a width of 30, borders of 40 and 20 get the factor 0.5 and become 20 and 10. The middle
      // column then has no width and is skipped in the loop.
      float f = width / (l + r);
      l *= f;
      r *= f;
    }
    if (t + b > height) {
      float f = height / (t + b);
      t *= f;
      b *= f;
    }
    // The source cuts keep the unshrunk borders, so a shrunk corner shows its whole picture,
    // scaled down.
    float sx[4] = {src.x, src.x + item.border.left, src.x + src.width - item.border.right,
                   src.x + src.width};
    float sy[4] = {src.y, src.y + item.border.top, src.y + src.height - item.border.bottom,
                   src.y + src.height};
    // Neighbouring cells share these rounded edges, so no seam or overlap appears between them.
    int dx[4] = {Round(tl.x), Round(tl.x + l), Round(br.x - r), Round(br.x)};
    int dy[4] = {Round(tl.y), Round(tl.y + t), Round(br.y - b), Round(br.y)};
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        SDL_Rect s{Round(sx[column]), Round(sy[row]), Round(sx[column + 1]) - Round(sx[column]),
                   Round(sy[row + 1]) - Round(sy[row])};
        SDL_Rect d{dx[column], dy[row], dx[column + 1] - dx[column], dy[row + 1] - dy[row]};
        if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
        Copy(*item.image, tex, s, d, col.a);
        ++stats_.drawCalls;
      }
    }
    return;
  }

  Vec2 px[4];
  for (int i = 0; i < 4; ++i) px[i] = ToPixels(item.quad[i], worldSpace);
  SDL_Texture* tex = nullptr;
  Rect src = item.source;
  if (item.kind == DrawItem::Kind::Image) {
    tex = item.image ? TextureFor(item.image, item.edits.get()) : nullptr;
    if (!tex) return;
    if (src.width <= 0 || src.height <= 0)
      src = {0, 0, static_cast<float>(item.image->width), static_cast<float>(item.image->height)};
  }
  ++stats_.drawCalls;
  if (AxisAligned(px)) {
    // Corners 0..3 are bottom-left, bottom-right, top-right, top-left of the picture: a
    // mirrored quad is a flip.
    int x0 = Round(px[0].x), x1 = Round(px[1].x), yb = Round(px[0].y), yt = Round(px[3].y);
    int flip = SDL_FLIP_NONE;
    // A left edge at 50 and a right edge at 10 become x 10, width 40 with a horizontal flip,
    // because SDL rects need positive sizes. Pixel rows run down, so an upright quad has yb
    // greater than yt.
    if (x1 < x0) {
      std::swap(x0, x1);
      flip |= SDL_FLIP_HORIZONTAL;
    }
    if (yb < yt) {
      std::swap(yb, yt);
      flip |= SDL_FLIP_VERTICAL;
    }
    SDL_Rect d{x0, yt, x1 - x0, yb - yt};
    if (d.w <= 0 || d.h <= 0) return;
    if (!tex) {
      SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
      SDL_SetRenderDrawColor(sdl_, col.r, col.g, col.b, col.a);
      SDL_RenderFillRect(sdl_, &d);
      return;
    }
    SDL_Rect s{Round(src.x), Round(src.y), Round(src.x + src.width) - Round(src.x),
               Round(src.y + src.height) - Round(src.y)};
    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(tex, col.a);
    Copy(*item.image, tex, s, d, col.a, flip);
    return;
  }
  // Rotated or skewed: two triangles.
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  if (tex) {
    // SDL_RenderGeometry takes texture coordinates as fractions of the picture: columns 64 to 128
    // of a 256 wide picture become 0.25 to 0.5.
    u0 = src.x / item.image->width;
    u1 = (src.x + src.width) / item.image->width;
    v0 = src.y / item.image->height;
    v1 = (src.y + src.height) / item.image->height;
  }
  SDL_Vertex v[4];
  // Listed in corner order from bottom-left. Picture rows run down, so the bottom corners take v1,
  // the larger value.
  const float uv[4][2] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
  for (int i = 0; i < 4; ++i) {
    v[i].position = {px[i].x, px[i].y};
    v[i].color = col;
    v[i].tex_coord = {uv[i][0], uv[i][1]};
  }
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  if (tex) {
    // On this path the tint travels in the vertex colours, so the texture's own is set to neutral.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  } else {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_BLEND);
  }
  SDL_RenderGeometry(sdl_, tex, v, 4, indices, 6);
}

// Draws one part of a picture by the cheapest route: a kept copy at the drawn size if there is
// one, otherwise the full texture, with blending off where the part is opaque. The caller has
// already set the tint on tex and fetched it through TextureFor, so the picture has its cache
// entry.
void Renderer::Copy(const ImageData& image, SDL_Texture* tex, const SDL_Rect& s, const SDL_Rect& d,
                    uint8_t alpha, int flip) {
  bool opaque = false;
  if (alpha == 255) {
    auto& entry = textures_[&image];
    // Packs x, y, width and height into 16 bits each: 1, 2, 3, 4 gives 0x0001000200030004.
    uint64_t key = (uint64_t(uint16_t(s.x)) << 48) | (uint64_t(uint16_t(s.y)) << 32) |
                   (uint64_t(uint16_t(s.w)) << 16) | uint64_t(uint16_t(s.h));
    auto it = entry.opaque.find(key);
    if (it == entry.opaque.end()) {
      // A part reaching outside the picture counts as not opaque and is not scanned, which keeps
      // the row pointer within the pixels.
      bool all = s.x >= 0 && s.y >= 0 && s.x + s.w <= image.width && s.y + s.h <= image.height;
      for (int y = s.y; all && y < s.y + s.h; ++y) {
        // The +3 lands on the first pixel's alpha byte, and steps of 4 go from alpha to alpha. For
        // x 10, y 2 in a picture 100 wide the index is (200 + 10) * 4 + 3 = 843.
        const uint8_t* row = &image.rgba[(static_cast<size_t>(y) * image.width + s.x) * 4 + 3];
        for (int x = 0; x < s.w; ++x)
          if (row[x * 4] != 255) {
            all = false;
            break;
          }
      }
      it = entry.opaque.emplace(key, all).first;
    }
    opaque = it->second;
  }
  // A part drawn smaller than it is, wholly inside the clip, is copied from its copy at the
  // drawn size: the same pixels as scaling it here, without scaling it every frame.
  const ClipState& clip = clips_.back();
  const bool inside = d.x >= clip.x && d.y >= clip.y && d.x + d.w <= clip.x + clip.w &&
                      d.y + d.h <= clip.y + clip.h;
  // Neither side may grow and at least one must shrink: 100x50 drawn at 50x50 qualifies, at 100x50
  // or 120x25 it does not.
  if (flip == SDL_FLIP_NONE && inside && d.w <= s.w && d.h <= s.h && (d.w < s.w || d.h < s.h)) {
    if (SDL_Texture* small = SmallerCopy(image, textures_[&image], s, d)) {
      // The copy is a texture with a tint of its own, so the one the caller set on tex is carried
      // over.
      Uint8 r = 255, g = 255, b = 255, a = 255;
      SDL_GetTextureColorMod(tex, &r, &g, &b);
      SDL_GetTextureAlphaMod(tex, &a);
      SDL_SetTextureColorMod(small, r, g, b);
      SDL_SetTextureAlphaMod(small, a);
      SDL_SetTextureBlendMode(small, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_RenderCopy(sdl_, small, nullptr, &d);
      return;
    }
  }
  // Blending costs the software renderer most of a frame; opaque parts (panel middles,
  // photos) skip it.
  if (opaque) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
  if (flip == SDL_FLIP_NONE)
    SDL_RenderCopy(sdl_, tex, &s, &d);
  else
    SDL_RenderCopyEx(sdl_, tex, &s, &d, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
  // Blending is the resting state set in TextureFor, and the triangle path relies on it without
  // setting it.
  if (opaque) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
}

// Returns the part scaled to the drawn size, or null when the caller should scale it. The first
// request for a size only leaves a mark and the second builds the copy, so sizes passed through
// once cost no texture. After a failure the mark stays without a texture, and the next request
// tries again.
SDL_Texture* Renderer::SmallerCopy(const ImageData& image, TextureEntry& entry, const SDL_Rect& s,
                                   const SDL_Rect& d) {
  if (s.x < 0 || s.y < 0 || s.x + s.w > image.width || s.y + s.h > image.height || d.w <= 0 ||
      d.h <= 0)
    return nullptr;
  uint64_t part = (uint64_t(uint16_t(s.x)) << 48) | (uint64_t(uint16_t(s.y)) << 32) |
                  (uint64_t(uint16_t(s.w)) << 16) | uint64_t(uint16_t(s.h));
  uint64_t size = (uint64_t(uint32_t(d.w)) << 32) | uint32_t(d.h);
  auto [it, added] = entry.smaller[part].try_emplace(size);
  it->second.lastFrame = frame_;
  if (added) return nullptr;
  if (it->second.texture) return it->second.texture;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormat(0, s.w, s.h, 32, kTextureFormat);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, d.w, d.h, 32, kTextureFormat);
  SDL_Texture* texture = nullptr;
  if (from && to) {
    const uint8_t* src = image.rgba.data() + (static_cast<size_t>(s.y) * image.width + s.x) * 4;
    // Converts only the wanted part: the pointer starts at its first pixel and the pitch is that
    // of the full picture, so each step down skips the pixels beside it.
    if (SDL_ConvertPixels(s.w, s.h, SDL_PIXELFORMAT_RGBA32, src, image.width * 4, kTextureFormat,
                          from->pixels, from->pitch) == 0 &&
        SDL_SoftStretchLinear(from, nullptr, to, nullptr) == 0)
      texture = SDL_CreateTexture(sdl_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, d.w, d.h);
    if (texture && SDL_UpdateTexture(texture, nullptr, to->pixels, to->pitch) != 0) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    }
  }
  if (from) SDL_FreeSurface(from);
  if (to) SDL_FreeSurface(to);
  // Whatever failed, the part is scaled as it is drawn, as before.
  if (!texture) return nullptr;
  it->second.texture = texture;
  ++stats_.smallerCopies;
  return texture;
}

// The copies are plain pointers without a destructor to free them, so this must run before an
// entry is erased or its picture's new pixels are taken over.
void Renderer::DropSmaller(TextureEntry& entry) {
  for (auto& [part, sizes] : entry.smaller)
    for (auto& [size, copy] : sizes)
      if (copy.texture) SDL_DestroyTexture(copy.texture);
  entry.smaller.clear();
}

// Returns a texture holding the picture's current version, uploading only when needed. The image
// must not be null. Null comes back when the size is not positive, the pixel buffer is too short
// (10x10 needs 400 bytes) or SDL cannot create the texture.
SDL_Texture* Renderer::TextureFor(const std::shared_ptr<const ImageData>& image,
                                  const PictureEdits* edits) {
  const ImageData* key = image.get();
  if (image->width <= 0 || image->height <= 0 ||
      image->rgba.size() < static_cast<size_t>(image->width) * image->height * 4)
    return nullptr;
  auto it = textures_.find(key);
  // The cache is keyed by address, which a new picture may reuse after the old one is freed. The
  // expired owner tells the two apart even if their versions match.
  if (it != textures_.end() && it->second.owner.expired()) {
    // Same address, new picture: the old one is gone.
    DropSmaller(it->second);
    SDL_DestroyTexture(it->second.texture);
    textures_.erase(it);
    it = textures_.end();
  }
  if (it != textures_.end() && it->second.version == image->version && it->second.texture)
    return it->second.texture;

  TextureEntry entry;
  if (it != textures_.end()) {
    // The picture changed: its smaller copies show the old pixels.
    DropSmaller(it->second);
    // This copy refers to the same SDL texture as the stored entry until it is written back at the
    // end. The smaller copies were dropped first, so their pointers are not duplicated.
    entry = it->second;
    // A texture's size is fixed at creation. Clearing the pointer also rules out a partial upload
    // below, since the new texture starts without the old pixels.
    if (entry.width != image->width || entry.height != image->height) {
      SDL_DestroyTexture(entry.texture);
      entry.texture = nullptr;
    }
  }
  // A picture edited in place sends only what changed since the version the texture holds.
  std::optional<PixelRect> changed;
  // With the texture at version 5 and the picture at 7, this is the union of rects 6 and 7. If the
  // log starts at 7 the result is absent and the whole picture is sent.
  if (entry.texture && edits) changed = edits->Since(entry.version, image->version);
  if (!entry.texture) {
    entry.texture = SDL_CreateTexture(sdl_, kTextureFormat, SDL_TEXTUREACCESS_STATIC, image->width,
                                      image->height);
    if (!entry.texture) {
      log::Error(std::string("render: cannot create a texture: ") + SDL_GetError());
      // An old texture of another size has been destroyed by now, so its entry must go too, or it
      // would keep a dangling pointer.
      if (it != textures_.end()) textures_.erase(it);
      return nullptr;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
  }
  PixelRect whole{0, 0, image->width, image->height};
  if (changed) {
    // Cuts the recorded rect to the picture: x -5 with width 20 becomes 0 to 15. If nothing
    // remains, Upload returns without sending.
    int x0 = std::max(changed->x, 0), y0 = std::max(changed->y, 0);
    int x1 = std::min(changed->x + changed->width, image->width);
    int y1 = std::min(changed->y + changed->height, image->height);
    Upload(*image, entry.texture, {x0, y0, x1 - x0, y1 - y0});
  } else {
    Upload(*image, entry.texture, whole);
  }
  entry.owner = image;
  // Blending a part that turned opaque only costs time, skipping it for one that did not
  // would draw wrongly: after an edit in place only the opaque verdicts are looked at again,
  // so a picture scratched every frame is not scanned again every frame.
  if (changed)
    std::erase_if(entry.opaque, [](const auto& v) { return v.second; });
  else
    entry.opaque.clear();
  entry.version = image->version;
  entry.width = image->width;
  entry.height = image->height;
  ++stats_.uploads;
  return (textures_[key] = entry).texture;
}

// The rect must lie inside the picture, as TextureFor ensures. convert_ is kept between calls so
// that its memory is reused. Its rows are packed: for a rect 10 wide in a picture 200 wide, the
// source pitch is 800 and the packed one 40.
void Renderer::Upload(const ImageData& image, SDL_Texture* texture, const PixelRect& r) {
  if (r.Empty()) return;
  int srcPitch = image.width * 4, pitch = r.width * 4;
  convert_.resize(static_cast<size_t>(pitch) * r.height);
  const uint8_t* src = image.rgba.data() + (static_cast<size_t>(r.y) * image.width + r.x) * 4;
  SDL_ConvertPixels(r.width, r.height, SDL_PIXELFORMAT_RGBA32, src, srcPitch, kTextureFormat,
                    convert_.data(), pitch);
  SDL_Rect dst{r.x, r.y, r.width, r.height};
  SDL_UpdateTexture(texture, &dst, convert_.data(), pitch);
  stats_.uploadedPixels += static_cast<int64_t>(r.width) * r.height;
}

// Each frame drops the textures whose pictures are gone. Every 120th frame it also goes through
// the smaller copies of living pictures.
void Renderer::EvictDeadTextures() {
  // Sizes not drawn for a while (a list scrolled away, a tween over) give their copies back.
  constexpr uint64_t kKeepFrames = 120;
  const bool sweep = frame_ % kKeepFrames == 0;
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (sweep && !it->second.owner.expired()) {
      for (auto part = it->second.smaller.begin(); part != it->second.smaller.end();) {
        std::erase_if(part->second, [&](auto& kept) {
          // A copy last drawn in frame 100 survives the sweep at 120, being 20 frames old, and
          // goes at 240. Marks for sizes seen once age the same way.
          if (frame_ - kept.second.lastFrame < kKeepFrames) return false;
          if (kept.second.texture) SDL_DestroyTexture(kept.second.texture);
          return true;
        });
        // A part with no sizes left is removed as well, and erase returns the next position, so
        // the loop goes on from a valid iterator.
        part = part->second.empty() ? it->second.smaller.erase(part) : std::next(part);
      }
    }
    if (it->second.owner.expired()) {
      DropSmaller(it->second);
      SDL_DestroyTexture(it->second.texture);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace kivo
