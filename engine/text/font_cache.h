#pragma once
// Fonts for labels, opened once per file and size. The fonts are Debian's DejaVu Sans
// (fonts-dejavu-core): the one installed family that covers Latin with French accents and
// the Arabic presentation forms the shaping routine produces. SDL_ttf has no fallback font,
// so a character the font lacks is drawn as one replacement mark instead.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

namespace kivo::text {

inline constexpr std::string_view kDefaultFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr std::string_view kDefaultBoldFontPath =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A font named in a layout: "" or "DejaVuSans" is the regular face, "DejaVuSans-Bold" the
// bold one; another bare name is looked up as KIVO_ASSETS_DIR/fonts/<name>.ttf; anything
// with a slash is a path as it stands.
std::string ResolveFontPath(std::string_view name);

class Font {
 private:
  struct Impl;

 public:
  // Made by FontCache only: nothing else can build an Impl.
  explicit Font(std::unique_ptr<Impl> impl);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Path() const;
  int Size() const;
  int Height() const;  // ascent plus descent, pixels
  int Ascent() const;
  int LineSkip() const;  // the font's own distance from one line to the next
  bool HasGlyph(char32_t cp) const;
  // U+FFFD when the font has it, else '?'.
  char32_t ReplacementMark() const;
  // The text as it can be drawn: characters without a glyph become the replacement mark,
  // invisible format characters and control characters other than "\n" are dropped, tabs
  // become spaces.
  std::string Drawable(std::string_view text) const;
  // Width in pixels of one line of drawable text (no line breaks).
  int Width(std::string_view text) const;

  // For the rasteriser: the SDL_ttf font behind this one.
  void* Native() const;

 private:
  friend class FontCache;
  std::unique_ptr<Impl> impl_;
};

class FontCache {
 public:
  FontCache();
  ~FontCache();
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The font at this path and size (sizes below 1 become 1), opened on first use. Null when
  // the file cannot be opened: the error line names the file, once per file.
  Font* Get(std::string_view path, int size);
  void Clear();

  // The cache of this run.
  static FontCache& Shared();

 private:
  std::map<std::string, std::map<int, std::unique_ptr<Font>>, std::less<>>
      fonts_;  // by path, then size
  std::set<std::string, std::less<>> failed_;
  bool ready_ = false;
};

}  // namespace kivo::text
