/*
 * Turns a computed button state into the look of one level button and opens the quiz when it is
 * pressed. Apply stores the lock that SetLevel later checks, so a button never given a state stays
 * locked by default.
 */
#include "games/quiz/level.h"

#include "core/json_reader.h"
#include "core/scene_names.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "games/quiz/quizz_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(Level)

std::string Level::DidLoadLayout() {
  // The partner button is exempt because SetLevel does not use its number.
  if (!isPartnerLevel && (level < 1 || level > kRegularLevels)) return "level must be 1 to 7";
  return {};
}

void Level::Apply(const LevelButtonState& state) {
  isLocked = state.isLocked;
  alreadyPlayed = state.alreadyPlayed;
  object().SetActive(!state.hidden);
  if (myButton) myButton->SetInteractable(!isLocked);
  if (myLabel) myLabel->color = isLocked ? myLockedColor : myUnlockedColor;
  // An open level takes the open tint even if played. A locked one that was played gets the played
  // tint and mark, and no lock mark.
  if (myImage) myImage->color = !isLocked ? unlockedTint : alreadyPlayed ? playedTint : lockedTint;
  if (lockMark) lockMark->SetActive(isLocked && !alreadyPlayed);
  if (playedMark) playedMark->SetActive(alreadyPlayed);
}

void Level::ShowPartnerPicture() {
  if (!isPartnerLevel || partnerLevelUrl.empty() || !partnerLogoImage || !JsonReader::instance)
    return;
  log::Info("partner level url = " + partnerLevelUrl);
  // The callback holds the references themselves, not this button, because the answer may come
  // after the screen has closed.
  JsonReader::instance->DownloadImage(partnerLevelUrl, [image = partnerLogoImage, label = myLabel](
                                                           std::shared_ptr<const Sprite> s) {
    // A failed download leaves the button as it was.
    if (!s || !image) return;
    image->sprite = SpriteRef(s);
    image->object().SetActive(true);
    if (label) label->object().SetActive(false);
  });
}

void Level::SetLevel() {
  if (isLocked) return;
  // The partner quiz leaves the player's regular level unchanged.
  QuizzManager::myLevel = isPartnerLevel ? QuizzManager::myLevel : level;
  world().LoadScene(std::string(isPartnerLevel ? scenes::kPartnerBrainko : scenes::kBrainko));
}

}  // namespace kivo
