/*
 * Decides once, at start-up, whether this client may go on. Awake starts the request and a time
 * limit side by side, and whichever finishes first settles the verdict, since both leave a verdict
 * alone that is no longer Pending. Versions are compared as single numbers, and doubt of any kind
 * lets the start go on.
 */
#include "core/version_manager.h"

#include <charconv>

#include "core/api.h"
#include "core/endpoints.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(VersionManager)

std::optional<uint64_t> VersionManager::ComparisonValue(std::string_view version) {
  static constexpr uint64_t kWeights[] = {1'000'000, 10'000, 100, 1};
  uint64_t value = 0;
  size_t at = 0;
  for (uint64_t weight : kWeights) {
    // After a last part without a dot, at lies one past the size: "1.2" leaves 4 against a size of
    // 3, so the third round ends here. "1.2." leaves 4 against 4 and fails as an empty part
    // instead.
    if (at > version.size()) return std::nullopt;
    size_t end = version.find('.', at);
    std::string_view part =
        version.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    if (part.empty()) return std::nullopt;
    for (char c : part)
      if (c < '0' || c > '9') return std::nullopt;
    uint64_t number = 0;
    auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), number);
    // The characters are known to be digits, so this catches a number too large for 64 bits; the
    // checks below catch an overflow in its product or the sum.
    if (ec != std::errc() || ptr != part.data() + part.size()) return std::nullopt;
    uint64_t weighted = 0;
    if (__builtin_mul_overflow(number, weight, &weighted) ||
        __builtin_add_overflow(value, weighted, &value))
      return std::nullopt;
    at = end == std::string_view::npos ? version.size() + 1 : end + 1;
  }
  return value;
}

VersionManager::Verdict VersionManager::Compare(std::string_view backend, std::string_view client) {
  std::optional<uint64_t> required = ComparisonValue(backend);
  std::optional<uint64_t> own = ComparisonValue(client);
  if (!required || !own) return Verdict::GoOn;
  return *own < *required ? Verdict::UpdateRequired : Verdict::GoOn;
}

void VersionManager::Awake() {
  url = Address(endpoints::kVersion);
  // Hidden before the request starts, so that an answer calling for an update is the last to set
  // the panel.
  if (requiredUpdatePanel) requiredUpdatePanel->SetActive(false);
  StartTask(Api::GetDataWithoutToken(
      url, [this](ApiText answer) { HandleDataCallback(std::move(answer)); }));
  StartTask(GiveUpLater());
}

Task<> VersionManager::GiveUpLater() {
  co_await WaitRealSeconds{kAnswerSeconds};
  if (verdict_ != Verdict::Pending) co_return;
  log::Warning("The version check got no answer in time; the start goes on.");
  verdict_ = Verdict::GoOn;
}

void VersionManager::HandleDataCallback(std::optional<std::string> response) {
  // A late answer after the start went on changes nothing.
  if (verdict_ != Verdict::Pending) return;
  log::Info("Version required: " + response.value_or("(no answer)") +
            ", this client: " + clientVersion);
  verdict_ = response && !response->empty() ? Compare(*response, clientVersion) : Verdict::GoOn;
  if (verdict_ != Verdict::UpdateRequired) return;
  if (requiredUpdatePanel) requiredUpdatePanel->SetActive(true);
  log::Info("You need to update.");
}

}  // namespace kivo
