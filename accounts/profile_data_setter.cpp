/*
 * Shows the stored profile with its completion count, edits it and handles the gift for a complete
 * one. The local store is the source of what is shown: SetProfileData draws from it, and Save
 * writes to it only once the backend has answered, then draws again. An edit runs from
 * ShowEditableContent, which fills the editor and clears the touched flags, through
 * EditProfileData and ComposeForm to Save. For the gift, giftClaimed starts from the stored flag
 * and ReadGiftState corrects it from the backend. The flags saving_ and claiming_ keep a second
 * request from starting while one is under way.
 */
#include "accounts/profile_data_setter.h"

#include "accounts/date_dropdown_controller.h"
#include "accounts/input_field_validation.h"
#include "accounts/language_manager.h"
#include "accounts/localize_dropdown.h"
#include "accounts/location_converter.h"
#include "core/api.h"
#include "core/constants.h"
#include "core/endpoints.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "engine/json/escape.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/text/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "rooms/money_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ProfileDataSetter)

namespace {

constexpr std::string_view kTable = "Profile";
constexpr std::string_view kEmptyValue = "--";

// A missing store reads as an empty value, which the rest of the code treats like an item not
// filled in.
std::string Stored(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(key) : std::string();
}

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  // Text of blanks alone ends here; otherwise substr would be given npos as its start and throw.
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// The placeholder "--" is treated as missing, also with blanks around it, so a stored placeholder
// cannot raise the completion count.
bool Counts(std::string_view value) {
  std::string t = Trim(value);
  return !t.empty() && t != kEmptyValue;
}

std::string FieldText(const Ref<ui::InputField>& field) {
  return field ? field->text() : std::string();
}

void SetActive(const Ref<Object>& o, bool active) {
  if (o) o->SetActive(active);
}

void SetActive(const Ref<ui::Button>& b, bool active) {
  if (b) b->object().SetActive(active);
}

std::string ChosenText(const Ref<ui::Dropdown>& list) {
  if (!list) return {};
  int i = list->value();
  // Covers an empty list, whose value points at no option; callers get an empty text.
  if (i < 0 || i >= static_cast<int>(list->options.size())) return {};
  return list->options[static_cast<size_t>(i)].text;
}

// The stored location in the selected language, as the governorate tables name it.
std::string LocationShown(const std::string& stored) {
  // French is the fallback for every code but "AR" and "EN", including the empty code before a
  // locale is loaded.
  const std::string code = LanguageManager::SelectedCode();
  if (code == "AR") return LocationConverter::ToArabic(stored);
  if (code == "EN") return LocationConverter::ToEnglish(stored);
  return LocationConverter::ToFrench(stored);
}

// The Ref is taken by value so that the coroutine keeps its own copy across the wait, and it is
// tested again afterwards because the object may be gone by then.
Task<> ShowFor(Ref<Object> feedback, float seconds) {
  if (!feedback) co_return;
  feedback->SetActive(true);
  co_await WaitSeconds{seconds};
  if (feedback) feedback->SetActive(false);
}

}  // namespace

std::string ProfileDataSetter::DidLoadLayout() {
  if (profileEditUrl.empty()) return "profileEditUrl must name the profile update path";
  return {};
}

void ProfileDataSetter::Start() {
  SetProfileData();
  giftClaimed = Stored(keys::kGiftClaimed) == "true";
  // SetProfileData has already drawn the gift controls, before the stored flag was read, so they
  // are hidden again here.
  if (giftClaimed) HideGift();
  // The stored flag may be older than the account's: a gift claimed on another device, or
  // one whose answer was lost.
  StartTask(ReadGiftState());
}

// Gives 0 to 6, read from the store: what is typed in the editor does not count until it is saved.
// The e-mail is shown on the profile but is not one of the items.
int ProfileDataSetter::CountProgression() {
  int count = 0;
  for (std::string_view key :
       {keys::kNickname.name, keys::kFullName.name, keys::kLocation.name, keys::kPhoneNumber.name,
        keys::kGender.name, keys::kDateOfBirth.name})
    if (Counts(Stored(key))) ++count;
  return count;
}

