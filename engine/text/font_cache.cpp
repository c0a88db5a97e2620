/*
 * Opens font files through SDL_ttf, keeps them for reuse, and filters and measures text against
 * them. A layout's font name goes through ResolveFontPath first, because FontCache::Get takes its
 * argument as a file path and resolves nothing. Callers receive plain pointers to fonts the cache
 * owns, so a pointer is good until Clear or the cache's destruction. Text should pass through
 * Drawable before Width, which measures its input unfiltered.
 */
#include "engine/text/font_cache.h"

#include <SDL_ttf.h>

#include <filesystem>

#include "engine/runtime/log.h"
#include "engine/text/utf8_codec.h"

namespace kivo::text {
namespace {

bool IsInvisibleFormat(char32_t cp) {
  return (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2060 && cp <= 0x2064) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF ||
         cp == 0x061C || cp == 0x00AD;
}

}  // namespace

std::string ResolveFontPath(std::string_view name) {
  if (name.empty() || name == "DejaVuSans") return std::string(kDefaultFontPath);
  if (name == "DejaVuSans-Bold") return std::string(kDefaultBoldFontPath);
  if (name.find('/') != std::string_view::npos) return std::string(name);
  // "Title" becomes Title.ttf in the assets' fonts folder, while "Title.otf" keeps its ending.
  std::string file(name);
  if (!file.ends_with(".ttf") && !file.ends_with(".otf")) file += ".ttf";
  return std::string(KIVO_ASSETS_DIR) + "/fonts/" + file;
}

struct Font::Impl {
  TTF_Font* font = nullptr;
  std::string path;
  int size = 0;
  char32_t replacement = U'?';
  ~Impl() {
    if (font) TTF_CloseFont(font);
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Font::~Font() = default;

const std::string& Font::Path() const {
  return impl_->path;
}
int Font::Size() const {
  return impl_->size;
}
int Font::Height() const {
  return TTF_FontHeight(impl_->font);
}
int Font::Ascent() const {
  return TTF_FontAscent(impl_->font);
}
int Font::LineSkip() const {
  return TTF_FontLineSkip(impl_->font);
}
bool Font::HasGlyph(char32_t cp) const {
  return TTF_GlyphIsProvided32(impl_->font, cp) != 0;
}
char32_t Font::ReplacementMark() const {
  return impl_->replacement;
}
void* Font::Native() const {
  return impl_->font;
}

std::string Font::Drawable(std::string_view text) const {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : utf8::Decode(text)) {
    if (cp == U'\n' || cp == U' ') {
      out.push_back(static_cast<char>(cp));
    } else if (cp == U'\t') {
      out.push_back(' ');
    } else if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || IsInvisibleFormat(cp)) {
      // Dropping comes before the glyph test, so a soft hyphen the font lacks vanishes instead of
      // showing as a replacement mark.
      continue;
    } else if (HasGlyph(cp)) {
      utf8::Append(out, cp);
    } else {
      utf8::Append(out, impl_->replacement);
    }
  }
  return out;
}

int Font::Width(std::string_view text) const {
  if (text.empty()) return 0;
  int w = 0;
  int h = 0;
  // SDL_ttf reads up to a terminating zero, which a string_view need not have, hence the copy.
  const std::string line(text);
  if (TTF_SizeUTF8(impl_->font, line.c_str(), &w, &h) != 0) return 0;
  return w;
}

FontCache::FontCache() {
  if (TTF_Init() != 0) {
    log::Error(std::string("Font library failed to start: ") + TTF_GetError());
    return;
  }
  ready_ = true;
}

FontCache::~FontCache() {
  // Fonts must close before TTF_Quit shuts the library down; left to member destruction, they
  // would close after it.
  fonts_.clear();
  if (ready_) TTF_Quit();
}

// Pointers handed out by Get dangle after this. failed_ is kept, so a path that could not be
// opened is still refused.
void FontCache::Clear() {
  fonts_.clear();
}

Font* FontCache::Get(std::string_view path, int size) {
  if (size < 1) size = 1;
  if (auto byPath = fonts_.find(path); byPath != fonts_.end()) {
    if (auto it = byPath->second.find(size); it != byPath->second.end()) return it->second.get();
  }
  // Failure is remembered by path alone: after a failed open at size 12, size 20 of that file,
  // unless already cached, gives null without trying the disk or logging again.
  if (!ready_ || failed_.contains(path)) return nullptr;

  const std::string file(path);
  std::error_code ec;
  TTF_Font* native =
      std::filesystem::is_regular_file(file, ec) ? TTF_OpenFont(file.c_str(), size) : nullptr;
  if (!native) {
    failed_.insert(file);
    log::Error("Font file cannot be opened: " + file);
    return nullptr;
  }
  // Text reaches SDL_ttf already shaped and in display order. Pinning the common script and
  // left-to-right direction keeps SDL_ttf's HarfBuzz layer from joining Arabic letters a
  // second time, whatever it would guess from the text.
  TTF_SetFontScriptName(native, "Zyyy");
  TTF_SetFontDirection(native, TTF_DIRECTION_LTR);

  auto impl = std::make_unique<Font::Impl>();
  impl->font = native;
  impl->path = file;
  impl->size = size;
  impl->replacement = TTF_GlyphIsProvided32(native, 0xFFFD) ? U'\uFFFD' : U'?';
  auto font = std::make_unique<Font>(std::move(impl));
  Font* raw = font.get();
  fonts_[file][size] = std::move(font);
  return raw;
}

FontCache& FontCache::Shared() {
  static FontCache cache;
  return cache;
}

}  // namespace kivo::text
