#pragma once
// The root of a user-interface tree. A root canvas covers the reference canvas (1440 x 2560
// units); a canvas under another canvas is an ordinary rect. Canvases with a higher
// sortingOrder are drawn and hit-tested above those with a lower one.
#include <memory>

#include "engine/render/draw_list.h"
#include "engine/runtime/component.h"
#include "engine/runtime/event.h"
#include "engine/runtime/object.h"

namespace kivo::ui {

struct LayoutRecord;

class Canvas : public Component, public Drawable {
  KIVO_COMPONENT(Canvas)
 public:
  int sortingOrder = 0;
  // Fired after each layout pass of this canvas, when sizes can be read.
  Event<> didLayout;

  template <class V>
  void Fields(V& v) {
    v.Field("sortingOrder", sortingOrder);
  }
  ~Canvas() override;
  void Awake() override;
  void OnDisable() override;
  // Draws nothing itself: it lays the tree out before its graphics draw, and its
  // sortingOrder orders whole canvases for the renderer.
  void Draw(DrawList& list) override;
  void DrawAfterChildren(DrawList& list) override;
  int SortingKey() const override { return sortingOrder; }

  bool IsRoot() const;
  // Layout bookkeeping, used by the layout pass.
  int64_t layoutFrame = -1;
  bool layoutDirty = true;
  std::shared_ptr<LayoutRecord> layoutRecord;  // what the last pass read
};

// The topmost canvas above (or on) an object, or null when it is not in a UI tree.
Canvas* RootCanvasOf(const Object& object);
// The root canvas whose tree the renderer is drawing (laid out already this frame), or null.
Canvas* DrawingCanvas();

}  // namespace kivo::ui
