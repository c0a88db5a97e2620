#pragma once
// The rectangles of a picture that code changed in place, one per version. A drawable that
// edits its own picture (a scratchable cover) bumps the picture's version, records the
// rectangle it touched and hands this log with its draw items; the renderer, holding the
// texture of an older version, then sends only the union of the rectangles changed since,
// instead of the whole picture. When the log no longer reaches back to the renderer's
// version (or there is no log) the whole picture goes, as for any other picture.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>

namespace kivo {

// Pixels of a picture, origin top-left, rows down.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  PixelRect Union(const PixelRect& o) const {
    if (Empty()) return o;
    if (o.Empty()) return *this;
    int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    int x1 = std::max(x + width, o.x + o.width), y1 = std::max(y + height, o.y + o.height);
    return {x0, y0, x1 - x0, y1 - y0};
  }
};

class PictureEdits {
 public:
  // A renderer that missed more versions than this uploads the whole picture.
  static constexpr size_t kKept = 64;

  // The picture is now at version, and rect holds every pixel changed since version - 1.
  void Add(uint64_t version, PixelRect rect) {
    if (!log_.empty() && log_.back().version + 1 != version) log_.clear();
    log_.push_back({version, rect});
    if (log_.size() > kKept) log_.pop_front();
  }
  // Forgets the log: the next upload is whole (a picture replaced or restored).
  void Clear() { log_.clear(); }

  // The union of the rectangles changed after version `from` up to `to`; absent when the
  // log does not cover every version in between.
  std::optional<PixelRect> Since(uint64_t from, uint64_t to) const {
    if (to <= from || log_.empty()) return std::nullopt;
    if (log_.front().version > from + 1 || log_.back().version < to) return std::nullopt;
    PixelRect changed;
    for (const Entry& e : log_)
      if (e.version > from && e.version <= to) changed = changed.Union(e.rect);
    return changed;
  }

 private:
  struct Entry {
    uint64_t version;
    PixelRect rect;
  };
  std::deque<Entry> log_;
};

}  // namespace kivo
