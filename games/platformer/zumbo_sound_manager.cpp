/*
 * Plays the platformer's music and effects through separate audio sources and keeps the player's
 * sound settings in the local store. Awake claims the single instance and listens for scene loads,
 * so that the music and enemy sources are found again in each new scene by tag. Start applies the
 * stored settings, and the icon methods change volume, stored value and indicator together. For
 * all three settings a stored 1 means off. Loading the main screen destroys the manager.
 */
#include "games/platformer/zumbo_sound_manager.h"

#include "core/scene_names.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/button.h"
#include "engine/ui/toggle.h"

namespace kivo::zumbo {

KIVO_REGISTER_COMPONENT(ZumboSoundManager)
KIVO_REGISTER_COMPONENT(ButtonSfx)

namespace {
int StoredInt(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  // Without a store the answer is 0, which leaves music, effects and vibration on.
  return store ? store->GetInt(key) : 0;
}
void StoreInt(std::string_view key, int value) {
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(key, value);
    store->Save();
  }
}
}  // namespace

void ZumboSoundManager::Awake() {
  // An object that fails to claim the instance registers no listener and prepares no sounds.
  if (!ClaimInstance()) return;
  // Records are named after their clips before anything in the scene can ask for one.
  for (auto* list : {&musicSounds, &sfxSounds})
    for (auto& s : *list)
      if (s.clip) s.name = s.clip->name;
  // The manager outlives the scene that brought it: every later scene rebinds the channels
  // it finds there, and the main screen ends the platformer's sound.
  sceneListener_ = world().AddSceneLoadedListener([this](const std::string& scene) {
    if (scene == scenes::kMain) {
      destroySoundManager();
      return;
    }
    if (Object* music = world().FindWithTag("Music"))
      if (auto* source = music->GetComponent<AudioSource>()) musicSource.Reset(source);
    if (Object* player = world().FindWithTag("Player"))
      if (auto* source = player->GetComponent<AudioSource>()) enemySfxSource.Reset(source);
  });
}

void ZumboSoundManager::OnDestroy() {
  // The listener captures this object, so it must be removed before the object is gone.
  if (sceneListener_) world().RemoveSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
}

void ZumboSoundManager::Start() {
  if (instance != this) return;
  if (world().activeSceneName() == scenes::kMain) {
    destroySoundManager();
    return;
  }
  if (Object* music = world().FindWithTag("Music"))
    if (auto* source = music->GetComponent<AudioSource>()) musicSource.Reset(source);
  if (Object* player = world().FindWithTag("Player"))
    if (auto* source = player->GetComponent<AudioSource>()) enemySfxSource.Reset(source);
  // A clip already set on the source is kept; "Theme" is only the fallback.
  if (musicSource && !musicSource->clip) PlayMusic("Theme");

  if (StoredInt(keys::kMusicToggle) == 1) {
    SetMusicVolume(0);
    Show(musicToggle, false);
  } else {
    SetMusicVolume(kMusicVolume);
    Show(musicToggle, true);
  }
  if (StoredInt(keys::kSfxToggle) == 1) {
    SetSfxVolume(0);
    Show(sfxToggle, false);
  } else {
    SetSfxVolume(1);
    Show(sfxToggle, true);
  }
  // The vibration toggle writes 1 for off, so 1 is read as off.
  vibrationOn_ = StoredInt(keys::kVibrationToggle) != 1;
  // This indicator means "vibration is off", the reverse of the music and effects indicators,
  // which show while their sound is on.
  Show(vibrationToggle, !vibrationOn_);
}

const sound* ZumboSoundManager::FindSound(const std::vector<sound>& list,
                                          const std::string& name) const {
  // Returns the first match that has a clip. The pointer leads into the list itself, so it holds
  // only while the list is unchanged.
  for (auto& s : list)
    if (s.name == name && s.clip) return &s;
  log::Warning("sound not found");
  return nullptr;
}

void ZumboSoundManager::SetSfxVolume(float volume) {
  if (sfxSource) sfxSource->SetVolume(volume);
  if (playerSfxSource) playerSfxSource->SetVolume(volume);
}

void ZumboSoundManager::SetMusicVolume(float volume) {
  if (musicSource) musicSource->SetVolume(volume);
}

void ZumboSoundManager::Show(const Ref<Object>& indicator, bool shown) {
  if (indicator) indicator->SetActive(shown);
}

void ZumboSoundManager::PlayMusic(std::string name) {
  const sound* s = FindSound(musicSounds, name);
  if (!s || !musicSource) return;
  musicSource->clip = s->clip;
  musicSource->loop = true;
  musicSource->Play();
}

