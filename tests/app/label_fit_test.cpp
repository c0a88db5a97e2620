// Every screen and every template in English, French and Arabic: a label's text fits its box
// at the size it is drawn, and best fit never goes below the label's smallest size to get
// there. A screen is checked as it opens; a template with all its parts shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/runtime/layout.h"
#include "engine/text/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/harness.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

void ShowAll(Object& o) {
  o.SetActive(true);
  for (auto& c : o.children()) ShowAll(*c);
}

std::string PathOf(const Object& o) {
  std::string path = o.name();
  for (const Object* p = o.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

// The labels that show when the screen opens, before every panel is shown for the check.
std::vector<const ui::Label*> ShownAtLoad(World& world) {
  std::vector<const ui::Label*> out;
  for (Object* r : world.AllRoots())
    for (ui::Label* l : r->GetComponentsInChildren<ui::Label>(true))
      if (l->object().activeSelf()) out.push_back(l);
  return out;
}

struct Drawn {
  const ui::Label* label;
  Rect box;   // its box on the screen
  Rect text;  // where its text lands
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.x + 1 < b.x + b.width && b.x + 1 < a.x + a.width && a.y + 1 < b.y + b.height &&
         b.y + 1 < a.y + a.height;
}

// The labels of ROOT whose text does not fit, one line each; with SHOWN, also two texts side
// by side that run into each other, one of them shown from the start (hidden ones may be
// alternatives that take turns in one place).
std::string Misfits(Object& root, const std::string& where,
                    const std::vector<const ui::Label*>* shown0 = nullptr) {
  std::vector<Drawn> drawn;
  std::string out;
  ui::EnsureLayout(root);
  for (ui::Label* l : root.GetComponentsInChildren<ui::Label>(true)) {
    if (l->text.empty() || !l->object().activeInHierarchy()) continue;
    auto* rt = l->object().GetComponent<ui::RectTransform>();
    if (!rt) continue;
    Rect box = rt->rect();
    if (box.width <= 0 || box.height <= 0) continue;
    float shown = l->ShownFontSize();
    // Measured at the drawn size, without best fit: what would be drawn.
    ui::Label probe;
    probe.text = l->text;
    probe.font = l->font;
    probe.fontSize = shown;
    probe.lineSpacing = l->lineSpacing;
    probe.wrapping = l->wrapping;
    probe.alignment = l->alignment;
    probe.rightToLeft = l->rightToLeft;
    Vec2 need = probe.PreferredSize(box.width);
    Rect screen = ui::ScreenRect(l->object());
    float scale = screen.width / box.width;
    float ax = static_cast<float>(static_cast<int>(l->alignment) % 3) * 0.5f;
    float w = std::min(need.x, box.width) * scale;
    drawn.push_back({l, screen, {screen.x + (screen.width - w) * ax, screen.y, w, screen.height}});
    bool tooSmall = l->resizeTextForBestFit && shown < std::floor(l->resizeTextMinSize);
    if (need.x > box.width + 1 || need.y > box.height + 1 || tooSmall) {
      out += where + ": " + PathOf(l->object()) + " \"" + l->text + "\" needs " +
             std::to_string(static_cast<int>(need.x)) + " x " +
             std::to_string(static_cast<int>(need.y)) + " at " +
             std::to_string(static_cast<int>(shown)) + ", has " +
             std::to_string(static_cast<int>(box.width)) + " x " +
             std::to_string(static_cast<int>(box.height)) + "\n";
    }
  }
  if (!shown0) return out;
  auto atLoad = [&](const ui::Label* l) {
    return std::find(shown0->begin(), shown0->end(), l) != shown0->end();
  };
  for (size_t i = 0; i < drawn.size(); ++i)
    for (size_t j = i + 1; j < drawn.size(); ++j) {
      const ui::Label* a = drawn[i].label;
      const ui::Label* b = drawn[j].label;
      if (a->object().parent() != b->object().parent() || (!atLoad(a) && !atLoad(b))) continue;
      // Texts that take turns in one box (the language names, a field's placeholder and
      // text) never show together.
      const Rect &p = drawn[i].box, &q = drawn[j].box;
      if (p.x == q.x && p.y == q.y && p.width == q.width && p.height == q.height) continue;
      if (Overlap(drawn[i].text, drawn[j].text))
        out += where + ": " + PathOf(a->object()) + " \"" + a->text + "\" runs into " +
               b->object().name() + " \"" + b->text + "\"\n";
    }
  return out;
}

std::vector<std::string> Names(const char* folder) {
  std::vector<std::string> names;
  for (auto& entry : fs::directory_iterator(fs::path(KIVO_ASSETS_DIR) / folder)) {
    std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".json" && name != "build_order") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(LabelFit, EveryLabelOfEveryScreenAndTemplateFitsInEveryLanguage) {
  std::string failures;
  // One world for the whole check: each screen's objects go when the next one loads.
  Harness h;
  for (const char* code : {"EN", "FR", "AR"}) {
    ASSERT_TRUE(text::Localization::Shared().SelectLocale(code));
    for (const std::string& name : Names("scenes")) {
      if (!h.LoadScene(name)) {
        failures += std::string(code) + " " + name + ": does not load\n";
        continue;
      }
      h.Frames(3);
      std::vector<const ui::Label*> shown0 = ShownAtLoad(h.world());
      // Every panel of the screen, also those that open later.
      for (Object* r : h.world().AllRoots()) ShowAll(*r);
      h.Frames(2);
      // The screen's language managers applied the stored choice; this check's wins.
      text::Localization::Shared().SelectLocale(code);
      h.Frames(2);
      EXPECT_EQ(text::Localization::Shared().SelectedCode(), code) << name;
      for (Object* r : h.world().AllRoots())
        failures += Misfits(*r, std::string(code) + " " + name, &shown0);
    }
    // The start-up screen (the last one loaded) has no rooms: templates stand on their own in
    // a phone-sized canvas of their own.
    ASSERT_TRUE(h.LoadScene("Splash"));
    for (const std::string& name : Names("prefabs")) {
      Object* canvas = h.world().CreateObject("FitCanvas");
      canvas->AddComponent<ui::Canvas>();
      Object* root = h.world().layouts().Instantiate(name, canvas);
      if (!root) {
        failures += std::string(code) + " " + name + ": does not instantiate\n";
      } else {
        h.Frames(2);
        // A template may remove itself once it runs (a game piece out of view): what is left
        // under the canvas is what is checked.
        auto left = [&] {
          std::vector<Object*> out;
          for (auto& c : canvas->children()) out.push_back(c.get());
          return out;
        };
        for (Object* c : left()) ShowAll(*c);
        h.Frames(2);
        for (Object* c : left()) failures += Misfits(*c, std::string(code) + " " + name);
      }
      h.world().Destroy(canvas);
      h.Step();
    }
  }
  EXPECT_TRUE(failures.empty()) << failures;
}

}  // namespace
}  // namespace kivo::test
