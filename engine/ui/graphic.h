#pragma once
// What every visible widget shares: a colour (tinted by its selectable's state and faded by
// the canvas groups above it), whether it catches presses, and the sizes it offers to layout
// groups.
#include <cstdint>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/runtime/component.h"
#include "engine/runtime/ref.h"
#include "engine/ui/style.h"

namespace kivo::ui {

class CanvasGroup;

// Whether the canvas groups on an object and above it let presses through. The groups are
// looked for again only when the tree's shape changed (an object moved, a component added,
// removed, enabled or disabled): controls ask every frame, and most have no group above them.
// The groups' settings are read as they stand.
class CanvasGroupsAbove {
 public:
  bool Interactable(const Object& object);

 private:
  bool known_ = false;
  uint64_t version_ = 0;
  std::vector<Ref<CanvasGroup>> groups_;
};

class Graphic : public Component, public Drawable {
 public:
  StyleColor color;
  bool raycastTarget = true;
  // The state colour of the selectable that drives this graphic (not a layout setting).
  kivo::Color tint{1, 1, 1, 1};

  void Draw(DrawList& list) final;
  // color x tint, with the alpha of every canvas group above.
  kivo::Color DrawColor() const;
  // Sizes offered to layout groups along axis 0 (x) or 1 (y); false when it has none.
  virtual bool LayoutSizes(int axis, float& min, float& preferred);

 protected:
  virtual void DrawGraphic(DrawList& list) = 0;
};

// Alpha of the canvas groups above (and on) an object.
float GroupAlpha(const Object& object);
// False when a canvas group above turns presses off for its subtree.
bool GroupsInteractable(const Object& object);
bool GroupsBlockRaycasts(const Object& object);

// Four corners of a rect of an object's own space, in canvas units.
void CanvasQuad(const Object& object, const Rect& local, Vec2 out[4]);
kivo::Color Multiply(const kivo::Color& a, const kivo::Color& b);

}  // namespace kivo::ui
