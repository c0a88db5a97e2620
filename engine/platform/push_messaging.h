#pragma once
// Push messaging and analytics: the service's availability check, the device token, the
// notification permission and analytics events.
//
// The desktop has no push service. StandInPushMessaging gives a device token made once on
// this machine and kept in the data folder, so the backend sees a stable device, and it never
// receives a message.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/task.h"

namespace kivo {

struct PushAvailability {
  bool available = false;
  std::string status;  // the service's word for it ("Available", "UnavailableMissing" ...)
};

class PushMessaging {
 public:
  using TokenListener = std::function<void(const std::string& token)>;
  virtual ~PushMessaging() = default;

  virtual Future<PushAvailability> CheckDependencies() = 0;
  // Whether the service registers the device by itself when the app starts.
  virtual void SetAutoInitEnabled(bool enabled) = 0;
  // The token arrives on the main loop, now and whenever the service renews it.
  virtual int AddTokenListener(TokenListener listener) = 0;
  virtual void RemoveTokenListener(int id) = 0;
  virtual Future<bool> RequestNotificationPermission() = 0;
  virtual void LogEvent(std::string_view name,
                        const std::vector<std::pair<std::string, std::string>>& parameters) = 0;
};

class StandInPushMessaging : public PushMessaging {
 public:
  static constexpr const char* kTokenFile = "push_device_token";

  // dataDir empty: the token lasts for this run only.
  explicit StandInPushMessaging(std::filesystem::path dataDir = {});

  Future<PushAvailability> CheckDependencies() override;
  void SetAutoInitEnabled(bool enabled) override { autoInit_ = enabled; }
  int AddTokenListener(TokenListener listener) override;
  void RemoveTokenListener(int id) override;
  Future<bool> RequestNotificationPermission() override;
  void LogEvent(std::string_view name,
                const std::vector<std::pair<std::string, std::string>>& parameters) override;

  // The device token, made on first use (stored owner-only in the data folder).
  const std::string& DeviceToken();
  bool autoInitEnabled() const { return autoInit_; }

 private:
  std::filesystem::path dataDir_;
  std::string token_;
  // Shared with deliveries waiting for the main loop, which may outlive this object.
  std::shared_ptr<std::map<int, TokenListener>> listeners_ =
      std::make_shared<std::map<int, TokenListener>>();
  int nextId_ = 1;
  bool autoInit_ = true;
};

}  // namespace kivo
