#pragma once
// The version gate of the start-up screen: asks the backend for the oldest client version it
// serves and stops a client older than that on its update panel. It holds the start-up
// routing until it has decided; any outcome other than "older" (an equal or newer client, an
// answer that does not read as a version, no answer at all, or none within kAnswerSeconds)
// lets the routing go on.
//
// A version is four whole numbers separated by "." (a fifth part and more are ignored); its
// comparison value is first x 1,000,000 + second x 10,000 + third x 100 + fourth, so a part
// after the first only has two decimal places of room (1.2.100.0 counts as 1.3.0.0). Parts
// are digits only, and a value that does not fit 64 bits is no version.
//
// Layout (on the start-up screen, with the SplashScreenManager's "versionManager" pointing at
// it): {"type": "VersionManager", "requiredUpdatePanel": "@Canvas/UpdatePanel"}
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime/component.h"

namespace kivo {

class VersionManager : public Component {
  KIVO_COMPONENT(VersionManager)
 public:
  // This build's own version; raised with every release.
  static constexpr std::string_view kClientVersion = "1.0.0.0";
  static constexpr double kAnswerSeconds = 10;

  enum class Verdict { Pending, GoOn, UpdateRequired };

  Ref<Object> requiredUpdatePanel;
  std::string url;
  // The version compared with the backend's; kClientVersion unless a test sets another.
  std::string clientVersion = std::string(kClientVersion);

  template <class V>
  void Fields(V& v) {
    v.Field("requiredUpdatePanel", requiredUpdatePanel);
  }
  void Awake() override;

  void HandleDataCallback(std::optional<std::string> response);
  Verdict verdict() const { return verdict_; }
  // The routing waits: the gate has not decided yet, or it stopped this client.
  bool HoldsRouting() const { return verdict_ != Verdict::GoOn; }

  // The comparison value of VERSION; none when it is not a version.
  static std::optional<uint64_t> ComparisonValue(std::string_view version);
  // UpdateRequired when CLIENT is older than BACKEND; GoOn otherwise, and when either is no
  // version.
  static Verdict Compare(std::string_view backend, std::string_view client);

 private:
  Task<> GiveUpLater();
  Verdict verdict_ = Verdict::Pending;
};

}  // namespace kivo
