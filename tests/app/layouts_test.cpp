// Every layout and template under assets/ must load: a broken layout never lands.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/runtime/layout.h"
#include "tests/support/harness.h"

namespace kivo::test {

TEST(Assets, EveryLayoutAndTemplateLoads) {
  Harness h;
  namespace fs = std::filesystem;
  int checked = 0;
  std::string failures;
  for (const char* folder : {"scenes", "prefabs"}) {
    fs::path dir = fs::path(KIVO_ASSETS_DIR) / folder;
    if (!fs::exists(dir)) continue;
    for (auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".json" || entry.path().filename() == "build_order.json")
        continue;
      std::string rel = fs::relative(entry.path(), KIVO_ASSETS_DIR).string();
      std::string error;
      const nlohmann::json* doc = h.world().layouts().File(rel, error);
      auto tree = doc ? h.world().layouts().BuildFromText(doc->dump(), rel, error) : std::nullopt;
      if (!tree) failures += error + "\n";
      // A layout says what differs from the defaults and nothing else.
      if (doc)
        for (auto& e : h.world().layouts().SettingsAtDefault(*doc, rel)) failures += e + "\n";
      ++checked;
    }
  }
  EXPECT_TRUE(failures.empty()) << failures;
  // Scenes named in the build order exist.
  for (int i = 0; i < h.world().sceneCount(); ++i) {
    auto name = h.world().SceneNameAt(i);
    EXPECT_TRUE(fs::exists(fs::path(KIVO_ASSETS_DIR) / "scenes" / (name + ".json")))
        << "scene " << name << " is in the build order but has no layout";
  }
  (void)checked;
}

}  // namespace kivo::test
