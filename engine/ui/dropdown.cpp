/*
 * Keeps a selected index into a list of options, shows it in a caption and opens a list to choose
 * from. Show borrows the template object: it saves the template's place, moves it under the root
 * canvas above a full-size blocker and fills it with rows from MakeItem. A press on a row goes
 * through Choose to Set and then Hide, a press on the blocker straight to Hide. Hide destroys rows
 * and blocker and puts the template back, so a change to what Show alters needs its counterpart in
 * Hide.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/style.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(Dropdown)

Dropdown::~Dropdown() = default;

std::string Dropdown::DidLoadLayout() {
  if (itemHeight < 0) return "itemHeight must not be negative";
  if (listTemplate && !listTemplate->GetComponent<RectTransform>())
    return "the template needs a RectTransform";
  if (!itemPrefab.Empty()) {
    std::string error;
    if (!world().layouts().PrefabExists(itemPrefab.name, error)) return error;
  }
  value_ = options.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
  return {};
}

void Dropdown::OnEnable() {
  Selectable::OnEnable();
  // An open list is using the template, so it is left alone.
  if (listTemplate && !expanded_) listTemplate->SetActive(false);
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  // The rows and the blocker live under the root canvas, so disabling this object alone would not
  // remove them.
  Hide();
  Selectable::OnDisable();
}

void Dropdown::SetValue(int index) {
  Set(index, true);
}
void Dropdown::SetValueWithoutNotify(int index) {
  Set(index, false);
}

void Dropdown::Set(int index, bool notify) {
  // With three options, index 7 selects 2; an empty list gives 0.
  int clamped = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
  if (clamped == value_) {
    // An unchanged index still refreshes the caption, as the option's text may have changed, but
    // listeners are not called.
    RefreshShownValue();
    return;
  }
  value_ = clamped;
  RefreshShownValue();
  if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
  // With no options value_ is 0 but points at nothing, so the caption is cleared and the image
  // switched off.
  const OptionData* o = value_ >= 0 && value_ < static_cast<int>(options.size())
                            ? &options[static_cast<size_t>(value_)]
                            : nullptr;
  if (Label* l = captionText.Get()) l->text = o ? o->text : "";
  if (Image* img = captionImage.Get()) {
    img->sprite = o ? o->image : SpriteRef();
    img->SetEnabled(o && img->sprite);
  }
}

void Dropdown::ClearOptions() {
  options.clear();
  // Listeners are not told, and an open list keeps its rows until it is reopened.
  value_ = 0;
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
  for (auto& t : texts) options.push_back({t, {}});
  RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
  options.insert(options.end(), more.begin(), more.end());
  RefreshShownValue();
}

void Dropdown::OnPointerClick(const PointerEventData&) {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  if (expanded_)
    Hide();
  else
    Show();
}

// index must be a valid option, which Show's loop ensures. Null comes back when the prefab cannot
// be instantiated.
Object* Dropdown::MakeItem(Object& parent, int index) {
  const OptionData& o = options[static_cast<size_t>(index)];
  Style& style = Style::Get();
  Object* item = nullptr;
  if (!itemPrefab.Empty()) {
    item = world().layouts().Instantiate(itemPrefab, &parent);
    if (!item) return nullptr;
    if (Object* l = item->Find("Item Label"))
      if (auto* label = l->GetComponent<Label>()) label->text = o.text;
    if (Object* i = item->Find("Item Image"))
      if (auto* image = i->GetComponent<Image>()) {
        image->sprite = o.image;
        image->SetEnabled(static_cast<bool>(o.image));
      }
  } else {
    item = world().CreateObject("Item " + std::to_string(index), &parent);
    auto* bg = item->AddComponent<Image>();
    bg->color = index == value_ ? style.Color("selection") : style.Color("surface");
    item->AddComponent<Button>();
    Object* labelObject = world().CreateObject("Item Label", item);
    auto& lrt = RectOf(*labelObject);
    lrt.Stretch();
    float pad = style.Spacing("m");
    // With a centred pivot and pad 16, the label ends up 16 narrower and 8 to the right: 8 free on
    // each side.
    lrt.anchoredPosition = {pad * 0.5f, 0};
    lrt.sizeDelta = {-pad, 0};
    auto* label = labelObject->AddComponent<Label>();
    label->text = o.text;
    label->fontSize = style.TypeSize("body");
    label->color = style.Color("text");
    label->alignment = TextAnchor::MiddleLeft;
    label->wrapping = false;
    label->raycastTarget = false;
  }
  auto* button = item->GetComponent<Button>();
  if (!button) button = item->AddComponent<Button>();
  // The row may outlive the dropdown, so the listener holds a Ref and tests it.
  Ref<Dropdown> self(this);
  button->onClick.AddListener([self, index] {
    if (self) self->Choose(index);
  });
  return item;
}

void Dropdown::Choose(int index) {
  // onValueChanged runs while the list is still open.
  SetValue(index);
  Hide();
}

void Dropdown::Show() {
  if (expanded_ || !IsActiveAndEnabled()) return;
  Object* tmpl = listTemplate.Get();
  Canvas* canvas = RootCanvasOf(object());
  if (!tmpl || !canvas) {
    log::Warning("Dropdown " + object().Path() + ": no list template to show");
    return;
  }
  // The rects read below must be current.
  EnsureLayout(object());
  auto& trt = RectOf(*tmpl);
  homeParent_.Reset(tmpl->parent());
  homeIndex_ = tmpl->SiblingIndex();
  homeAnchorMin_ = trt.anchorMin;
  homeAnchorMax_ = trt.anchorMax;
  homePivot_ = trt.pivot;
  homePosition_ = trt.anchoredPosition;
  homeSize_ = trt.sizeDelta;
  // Where the list would stand in its place, in canvas units.
  if (homeParent_)
    if (auto* prt = homeParent_->GetComponent<RectTransform>()) trt.Apply(prt->rect());
  // Read before the anchors change below, which would lose the place.
  Rect at = trt.CanvasRect();

  Object& root = canvas->object();
  // A transparent blocker under the list closes it on a press anywhere else.
  Object* blocker = world().CreateObject("Blocker", &root);
  RectOf(*blocker).Stretch();
  auto* shade = blocker->AddComponent<Image>();
  shade->color = kivo::Color{0, 0, 0, 0};
  Ref<Dropdown> self(this);
  blocker->AddComponent<Button>()->onClick.AddListener([self] {
    if (self) self->Hide();
  });
  blocker_.Reset(blocker);

  tmpl->SetParent(&root);
  // Last among the siblings, so the list lies above the blocker and gets presses first.
  tmpl->SetAsLastSibling();
  // With both anchors at one point, sizeDelta is the size itself, and the pivot at 0, 0 makes
  // anchoredPosition the corner.
  trt.anchorMin = trt.anchorMax = trt.pivot = {0, 0};
  trt.sizeDelta = {at.width, at.height};
  trt.anchoredPosition = {at.x, at.y};

  Object* content = tmpl;
  if (auto* scroll = tmpl->GetComponentInChildren<ScrollRect>(true); scroll && scroll->content)
    content = &scroll->content->object();
  float rowHeight = itemHeight > 0 ? itemHeight : Style::Get().Spacing("rowHeight");
  bool grouped = content->GetComponent<LayoutGroup>() != nullptr;
  items_.clear();
  for (int i = 0; i < static_cast<int>(options.size()); ++i) {
    Object* item = MakeItem(*content, i);
    if (!item) continue;
    items_.emplace_back(item);
    auto& irt = RectOf(*item);
    if (grouped) {
      auto* e = item->GetComponent<LayoutElement>();
      if (!e) e = item->AddComponent<LayoutElement>();
      // A negative height counts as unset; a prefab's own value wins.
      if (e->preferredHeight < 0) e->preferredHeight = rowHeight;
    } else {
      // Rows hang from the top edge: at height 80, row 2 starts at -160.
      irt.anchorMin = {0, 1};
      irt.anchorMax = {1, 1};
      irt.pivot = {0.5f, 1};
      irt.sizeDelta = {0, rowHeight};
      irt.anchoredPosition = {0, -rowHeight * static_cast<float>(i)};
    }
  }
  // Without a layout group or fitter the scroll content is sized here to hold the rows: five of 80
  // need 400.
  if (content != tmpl && !grouped && !content->GetComponent<ContentSizeFitter>()) {
    auto& crt = RectOf(*content);
    crt.SetSizeWithCurrentAnchors(1, rowHeight * static_cast<float>(options.size()));
  }
  tmpl->SetActive(true);
  expanded_ = true;
  MarkLayoutDirty(root);
}

void Dropdown::Hide() {
  if (!expanded_) return;
  // Cleared first, so a nested call returns at once.
  expanded_ = false;
  for (auto& item : items_)
    if (item) {
      item->SetActive(false);
      world().Destroy(item.Get());
    }
  items_.clear();
  if (blocker_) {
    blocker_->SetActive(false);
    world().Destroy(blocker_.Get());
  }
  blocker_.Reset(nullptr);
  if (Object* tmpl = listTemplate.Get()) {
    tmpl->SetActive(false);
    // With the old parent gone or being destroyed, the template stays under the root canvas.
    if (homeParent_ && !homeParent_->IsDestroying()) {
      tmpl->SetParent(homeParent_.Get());
      tmpl->SetSiblingIndex(homeIndex_);
    }
    // Without this the next Show would save the flattened anchors as the template's home.
    if (auto* trt = tmpl->GetComponent<RectTransform>()) {
      trt->anchorMin = homeAnchorMin_;
      trt->anchorMax = homeAnchorMax_;
      trt->pivot = homePivot_;
      trt->anchoredPosition = homePosition_;
      trt->sizeDelta = homeSize_;
    }
  }
  MarkLayoutDirty(object());
}

}  // namespace kivo::ui
