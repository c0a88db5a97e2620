// Backend texts (nicknames, room and game texts, messages) on labels: Arabic is drawn shaped
// and right to left, anything else as it came, and a text shown twice is drawn the same.
#include "core/shaped_text.h"

#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

TEST(ShapedText, BackendTextsAreShapedOnceAndOnlyWhenArabic) {
  struct Case {
    const char* what;
    const char* backend;
    bool keepDiacritics;
    const char* shown;
    bool rightToLeft;
  };
  const Case cases[] = {
      {"latin nickname", "player_one", true, "player_one", false},
      {"arabic nickname", "سلام", true, "م\uFEFC\uFEB3", true},
      {"room text with a number", "النتيجة 50%", true, "%50 ﺔﺠﻴﺘﻨﻟا", true},
      {"diacritics kept by default", "مَرْحَبًا", true, "ﺎﺒًﺣَﺮْﻣَ", true},
      {"diacritics dropped on request", "مَرْحَبًا", false, "ﺎﺒﺣﺮﻣ", true},
      {"french", "Béja, Gabès", true, "Béja, Gabès", false},
      {"two lines", "صباح\nKivo", true, "حﺎﺒﺻ\nKivo", true},
      {"empty", "", true, "", false},
  };
  test::Harness h;
  Object* o = h.world().CreateObject("Label");
  auto* label = o->AddComponent<ui::Label>();
  for (const auto& c : cases) {
    SetShapedText(label, c.backend, c.keepDiacritics);
    EXPECT_EQ(label->text, c.shown) << c.what;
    EXPECT_EQ(label->rightToLeft, c.rightToLeft) << c.what;
    // A text that is shown again from what a label already holds is not turned round.
    SetShapedText(label, std::string(label->text), c.keepDiacritics);
    EXPECT_EQ(label->text, c.shown) << c.what;
  }
  SetShapedText(nullptr, "سلام");  // no label: nothing happens
}

}  // namespace
}  // namespace kivo
