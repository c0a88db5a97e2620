#pragma once
// A choice among options (text and picture). Pressing it opens a list built from its
// template above everything else on the canvas; choosing a row sets value and closes the
// list, and a press outside the list closes it too.
#include <string>
#include <vector>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/event.h"
#include "engine/runtime/layout.h"
#include "engine/ui/selectable.h"

namespace kivo::ui {

class Label;
class Image;
class RectTransform;

struct OptionData {
  std::string text;
  SpriteRef image;
  template <class V>
  void Fields(V& v) {
    v.Field("text", text);
    v.Field("image", image);
  }
};

class Dropdown : public Selectable {
  KIVO_COMPONENT(Dropdown)
 public:
  Ref<Object> listTemplate;  // the inactive list panel shown when open
  Ref<Label> captionText;
  Ref<Image> captionImage;
  // A row of the list: a Button with children "Item Label" (Label) and "Item Image" (Image).
  // Without one, plain rows in the shared style are made.
  PrefabRef itemPrefab;
  float itemHeight = 0;  // 0: the style's row height
  std::vector<OptionData> options;
  Event<int> onValueChanged;

  ~Dropdown() override;

  template <class V>
  void Fields(V& v) {
    SelectableFields(v);
    v.Field("template", listTemplate);
    v.Field("captionText", captionText);
    v.Field("captionImage", captionImage);
    v.Field("itemPrefab", itemPrefab);
    v.Field("itemHeight", itemHeight);
    v.Field("options", options);
    v.Field("value", value_);
    v.Field("onValueChanged", onValueChanged);
    v.Op("SetValue", &Dropdown::SetValue);
    v.Op("Show", &Dropdown::Show);
    v.Op("Hide", &Dropdown::Hide);
    v.Op("ClearOptions", &Dropdown::ClearOptions);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;
  void OnDisable() override;

  int value() const { return value_; }
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  void RefreshShownValue();
  void ClearOptions();
  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& more);

  void Show();
  void Hide();
  bool IsExpanded() const { return expanded_; }
  // The rows of the open list, in option order.
  const std::vector<Ref<Object>>& items() const { return items_; }

  void OnPointerClick(const PointerEventData& e) override;

 private:
  void Set(int index, bool notify);
  void Choose(int index);
  Object* MakeItem(Object& parent, int index);

  int value_ = 0;
  bool expanded_ = false;
  std::vector<Ref<Object>> items_;
  Ref<Object> blocker_;
  // Where the template lives while the list is closed.
  Ref<Object> homeParent_;
  int homeIndex_ = 0;
  Vec2 homeAnchorMin_, homeAnchorMax_, homePivot_, homePosition_, homeSize_;
};

}  // namespace kivo::ui