void ProfileDataSetter::SetProfileData() {
  SetActive(editableContent, false);
  SetActive(noEditableContent, true);
  const std::string nickname = Stored(keys::kNickname);
  if (emailText) emailText->SetText(Stored(keys::kEmail));
  for (const Ref<ui::Label>& l : {nicknameText1, nicknameText2})
    if (l) SetShapedText(l.Get(), nickname);
  if (fullNameText) SetShapedText(fullNameText.Get(), Stored(keys::kFullName));
  // Must be set before FillEditor below, which marks the gender from this member.
  gender = Stored(keys::kGender);

  const auto& loc = text::Localization::Shared();
  struct Item {
    std::string value;
    const Ref<ui::Label>& label;
    const Ref<ui::Image>& image;
    const Ref<Object>& status;
  };
  // The two known stored values double as keys of the string table; other text is shown as it is.
  std::string genderShown =
      gender == "female" || gender == "male" ? loc.Get(kTable, gender) : gender;
  std::string location = Stored(keys::kLocation);
  const Item items[] = {
      {genderShown, genderText, genderStatusImage, genderStatusText},
      {Stored(keys::kDateOfBirth), dateOfBirthText, dateOfBirthStatusImage, dateOfBirthStatusText},
      {Counts(location) ? LocationShown(Trim(location)) : std::string(), locationText,
       locationStatusImage, locationStatusText},
      {Stored(keys::kPhoneNumber), phoneNumberText, phoneNumberStatusImage, phoneNumberStatusText},
  };
  // An item that is missing shows "--", the incomplete image and its status object; a filled one
  // shows its value and hides the status.
  for (const Item& item : items) {
    const bool done = Counts(item.value);
    if (item.label) SetShapedText(item.label.Get(), done ? item.value : std::string(kEmptyValue));
    if (item.image) item.image->sprite = done ? completedImg : incompletedImg;
    SetActive(item.status, !done);
  }
  FillEditor();
  DrawProgression(CountProgression());
}

void ProfileDataSetter::DrawProgression(int count) {
  if (progressionText)
    progressionText->SetText(std::to_string(count) + " / " + std::to_string(kItems));
  // With a count of 4, images 0 to 3 are on and the later ones off.
  for (size_t i = 0; i < progressionImages.size(); ++i)
    SetActive(progressionImages[i], static_cast<int>(i) < count);
  if (giftClaimed) {
    HideGift();
    return;
  }
  // Both buttons keep their actions: a profile completed during this visit finds the
  // animated one ready.
  SetActive(claimGiftButton, count < kItems);
  SetActive(animatedGiftButton, count >= kItems);
  SetActive(descriptionProgressionText, true);
}

// The count and its images stay visible; only the two buttons and the description go.
void ProfileDataSetter::HideGift() {
  SetActive(claimGiftButton, false);
  SetActive(animatedGiftButton, false);
  SetActive(descriptionProgressionText, false);
}

// The texts are set without notifying, so that filling the fields does not run their change
// actions as if the player had typed.
void ProfileDataSetter::FillEditor() {
  if (editableNickNameInput) editableNickNameInput->SetTextWithoutNotify(Stored(keys::kNickname));
  if (editableFullNameInput) editableFullNameInput->SetTextWithoutNotify(Stored(keys::kFullName));
  if (editablePhoneNumberInput)
    editablePhoneNumberInput->SetTextWithoutNotify(Stored(keys::kPhoneNumber));
  SetActive(femaleStatus, gender == "female");
  SetActive(maleStatus, gender == "male");
}

void ProfileDataSetter::SelectStoredLocation() {
  if (!editableLocationInput) return;
  // The editor may open before its list ran once: the options are built first.
  if (auto* names = editableLocationInput->object().GetComponent<LocalizeDropdown>())
    if (editableLocationInput->options.size() != names->options.size())
      names->UpdateDropdown(LanguageManager::SelectedCode());
  // Both sides are compared in English, so a location saved in one language is found in a list
  // shown in another: a stored "Béja" matches the option "Beja".
  const std::string stored = LocationConverter::ToEnglish(Trim(Stored(keys::kLocation)));
  int index = 0;
  for (size_t i = 0; i < editableLocationInput->options.size(); ++i)
    if (LocationConverter::ToEnglish(editableLocationInput->options[i].text) == stored) {
      index = static_cast<int>(i);
      break;
    }
  // With no match the list shows its first option. That does not alter the profile, as ComposeForm
  // reads the list only when locationTouched_ is set.
  editableLocationInput->SetValueWithoutNotify(index);
}

