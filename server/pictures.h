#pragma once
// Generated pictures: every picture of the seed is drawn on first request (a prize with its
// label, a partner logo, an avatar face, ...), encoded as PNG and kept in memory, and in the
// media folder when one is given.
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace kivo::server {

struct Context;

struct PictureSpec {
  std::string kind;   // product, partner, avatar, logo, banner, billboard, bonus, ad, theme
  std::string label;  // the text drawn on it
  std::string extra;  // kind-specific: icon, colour seed, slot
};

// A partner logo's size in pixels: wide, so that the name reads where a card shows the logo.
inline constexpr int kPartnerLogoWidth = 700;
inline constexpr int kPartnerLogoHeight = 120;

// PNG bytes of the picture described.
std::string RenderPicture(const PictureSpec& want);

class Pictures {
 public:
  explicit Pictures(std::string mediaDir);
  // The PNG of a picture the seed uses, or nothing for an unknown name.
  std::shared_ptr<const std::string> Get(Context& ctx, const std::string& name);

 private:
  std::shared_ptr<const std::string> Draw(Context& ctx, const std::string& name);

  std::string mediaDir_;
  std::mutex mutex_;
  // Drawn pictures, and pictures being drawn, by name.
  std::map<std::string, std::shared_future<std::shared_ptr<const std::string>>> cache_;
};

}  // namespace kivo::server
