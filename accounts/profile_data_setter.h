#pragma once
// The profile screen: the signed-in player's values from the local store in a read-only view,
// how complete the profile is (six items) with the one-time gift of a complete profile, and
// the editor that sends nickname, full name, phone, gender, location and date of birth.
//
// The store changes only on the backend's acceptance, so a refused update never leaves the
// device and the server disagreeing. A list that the player did not touch sends the stored
// value, even one the list cannot show. Nothing is sent while a field is invalid or the date
// names a day its month does not have. The gift state is read from the backend, so a gift
// whose answer was lost is not claimed twice nor lost.
//
// Layout: {"type": "ProfileDataSetter", "editableContent": "@...", ...}; buttons bind
// "ShowEditableContent", "EditProfileData", "SetGender" ("female" or "male"), "ClaimGift",
// "ShowReadOnlyContent"; the location and date lists' onValueChanged bind "SetDateInput" and
// "SetLocationInput".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/image/sprite_cache.h"
#include "engine/runtime/component.h"
#include "engine/runtime/object.h"

namespace kivo {

namespace ui {
class Button;
class Dropdown;
class Image;
class InputField;
class Label;
}  // namespace ui
class DateDropdownController;

// What the editor would send, judged before anything leaves the device.
struct ProfileForm {
  std::string nickName, fullName, phoneNumber, location, gender, dateOfBirth;
  template <class V>
  void Fields(V& v) {
    v.Field("nickName", nickName);
    v.Field("fullName", fullName);
    v.Field("phoneNumber", phoneNumber);
    v.Field("location", location);
    v.Field("gender", gender);
    v.Field("dateOfBirth", dateOfBirth);
  }
};

class ProfileDataSetter : public Component {
  KIVO_COMPONENT(ProfileDataSetter)
 public:
  static constexpr int kItems = 6;
  static constexpr int kGiftCoins = 200;
  static constexpr std::string_view kGiftGranted = "Profile gift claimed";
  static constexpr float kFeedbackSeconds = 5;

  Ref<Object> editableContent, noEditableContent;
  std::string profileEditUrl;
  SpriteRef incompletedImg, completedImg;
  std::string gender;
  Ref<ui::Label> progressionText;
  Ref<Object> descriptionProgressionText;
  std::vector<Ref<Object>> progressionImages;
  Ref<ui::Button> claimGiftButton, animatedGiftButton;
  bool giftClaimed = false;
  Ref<DateDropdownController> dateDropdownController;
  // The status of the four items that can be left out.
  Ref<ui::Image> genderStatusImage, dateOfBirthStatusImage, locationStatusImage,
      phoneNumberStatusImage;
  Ref<Object> genderStatusText, dateOfBirthStatusText, locationStatusText, phoneNumberStatusText;
  Ref<Object> femaleStatus, maleStatus;
  // The editor.
  Ref<ui::InputField> editableNickNameInput, editableFullNameInput, editablePhoneNumberInput;
  Ref<ui::Dropdown> editableLocationInput;
  // Short messages: the backend refused the update; the date names no real day.
  Ref<Object> updateFailedFeedback, invalidDateFeedback;
  // The read-only view.
  Ref<ui::Label> emailText, locationText, nicknameText1, nicknameText2, phoneNumberText,
      fullNameText, genderText, dateOfBirthText;

  template <class V>
  void Fields(V& v) {
    v.Field("editableContent", editableContent);
    v.Field("noEditableContent", noEditableContent);
    v.Field("profileEditUrl", profileEditUrl);
    v.Field("incompletedImg", incompletedImg);
    v.Field("completedImg", completedImg);
    v.Field("progressionText", progressionText);
    v.Field("descriptionProgressionText", descriptionProgressionText);
    v.Field("progressionImages", progressionImages);
    v.Field("claimGiftButton", claimGiftButton);
    v.Field("animatedGiftButton", animatedGiftButton);
    v.Field("dateDropdownController", dateDropdownController);
    v.Field("genderStatusImage", genderStatusImage);
    v.Field("dateOfBirthStatusImage", dateOfBirthStatusImage);
    v.Field("locationStatusImage", locationStatusImage);
    v.Field("phoneNumberStatusImage", phoneNumberStatusImage);
    v.Field("genderStatusText", genderStatusText);
    v.Field("dateOfBirthStatusText", dateOfBirthStatusText);
    v.Field("locationStatusText", locationStatusText);
    v.Field("phoneNumberStatusText", phoneNumberStatusText);
    v.Field("femaleStatus", femaleStatus);
    v.Field("maleStatus", maleStatus);
    v.Field("editableNickNameInput", editableNickNameInput);
    v.Field("editableFullNameInput", editableFullNameInput);
    v.Field("editablePhoneNumberInput", editablePhoneNumberInput);
    v.Field("editableLocationInput", editableLocationInput);
    v.Field("updateFailedFeedback", updateFailedFeedback);
    v.Field("invalidDateFeedback", invalidDateFeedback);
    v.Field("emailText", emailText);
    v.Field("locationText", locationText);
    v.Field("nicknameText1", nicknameText1);
    v.Field("nicknameText2", nicknameText2);
    v.Field("phoneNumberText", phoneNumberText);
    v.Field("fullNameText", fullNameText);
    v.Field("genderText", genderText);
    v.Field("dateOfBirthText", dateOfBirthText);
    v.Op("ShowEditableContent", &ProfileDataSetter::ShowEditableContent);
    v.Op("ShowReadOnlyContent", &ProfileDataSetter::SetProfileData);
    v.Op("EditProfileData", &ProfileDataSetter::EditProfileData);
    v.Op("SetGender", &ProfileDataSetter::SetGender);
    v.Op("ClaimGift", &ProfileDataSetter::ClaimGift);
    v.Op("SetDateInput", &ProfileDataSetter::SetDateInput);
    v.Op("SetLocationInput", &ProfileDataSetter::SetLocationInput);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void SetProfileData();
  void ShowEditableContent();
  void EditProfileData();
  void SetGender(std::string value);
  void ClaimGift();
  // The player chose in the date lists or the location list: from now on their choice is sent.
  void SetDateInput() { dateTouched_ = true; }
  void SetLocationInput() { locationTouched_ = true; }

  // The items of a stored profile that count (not empty, not "--"), out of six.
  static int CountProgression();
  // The form the editor would send: the stored date and location stand for lists the player
  // did not touch. None, with the reason logged, when a field is invalid or the date is not
  // a real day.
  std::optional<ProfileForm> ComposeForm(bool& invalidDate) const;
  std::string UpdateBody(const ProfileForm& form) const;
  bool IsSaving() const { return saving_; }

 private:
  Task<> Save(ProfileForm form);
  Task<> ReadGiftState();
  void FillEditor();
  void SelectStoredDate();
  void SelectStoredLocation();
  void DrawProgression(int count);
  void HideGift();
  void GiftGranted(bool credit);
  void Feedback(const Ref<Object>& feedback);

  bool dateTouched_ = false, locationTouched_ = false;
  bool saving_ = false, claiming_ = false;
};

}  // namespace kivo