// Puts the stored year-month-day text into the three lists. The controller's change actions are
// detached first, so they do not react while the lists are only partly set.
void ProfileDataSetter::SelectStoredDate() {
  DateDropdownController* dates = dateDropdownController.Get();
  if (!dates || !dates->yearDropdown || !dates->monthDropdown || !dates->dayDropdown) return;
  const std::string raw = Stored(keys::kDateOfBirth);
  log::Info("Raw Date of Birth: " + raw);
  dates->DetachChangeActions();
  std::vector<std::string> parts;
  // Splits at each dash: "2001-04-09" gives "2001", "04" and "09". An empty text gives one empty
  // part, so it takes the branch for a wrong count below, without the error message.
  for (size_t start = 0;;) {
    size_t dash = raw.find('-', start);
    parts.push_back(
        raw.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) break;
    start = dash + 1;
  }
  // Matches the option text exactly; when nothing matches, the first entry is selected and 0
  // returned.
  auto select = [](ui::Dropdown& list, std::string_view text) {
    int index = 0;
    for (size_t i = 0; i < list.options.size(); ++i)
      if (list.options[i].text == text) {
        index = static_cast<int>(i);
        break;
      }
    list.SetValueWithoutNotify(index);
    return index;
  };
  if (parts.size() != 3) {
    dates->Initialize();
    if (!raw.empty()) log::Error("Invalid Date of Birth format. Expected format: yyyy-MM-dd.");
    for (auto* l :
         {dates->monthDropdown.Get(), dates->yearDropdown.Get(), dates->dayDropdown.Get()})
      l->SetValueWithoutNotify(0);
    return;
  }
  int y = select(*dates->yearDropdown, parts[0]);
  log::Info("Setting Year: " + parts[0] + " (Index: " + std::to_string(y) + ")");
  int month = 0;
  // The digit test and the cut to three characters keep stoi from throwing on other text or on a
  // number too large. "04" gives 4; text that is not a number leaves month at 0, and MonthNameIn
  // is then not asked.
  if (!parts[1].empty() && parts[1].find_first_not_of("0123456789") == std::string::npos)
    month = std::stoi(parts[1].substr(0, 3));
  select(*dates->monthDropdown,
         month ? DateDropdownController::MonthNameIn(month, LanguageManager::SelectedCode()) : "");
  // Comes after year and month are selected and before the day is looked up, so the search runs on
  // the day list as UpdateDays leaves it.
  dates->UpdateDays();
  dates->AttachChangeActions();
  // A one-digit day is padded, "9" to "09", because the search compares whole texts.
  std::string day = parts[2].size() == 1 ? "0" + parts[2] : parts[2];
  int d = select(*dates->dayDropdown, day);
  log::Info("Setting Day: " + day + " (Index: " + std::to_string(d) + ")");
}

// Opens the editor on the stored values. The fields start as valid because they are filled without
// notifying, and an optional field left empty is never judged.
void ProfileDataSetter::ShowEditableContent() {
  for (const Ref<ui::InputField>& f :
       {editableNickNameInput, editableFullNameInput, editablePhoneNumberInput})
    if (f)
      if (auto* check = f->object().GetComponent<InputFieldValidation>()) check->validate = true;
  SetActive(editableContent, true);
  SetActive(noEditableContent, false);
  FillEditor();
  SelectStoredDate();
  SelectStoredLocation();
  // Cleared last, so that setting the lists above does not count as a change by the player.
  dateTouched_ = locationTouched_ = false;
}

