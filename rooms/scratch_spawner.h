#pragma once
// The scratch cards' screen: builds itemsToSpawn cards from the card template, each with its
// cover picture (one per card position) and a prize drawn from the scratch cards' data file,
// which kivo-server pays from; shows the refill control with its price when no attempt is
// left. The layout is refused when the covers are fewer than the cards.
//
// Layout: {"type": "ScratchSpawner", "scratchableItemTemplate": "@prefab:ScratchCard",
//          "content": "@./Cards", "itemsToSpawn": 3, "myMiniGameTimer": "@.#MiniGameTimer",
//          "scratchableImages": ["sprites/scratch_cover_0.png", ...],
//          "resetButton": "@./Refill", "resetButtonCostText": "@./Refill/Cost#Label"}
#include <string>
#include <vector>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"

namespace kivo {

class MiniGameTimer;
class ScratchCard;
namespace ui {
class Label;
}

class ScratchSpawner : public Component {
  KIVO_COMPONENT(ScratchSpawner)
 public:
  PrefabRef scratchableItemTemplate;
  Ref<Object> content;
  int itemsToSpawn = 3;
  Ref<MiniGameTimer> myMiniGameTimer;
  // The refill price in coins: the scratch cards' data file's, which kivo-server charges.
  int costReset = 0;
  Ref<Object> resetButton;
  Ref<ui::Label> resetButtonCostText;
  // The covers, one per card position.
  std::vector<SpriteRef> scratchableImages;
  std::string randomStream = "scratch";

  template <class V>
  void Fields(V& v) {
    v.Field("scratchableItemTemplate", scratchableItemTemplate);
    v.Field("content", content);
    v.Field("itemsToSpawn", itemsToSpawn);
    v.Field("myMiniGameTimer", myMiniGameTimer);
    v.Field("resetButton", resetButton);
    v.Field("resetButtonCostText", resetButtonCostText);
    v.Field("scratchableImages", scratchableImages);
    v.Field("randomStream", randomStream);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void SpawnScratchableItems();
  void ShowResetButton(bool _state);
  // New cards for a refill.
  void ResetGame();
  std::vector<ScratchCard*> Cards() const;

 private:
  std::vector<Ref<Object>> cards_;
};

}  // namespace kivo
