/*
 * Keeps the coins and tickets buttons exclusive and reports the chosen method with its price to
 * the participation manager. A selection sets both isSelected flags before refreshing both
 * pictures, because RefreshSprite draws from the flag alone. ReadCount supplies the price at the
 * moment of the call.
 */
#include "rooms/method_buttons.h"

#include <charconv>

#include "engine/runtime/registry.h"
#include "rooms/participation_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(KivoCoinsButton)
KIVO_REGISTER_COMPONENT(KivoTicketsButton)

int MethodButton::ParseCount(const std::string& text) {
  // Skips leading spaces and reads digits up to the first other character: "  120 coins" gives
  // 120. Text that does not start with a number, or one too large for int, gives 0.
  size_t start = text.find_first_not_of(' ');
  int value = 0;
  if (start == std::string::npos ||
      std::from_chars(text.data() + start, text.data() + text.size(), value).ec != std::errc())
    value = 0;
  return value;
}

void MethodButton::Awake() {
  if (!myParticipationManager)
    myParticipationManager.Reset(object().GetComponentInParent<ParticipationManager>());
}

// With neither a label nor a manager, count keeps its last value.
int MethodButton::ReadCount() {
  if (countText)
    count = ParseCount(countText->text);
  else if (myParticipationManager)
    count = myParticipationManager->PriceShown(Method());
  return count;
}

void MethodButton::RefreshSprite() {
  if (buttonImage) buttonImage->sprite = isSelected ? selectedSprite : deselectedSprite;
}

void KivoCoinsButton::Start() {
  RefreshSprite();
  isSelected = true;
  if (otherButton) otherButton->isSelected = false;
  RefreshSprite();
  if (otherButton) otherButton->RefreshSprite();
  if (myParticipationManager)
    myParticipationManager->SetSelectedMethod(ParticipationMethod::KivoCoins, ReadCount());
}

// Changes flags and pictures without calling the manager; that happens in Start and OnClick.
void KivoCoinsButton::OnEnable() {
  // Every visit of a room page starts with coins (the manager resets its method on hide).
  isSelected = true;
  if (otherButton) otherButton->isSelected = false;
  RefreshSprite();
  if (otherButton) otherButton->RefreshSprite();
}

void KivoCoinsButton::OnDisable() {
  RefreshSprite();
}

void KivoCoinsButton::OnClick() {
  if (myParticipationManager)
    myParticipationManager->SetSelectedMethod(ParticipationMethod::KivoCoins, ReadCount());
  isSelected = true;
  if (otherButton) otherButton->isSelected = false;
  RefreshSprite();
  if (otherButton) otherButton->RefreshSprite();
}

void KivoTicketsButton::Start() {
  RefreshSprite();
}

void KivoTicketsButton::OnDisable() {
  // Dropped on hide so that the tickets button is not still shown selected on the next visit.
  isSelected = false;
  RefreshSprite();
}

void KivoTicketsButton::OnClick() {
  if (myParticipationManager)
    myParticipationManager->SetSelectedMethod(ParticipationMethod::KivoTickets, ReadCount());
  isSelected = true;
  if (otherButton) otherButton->isSelected = false;
  RefreshSprite();
  if (otherButton) otherButton->RefreshSprite();
}

}  // namespace kivo
