#pragma once
// One row of the player's coin history: the description as its title, the date in the
// player's local time (month/day/year hours:minutes:seconds, 24-hour clock) and the amount with
// its sign. A spending gets the red background and a pure red amount.
//
// Layout (on the row template's root):
//   {"type": "HistoryDetailHolderBehaviour", "title": "@Title#Label", "date": "@Date#Label",
//    "kivoCoinAmount": "@Amount#Label", "holder": "@.#Image",
//    "redHolder": "sprites/history_row_red.png"}
#include <string>
#include <string_view>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class Image;
class Label;
}  // namespace ui

class HistoryDetailHolderBehaviour : public Component {
  KIVO_COMPONENT(HistoryDetailHolderBehaviour)
 public:
  static constexpr std::string_view kGain = "ADD_COINS";

  Ref<ui::Label> title;
  Ref<ui::Label> date;
  Ref<ui::Label> kivoCoinAmount;
  Ref<ui::Image> holder;
  SpriteRef redHolder;

  template <class V>
  void Fields(V& v) {
    v.Field("title", title);
    v.Field("date", date);
    v.Field("kivoCoinAmount", kivoCoinAmount);
    v.Field("holder", holder);
    v.Field("redHolder", redHolder);
  }

  void SetDetails(std::string _description, std::string _timestamp, int _kivoCoinAmount,
                  std::string _transactionType);

  // TIMESTAMP in the device's local time as "MM/dd/yyyy HH:mm:ss"; a text that does not read
  // as a date is shown as it came.
  static std::string DateText(std::string_view timestamp);
};

}  // namespace kivo
