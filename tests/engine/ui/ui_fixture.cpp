/*
 * Sets up a world with the event system and a root canvas, and turns pointer actions into frames.
 * The rect builders just fill in fields, so a test needs a layout pass or a frame before it
 * measures. Press, MoveTo and Release post their event and then step, so its effects can be
 * checked on return.
 */
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {

UiTest::UiTest() {
  Install(h.world());
  canvas = h.world().CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
}

Object* UiTest::Rect(Object* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                     Vec2 position, Vec2 size, Vec2 pivot) {
  Object* o = h.world().CreateObject(name, parent);
  auto& rt = RectOf(*o);
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  rt.pivot = pivot;
  return o;
}

Object* UiTest::Panel(Object* parent, const std::string& name, Vec2 position, Vec2 size) {
  // Anchors and pivot at the lower-left corner make position that corner's place in the parent.
  Object* o = Rect(parent, name, {0, 0}, {0, 0}, position, size, {0, 0});
  o->AddComponent<Image>();
  return o;
}

void UiTest::Press(Vec2 p) {
  h.world().input().PointerDown(0, p);
  h.Step();
}
void UiTest::MoveTo(Vec2 p) {
  h.world().input().PointerMove(0, p);
  h.Step();
}
void UiTest::Release(Vec2 p) {
  h.world().input().PointerUp(0, p);
  h.Step();
}

void ExpectRect(const kivo::Rect& a, const kivo::Rect& e) {
  EXPECT_NEAR(a.x, e.x, 0.01f);
  EXPECT_NEAR(a.y, e.y, 0.01f);
  EXPECT_NEAR(a.width, e.width, 0.01f);
  EXPECT_NEAR(a.height, e.height, 0.01f);
}

}  // namespace kivo::ui::test