// Changes only the member and the two marks. The store follows in Save, and SetProfileData reads
// the stored gender again, which drops an unsaved choice.
void ProfileDataSetter::SetGender(std::string value) {
  gender = std::move(value);
  SetActive(femaleStatus, gender == "female");
  SetActive(maleStatus, gender == "male");
}

// Builds the form to send, or nothing when a rule fails. invalidDate tells the caller that the
// date was the reason, the one refusal that gets its own feedback there.
std::optional<ProfileForm> ProfileDataSetter::ComposeForm(bool& invalidDate) const {
  invalidDate = false;
  ProfileForm form{.nickName = FieldText(editableNickNameInput),
                   .fullName = FieldText(editableFullNameInput),
                   .phoneNumber = FieldText(editablePhoneNumberInput),
                   .gender = gender};
  // Optional items may stay empty; what is typed must follow its rule.
  if (!InputFieldValidation::NicknameRule(form.nickName)) {
    log::Info("The nickname is not valid: nothing is sent.");
    return std::nullopt;
  }
  if (!form.fullName.empty() && !InputFieldValidation::FullNameRule(form.fullName)) {
    log::Info("The full name is not valid: nothing is sent.");
    return std::nullopt;
  }
  if (!form.phoneNumber.empty() && !InputFieldValidation::PhoneNumberRule(form.phoneNumber)) {
    log::Info("The phone number is not valid: nothing is sent.");
    return std::nullopt;
  }
  // The backend gets the English name whichever language the list or the store uses. An untouched
  // list is ignored, since it may be showing its first option merely for lack of a match.
  form.location = LocationConverter::ToEnglish(locationTouched_ ? ChosenText(editableLocationInput)
                                                                : Trim(Stored(keys::kLocation)));
  // An untouched date is sent back exactly as stored, even when empty, instead of being composed
  // from lists that may show defaults.
  if (!dateTouched_ || !dateDropdownController) {
    form.dateOfBirth = Stored(keys::kDateOfBirth);
  } else {
    const DateDropdownController& d = *dateDropdownController;
    std::optional<std::string> date = DateDropdownController::ComposeDate(
        ChosenText(d.yearDropdown), ChosenText(d.monthDropdown), ChosenText(d.dayDropdown));
    if (!date) {
      invalidDate = true;
      log::Info("The date of birth names no real day: nothing is sent.");
      return std::nullopt;
    }
    form.dateOfBirth = *date;
  }
  return form;
}

// Writes all six members, an empty one as "". JsonQuote escapes the values, so a quotation mark in
// a name cannot end its string early.
std::string ProfileDataSetter::UpdateBody(const ProfileForm& f) const {
  std::string out = "{";
  for (auto [name, value] : {std::pair{"nickName", &f.nickName},
                             {"fullName", &f.fullName},
                             {"phoneNumber", &f.phoneNumber},
                             {"location", &f.location},
                             {"gender", &f.gender},
                             {"dateOfBirth", &f.dateOfBirth}}) {
    // The text is longer than the opening brace only after the first member, so no comma leads the
    // list.
    if (out.size() > 1) out += ',';
    out += JsonQuote(name) + ":" + JsonQuote(*value);
  }
  return out + "}";
}

void ProfileDataSetter::EditProfileData() {
  // A press during a running save is dropped, not queued.
  if (saving_) return;
  const std::string nickname = FieldText(editableNickNameInput);
  InputFieldValidation* nickCheck =
      editableNickNameInput ? editableNickNameInput->object().GetComponent<InputFieldValidation>()
                            : nullptr;
  // Every field shows its message; the taken-nickname check answers for the next save.
  for (const Ref<ui::InputField>& f : {editableFullNameInput, editablePhoneNumberInput})
    if (f && !f->text().empty())
      if (auto* check = f->object().GetComponent<InputFieldValidation>()) check->Validate();
  if (nickCheck) {
    nickCheck->Validate();
    // An unchanged nickname is the player's own and already known to the backend, so it is not
    // checked for existence.
    if (nickname != Stored(keys::kNickname)) {
      if (nickCheck->validate) nickCheck->checkNicknameExistence();
      if (!nickCheck->validate) return;
    }
  }
  bool invalidDate = false;
  std::optional<ProfileForm> form = ComposeForm(invalidDate);
  if (!form) {
    if (invalidDate) Feedback(invalidDateFeedback);
    return;
  }
  StartTask(Save(std::move(*form)));
}

