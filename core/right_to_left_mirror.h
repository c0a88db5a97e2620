#pragma once
// Lays a part of a screen out mirrored while a right-to-left language is selected: rects swap
// their left and right anchors, pivots and offsets, labels swap left and right alignment, rows
// run the other way, and, with flipGraphic, the picture itself turns (arrows). Mirroring again
// undoes it, so a change of language simply flips once more.
//
// Layout: {"type": "RightToLeftMirror"} on the part's top object ("includeChildren": false
// for that object alone; a child with a mirror of its own is left to it).
#include "engine/runtime/component.h"
#include "engine/text/localization.h"

namespace kivo {

class RightToLeftMirror : public Component {
  KIVO_COMPONENT(RightToLeftMirror)
 public:
  bool includeChildren = true;
  bool flipGraphic = false;

  template <class V>
  void Fields(V& v) {
    v.Field("includeChildren", includeChildren);
    v.Field("flipGraphic", flipGraphic);
  }
  void Awake() override;

  bool mirrored() const { return mirrored_; }
  // Mirrors one object (and its subtree) once.
  static void Mirror(Object& object, bool includeChildren, bool flipGraphic);

 private:
  void Follow();
  bool mirrored_ = false;
  text::LocaleSubscription subscription_;
};

}  // namespace kivo
