/*
 * Fills one coin history row from a backend entry. SetDetails hands the timestamp to DateText and
 * writes the results into those labels that are bound, skipping the others. Gains keep the
 * template's colours, and nothing here restores them after a spending.
 */
#include "rooms/history_detail_holder_behaviour.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/iso_date.h"
#include "core/shaped_text.h"
#include "engine/runtime/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(HistoryDetailHolderBehaviour)

std::string HistoryDetailHolderBehaviour::DateText(std::string_view timestamp) {
  std::optional<IsoDate> parsed = ParseIsoDate(timestamp);
  if (!parsed) return std::string(timestamp);
  // Rounds down before 1970 as well: -0.5 becomes second -1, where the cast alone would give 0.
  auto seconds = static_cast<std::time_t>(std::floor(EpochSeconds(*parsed)));
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return std::string(timestamp);
  char text[80];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mon + 1, local.tm_mday,
                local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

void HistoryDetailHolderBehaviour::SetDetails(std::string _description, std::string _timestamp,
                                              int _kivoCoinAmount, std::string _transactionType) {
  // Descriptions come from the backend and may be Arabic.
  if (title) SetShapedText(title.Get(), _description);
  if (date) date->text = DateText(_timestamp);
  // Compared exactly: a type other than ADD_COINS counts as a spending.
  bool gain = _transactionType == kGain;
  if (kivoCoinAmount) {
    kivoCoinAmount->text = (gain ? "+" : "-") + std::to_string(_kivoCoinAmount);
    if (!gain) kivoCoinAmount->color = Color{1, 0, 0, 1};
  }
  if (!gain && holder && redHolder) holder->sprite = redHolder;
}

}  // namespace kivo
