#pragma once
// The referral screen: the player's code with copy and share, the reward tiers and the
// players who signed up with the code. The lists are read once each time the screen opens;
// a guest has no code and sends nothing: the screen shows the guest panel.
//
// Layout: {"type": "ReferallManager", "myReferallCode": "@./Code/Text#Label",
//          "copyFunctionFeedback": "@./Copied", "feedbackText": "@./Claimed",
//          "shareFeedback": "@./Shared", "mySpawnManagerParrainage": "@.#SpawnManagerParrainage"}
// with the copy control bound to "CopyCode" and the share control to "shareText".
#include <string>
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/task.h"

namespace kivo {

namespace ui {
class Label;
}
class SpawnManagerParrainage;

// One reward tier as the backend answers it; every member is a text.
struct ParrainageReward {
  std::string id;
  std::string coinGiftNumber;
  std::string referralRequirementNumber;
  std::string status;  // "CLAIMED", "CLAIMABLE" or anything else (locked)

  template <class V>
  void Fields(V& v) {
    v.Field("id", id);
    v.Field("coinGiftNumber", coinGiftNumber);
    v.Field("referralRequirementNumber", referralRequirementNumber);
    v.Field("status", status);
  }
};

// One player who signed up with the code.
struct ReferList {
  std::string idUser;
  std::string nickName;
  int state = 0;         // 1: no first game yet, 2: played
  std::string dateTime;  // until when a reminder may be sent

  template <class V>
  void Fields(V& v) {
    v.Field("idUser", idUser);
    v.Field("nickName", nickName);
    v.Field("state", state);
    v.Field("dateTime", dateTime);
  }
};

// The screen's lists.
struct ParrainageData {
  std::vector<ParrainageReward> rewards;
  std::vector<ReferList> myReferList;
};

class ReferallManager : public Component {
  KIVO_COMPONENT(ReferallManager)
 public:
  static constexpr float kFeedbackSeconds = 2;
  static inline ReferallManager* instance = nullptr;

  Ref<ui::Label> myReferallCode;
  Ref<Object> copyFunctionFeedback;
  Ref<SpawnManagerParrainage> mySpawnManagerParrainage;
  Ref<Object> feedbackText;
  // Said after a share on a device with no share sheet: the code is on the clipboard.
  Ref<Object> shareFeedback;
  ParrainageData myParrainageData;

  template <class V>
  void Fields(V& v) {
    v.Field("myReferallCode", myReferallCode);
    v.Field("copyFunctionFeedback", copyFunctionFeedback);
    v.Field("mySpawnManagerParrainage", mySpawnManagerParrainage);
    v.Field("feedbackText", feedbackText);
    v.Field("shareFeedback", shareFeedback);
    v.Op("CopyCode", &ReferallManager::CopyCode);
    v.Op("shareText", &ReferallManager::shareText);
    v.Op("ShowFeedBackText", &ReferallManager::ShowFeedBackText);
  }
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

  void CopyCode();
  void shareText();
  void ShowFeedBackText();

 private:
  void Flash(Ref<Object> go);
  std::string refCode_;
  std::string nickname_;
  std::string subject_ = "Share";
};

}  // namespace kivo
