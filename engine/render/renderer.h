#pragma once
// Draws a world into an SDL renderer's current target: the letterbox, the active camera's
// background and world-space items, then canvas-space items, each with tint and alpha,
// rotated quads, nine-slices and nested clip rects. Pictures become textures on first use;
// a texture is refreshed when its ImageData's version changes and dropped when the
// ImageData is gone.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/render/canvas_viewport.h"
#include "engine/render/draw_list.h"
#include "engine/runtime/math.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace kivo {

class World;
class Object;
class Camera;
class Component;

class Renderer {
 public:
  // The SDL renderer stays the caller's; it must outlive this object.
  explicit Renderer(SDL_Renderer* sdl);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // One frame into the renderer's output (not presented).
  void Render(World& world);

  // The colour around the canvas; by default the style's background colour.
  void SetLetterboxColor(Color color) { letterbox_ = color; }

  struct Stats {
    int worldItems = 0;
    int canvasItems = 0;
    int drawCalls = 0;
    int uploads = 0;        // textures created or refreshed this frame
    int smallerCopies = 0;  // parts of pictures scaled to their drawn size this frame
    // Pixels sent to textures this frame: whole pictures, or the changed part of a picture
    // edited in place.
    int64_t uploadedPixels = 0;
  };
  const Stats& stats() const { return stats_; }
  const CanvasViewport& viewport() const { return viewport_; }
  size_t textureCount() const { return textures_.size(); }

 private:
  struct Pending {
    int key;
    uint32_t seq;
    DrawItem item;
  };
  struct TextureEntry {
    std::weak_ptr<const ImageData> owner;
    uint64_t version = 0;
    int width = 0;
    int height = 0;
    SDL_Texture* texture = nullptr;
    // Whether source rects (x, y, w, h packed) are fully opaque: those draw without blending.
    std::unordered_map<uint64_t, bool> opaque;
    // Parts of the picture drawn smaller than they are, kept at their drawn size (by source
    // rect and drawn size packed) so that they are copied pixel for pixel instead of scaled
    // on every frame. A size is kept from its second use on (a tween passes through many).
    struct Smaller {
      SDL_Texture* texture = nullptr;  // null: seen once
      uint64_t lastFrame = 0;
    };
    std::unordered_map<uint64_t, std::unordered_map<uint64_t, Smaller>> smaller;
  };

  // What a component class is to the walk, found once per class: the walk asks it of every
  // component of every object each frame.
  struct Roles {
    const std::type_info* type = nullptr;
    std::ptrdiff_t cameraOffset = 0;
    std::ptrdiff_t drawableOffset = 0;
    bool isCamera = false;
    bool isDrawable = false;
  };
  const Roles& RolesOf(Component& c);

  void Collect(World& world);
  void Walk(Object& object, std::optional<int> canvasGroup, const Affine& parentWorld);
  void Take(Drawable& d, std::optional<int>& canvasGroup);
  void DrawItems(std::vector<Pending>& items, bool worldSpace);
  void DrawOne(const DrawItem& item, bool worldSpace);
  Vec2 ToPixels(Vec2 p, bool worldSpace) const;
  SDL_Texture* TextureFor(const std::shared_ptr<const ImageData>& image,
                          const PictureEdits* edits = nullptr);
  // Sends one rectangle of a picture to its texture.
  void Upload(const ImageData& image, SDL_Texture* texture, const PixelRect& rect);
  // Copies part of a picture, without blending when that part and the tint are opaque.
  void Copy(const ImageData& image, SDL_Texture* tex, const SDL_Rect& src, const SDL_Rect& dst,
            uint8_t alpha, int flip = 0);
  void EvictDeadTextures();
  // The part S of the picture at D's size, when it is worth keeping (null: scale it now).
  SDL_Texture* SmallerCopy(const ImageData& image, TextureEntry& entry, const SDL_Rect& s,
                           const SDL_Rect& d);
  static void DropSmaller(TextureEntry& entry);
  void DrawBackdrop();
  void ApplyClip();

  SDL_Renderer* sdl_;
  CanvasViewport viewport_;
  std::optional<Color> letterbox_;
  Camera* camera_ = nullptr;
  Vec2 cameraPos_;
  float cameraUnitsPerCanvas_ = 0;

  DrawList scratch_;
  std::vector<Pending> world_;
  std::vector<Pending> canvas_;
  uint32_t seq_ = 0;
  uint64_t frame_ = 0;
  struct ClipState {
    int x, y, w, h;
  };
  std::vector<ClipState> clips_;
  std::vector<uint8_t> convert_;
  std::unordered_map<const ImageData*, TextureEntry> textures_;
  std::array<Roles, 128> roles_{};
  Stats stats_;
};

// The palette's "background" of the style file under assetsDir ("ui/style.json"), or a
// neutral grey when it cannot be read.
Color StyleBackground(const std::string& assetsDir);

}  // namespace kivo
