#pragma once
// A headless world with the event system and one root canvas, and small builders.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/harness.h"

namespace kivo::ui::test {

class UiTest : public ::testing::Test {
 protected:
  UiTest();
  World& world() { return h.world(); }
  // A child rect with the given anchors (both corners), anchored position and size delta.
  Object* Rect(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
               Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f});
  // A rect that catches presses (an image).
  Object* Panel(Object* parent, const std::string& name, Vec2 position, Vec2 size);
  void Press(Vec2 p);
  void MoveTo(Vec2 p);
  void Release(Vec2 p);

  kivo::test::Harness h;
  Object* canvas = nullptr;
};

void ExpectRect(const kivo::Rect& actual, const kivo::Rect& expected);

}  // namespace kivo::ui::test