// Takes the form by value because the request outlives the call that started it.
Task<> ProfileDataSetter::Save(ProfileForm form) {
  saving_ = true;
  // The list and its flag are read before the wait, since the player can change them or reopen the
  // editor while the request runs.
  const std::string shownLocation = ChosenText(editableLocationInput);
  const bool locationChosen = locationTouched_;
  ApiText answer = co_await Api::PutAsync(
      Constants::ip + profileEditUrl + Api::PathSegment(Stored(keys::kClientId)), UpdateBody(form));
  // Cleared before the answer is examined, so a failed save can be tried again.
  saving_ = false;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    Feedback(updateFailedFeedback);
    co_return;
  }
  // Reached only with an answer; after a failure the store keeps the old profile and the editor
  // stays as it was.
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kNickname, form.nickName);
    store->SetString(keys::kFullName, form.fullName);
    store->SetString(keys::kPhoneNumber, form.phoneNumber);
    // Keeps the text as the list showed it, not the English name that was sent: a French list
    // stores "Béja" while "Beja" goes out. The location tables translate it when it is next shown
    // or sent.
    if (locationChosen) store->SetString(keys::kLocation, shownLocation);
    store->SetString(keys::kGender, form.gender);
    store->SetString(keys::kDateOfBirth, form.dateOfBirth);
    store->Save();
  }
  SetProfileData();
  log::Info("Received data: " + *answer);
}

void ProfileDataSetter::ClaimGift() {
  if (giftClaimed || claiming_) return;
  // Counts the stored items again instead of relying on which button is visible.
  if (CountProgression() < kItems) return;
  claiming_ = true;
  if (animatedGiftButton) animatedGiftButton->SetInteractable(false);
  StartTask(Api::GetData(Address(endpoints::kClaimProfileGift), [this](ApiText answer) {
    claiming_ = false;
    // Only the exact granted text credits coins; any other answer, or none, leads to
    // ReadGiftState, which also turns the button on again unless the gift proves claimed.
    if (answer && *answer == kGiftGranted) {
      GiftGranted(true);
      return;
    }
    // A lost answer may hide a granted gift: the backend says which.
    StartTask(ReadGiftState());
  }));
}

// Brings giftClaimed in line with the backend. "true" records a gift not known here, "false" takes
// back a stored claim and draws the controls again, and a failed or different answer leaves the
// flag alone.
Task<> ProfileDataSetter::ReadGiftState() {
  ApiText state = co_await Api::GetDataAsync(Address(endpoints::kProfileGift));
  if (state && *state == "true") {
    if (!giftClaimed) GiftGranted(false);
    co_return;
  }
  if (state && *state == "false" && giftClaimed) {
    giftClaimed = false;
    if (LocalStore* store = LocalStore::Current()) {
      store->SetString(keys::kGiftClaimed, "false");
      store->Save();
    }
    DrawProgression(CountProgression());
  }
  // Should this happen while a claim is still running, claiming_ refuses the press.
  if (animatedGiftButton) animatedGiftButton->SetInteractable(true);
}

// Records the gift as claimed. With credit the coins are added here; without it the balances are
// loaded instead, as adding the coins too would count them twice.
void ProfileDataSetter::GiftGranted(bool credit) {
  if (credit) {
    MoneyManager::AddCoins(kGiftCoins, kGiftGranted);
    log::Info("profile GiftClaimed and added 200 MONEY");
  } else {
    // Granted by an answer that never arrived: the backend's balances carry the coins.
    MoneyManager::LoadMoneyData();
  }
  HideGift();
  giftClaimed = true;
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kGiftClaimed, "true");
    store->Save();
  }
}

void ProfileDataSetter::Feedback(const Ref<Object>& feedback) {
  // Returns at once; the task hides the message again when its time is over.
  StartTask(ShowFor(feedback, kFeedbackSeconds));
}

}  // namespace kivo