void ZumboSoundManager::PlaySFX(std::string name) {
  const sound* s = FindSound(sfxSounds, name);
  // Played as a one-shot, without replacing the source's clip, unlike the methods below.
  if (s && sfxSource) sfxSource->PlayOneShot(s->clip);
}

void ZumboSoundManager::PlaySFXPlayer(std::string name) {
  const sound* s = FindSound(sfxSounds, name);
  // A busy source is left alone, so calling this every frame does not restart the sound. A
  // different sound asked for meanwhile is dropped.
  if (!s || !playerSfxSource || playerSfxSource->isPlaying()) return;
  playerSfxSource->clip = s->clip;
  playerSfxSource->loop = true;
  playerSfxSource->Play();
}

void ZumboSoundManager::PlaySlideSFX() {
  PlaySFXPlayer("slide");
}

// Stops whatever loops on the player's source, including the score counting sound, not just the
// slide.
void ZumboSoundManager::StopSlideSFX() {
  if (playerSfxSource) playerSfxSource->Stop();
}

void ZumboSoundManager::StopSFX() {
  if (sfxSource) sfxSource->Stop();
}

void ZumboSoundManager::PlaySFXonUpdate(std::string name) {
  const sound* s = FindSound(sfxSounds, name);
  if (!s || !enemySfxSource || enemySfxSource->isPlaying()) return;
  enemySfxSource->clip = s->clip;
  // Not looped: repeated calls start it again only after the clip has ended, so the sound fades
  // out of use once the calls cease.
  enemySfxSource->loop = false;
  enemySfxSource->Play();
}

void ZumboSoundManager::StopSFXonUpdate() {
  if (enemySfxSource) enemySfxSource->Stop();
}

void ZumboSoundManager::StopEnemySFX(std::string name) {
  // Clears the clip only when it is the named one, so one enemy cannot remove another's sound.
  if (enemySfxSource && enemySfxSource->clip && enemySfxSource->clip->name == name)
    enemySfxSource->clip = AudioClipRef();
}

void ZumboSoundManager::ToggleMusicMixer() {
  // An exact match is needed to count as on. Any other volume, or a missing source, takes the
  // branch that turns music on.
  if (musicSource && musicSource->volume == kMusicVolume)
    iconMusicOff();
  else
    iconMusicOn();
}

void ZumboSoundManager::ToggleSfxMixer() {
  if (sfxSource && sfxSource->volume == 1)
    iconSfxOff();
  else
    iconSfxOn();
}

void ZumboSoundManager::ToggleVibration() {
  if (vibrationOn_)
    iconVibrationOff();
  else
    iconVibrationOn();
}

void ZumboSoundManager::iconMusicOff() {
  SetMusicVolume(0);
  StoreInt(keys::kMusicToggle, 1);
  Show(musicToggle, false);
}

void ZumboSoundManager::iconMusicOn() {
  SetMusicVolume(kMusicVolume);
  StoreInt(keys::kMusicToggle, 0);
  Show(musicToggle, true);
}

void ZumboSoundManager::iconSfxOff() {
  SetSfxVolume(0);
  StoreInt(keys::kSfxToggle, 1);
  Show(sfxToggle, false);
}

void ZumboSoundManager::iconSfxOn() {
  SetSfxVolume(1);
  StoreInt(keys::kSfxToggle, 0);
  Show(sfxToggle, true);
}

void ZumboSoundManager::iconVibrationOff() {
  vibrationOn_ = false;
  StoreInt(keys::kVibrationToggle, 1);
  Show(vibrationToggle, true);
}

void ZumboSoundManager::iconVibrationOn() {
  vibrationOn_ = true;
  StoreInt(keys::kVibrationToggle, 0);
  Show(vibrationToggle, false);
}

void ZumboSoundManager::destroySoundManager() {
  // Destroys the whole tree the manager sits in, not just its own object.
  world().Destroy(&object().Root());
}

void ButtonSfx::Start() {
  auto click = [] {
    // The manager is looked up at each click because it may have been destroyed since the listener
    // was added.
    if (auto* sm = ZumboSoundManager::Get()) sm->PlaySFX("square btn click");
  };
  // Walks the objects present at this moment; buttons and toggles created later get no click sound
  // from here.
  for (Object* root : world().AllRoots()) {
    for (auto* b : root->GetComponentsInChildren<ui::Button>(true)) b->onClick.AddListener(click);
    for (auto* t : root->GetComponentsInChildren<ui::Toggle>(true))
      t->onValueChanged.AddListener([click](bool) { click(); });
  }
}

}  // namespace kivo::zumbo
