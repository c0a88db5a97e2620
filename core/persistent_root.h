#pragma once
// A holder for objects that live for the whole run: it detaches itself from its parent and
// outlives screen changes. One at a time; a later one removes itself.
//
// Layout: {"type": "PersistentRoot"} on the holder, anywhere in a screen.
#include "engine/runtime/component.h"
#include "engine/runtime/world.h"

namespace kivo {

class PersistentRoot : public Component, public SingleInstance<PersistentRoot> {
  KIVO_COMPONENT(PersistentRoot)
 public:
  template <class V>
  void Fields(V&) {}
  void Awake() override;
};

}  // namespace kivo
