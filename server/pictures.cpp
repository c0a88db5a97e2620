/*
 * Turns a picture name into PNG bytes, painted in code from simple shapes and text. Pictures::Get
 * looks the name up in a cache guarded by a mutex; on a miss one caller runs Draw without the lock
 * while the others wait on the same future. Draw finds the name's row in pictures_used, prefers a
 * file from the media directory, and otherwise has RenderPicture paint a Canvas and encode it.
 * Colours come from hashes of texts and the grain from a fixed start value, so equal rows give
 * equal pictures. The single Font is loaded on first use and shared by all drawings.
 */
#include "server/pictures.h"

#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/text/arabic_fixer.h"
#include "server/context.h"

namespace kivo::server {

namespace {

// Channels are ints rather than bytes so that sums such as colour plus grain may leave 0..255 for
// a moment; Canvas::Blend clamps them.
struct Rgb {
  int r, g, b;
};

// A t of 0 gives a and 1 gives b, with fractions cut off: mixing 33 towards 255 by 0.4 gives
// 121.8, stored as 121.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {static_cast<int>(a.r + (b.r - a.r) * t), static_cast<int>(a.g + (b.g - a.g) * t),
          static_cast<int>(a.b + (b.b - a.b) * t)};
}

// A palette picked by a text, so that a name always gets the same colours.
Rgb PaletteColour(const std::string& seed, int shift = 0) {
  static const Rgb kPalette[] = {{231, 76, 60},  {46, 134, 222}, {39, 174, 96},  {243, 156, 18},
                                 {142, 68, 173}, {22, 160, 133}, {211, 84, 0},   {41, 128, 185},
                                 {192, 57, 43},  {44, 62, 80},   {230, 126, 34}, {26, 188, 156}};
  // FNV-1a over the bytes, relying on unsigned wrap-around. The cast to unsigned char keeps bytes
  // above 127 from being sign-extended, which would make the colours depend on the platform's
  // char.
  unsigned h = 2166136261u;
  for (char c : seed) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // The shift steps along the palette to give a second colour for the same text. The 12 has to
  // match the number of palette entries, and reordering them recolours existing names.
  return kPalette[(h + static_cast<unsigned>(shift)) % 12];
}

// An RGBA image, four bytes per pixel, rows from the top down, opaque white at the start. Painting
// changes colours only; alpha changes only through Transparent, so a pixel cut out early stays
// clear even if a later shape covers it.
class Canvas {
 public:
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 255) {}
  int W() const { return w_; }
  int H() const { return h_; }

  // Every shape and glyph ends up here. Pixels outside the canvas are dropped, so shapes may hang
  // over the edge without checks of their own. An a of 0.5 moves a channel halfway: 255 towards 0
  // becomes 127.
  void Blend(int x, int y, Rgb c, double a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    a = std::min(a, 1.0);
    uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    p[0] = static_cast<uint8_t>(p[0] + (std::clamp(c.r, 0, 255) - p[0]) * a);
    p[1] = static_cast<uint8_t>(p[1] + (std::clamp(c.g, 0, 255) - p[1]) * a);
    p[2] = static_cast<uint8_t>(p[2] + (std::clamp(c.b, 0, 255) - p[2]) * a);
  }
  void Transparent(int x, int y) {
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[(static_cast<size_t>(y) * w_ + x) * 4 + 3] = 0;
  }

  // Vertical gradient with a faint grain, so that the pictures look printed, not flat.
  void Background(Rgb top, Rgb bottom, int grain) {
    // The generator restarts from the same value for each picture, which makes the grain
    // repeatable.
    uint32_t s = 12345;
    for (int y = 0; y < h_; ++y) {
      // Dividing by h_ - 1 makes the last row exactly the bottom colour; the max avoids a division
      // by zero on a canvas one row high.
      Rgb c = Mix(top, bottom, static_cast<double>(y) / std::max(1, h_ - 1));
      for (int x = 0; x < w_; ++x) {
        s = s * 1664525u + 1013904223u;
        // Uses the high bits, since the low bits of such a generator repeat quickly. A grain of 3
        // takes the remainder by 7, 0 to 6, and shifts it to -3..3. The same n goes to all three
        // channels, so brightness varies but hue hardly does.
        int n = grain ? static_cast<int>((s >> 24) % (2 * grain + 1)) - grain : 0;
        Blend(x, y, {c.r + n, c.g + n, c.b + n}, 1.0);
      }
    }
  }
  void Rect(double x0, double y0, double x1, double y1, Rgb c, double radius = 0, double a = 1) {
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y) {
      for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
        double cx = std::clamp<double>(x, x0 + radius, x1 - radius);
        double cy = std::clamp<double>(y, y0 + radius, y1 - radius);
        // Distance to the nearest point of the rectangle shrunk by the radius. It is 0 in the
        // middle and grows towards the edges, which rounds the corners.
        double d = std::hypot(x - cx, y - cy);
        // Coverage falls from 1 to 0 over one pixel around the rounded edge. With radius 0 the
        // clamp gives just 0.5 inside, so a is added again; without it square rectangles would
        // come out half transparent.
        Blend(x, y, c, a * std::clamp(radius - d + 0.5, 0.0, 1.0) + (radius == 0 ? a : 0));
      }
    }
  }
  void Circle(double cx, double cy, double r, Rgb c, double a = 1) {
    // The box reaches one pixel beyond the radius to take in the soft edge, which is half covered
    // at distance r and gone at r + 0.5.
    for (int y = static_cast<int>(cy - r - 1); y <= static_cast<int>(cy + r + 1); ++y)
      for (int x = static_cast<int>(cx - r - 1); x <= static_cast<int>(cx + r + 1); ++x)
        Blend(x, y, c, a * std::clamp(r - std::hypot(x - cx, y - cy) + 0.5, 0.0, 1.0));
  }
  // Paints a band of the given width centred on radius r, so it extends width / 2 to either side.
  // Since y grows downwards, angles run clockwise on screen: 0 is right, half pi is the bottom, pi
  // is left. An arc from pi to 2 pi is therefore the upper half.
  void Ring(double cx, double cy, double r, double width, Rgb c, double from = 0,
            double to = 2 * M_PI) {
    for (int y = static_cast<int>(cy - r - width); y <= static_cast<int>(cy + r + width); ++y)
      for (int x = static_cast<int>(cx - r - width); x <= static_cast<int>(cx + r + width); ++x) {
        double ang = std::atan2(y - cy, x - cx);
        // atan2 answers in -pi..pi; this moves it to 0..2 pi to match from and to. An arc that
        // crosses angle 0 needs two calls.
        if (ang < 0) ang += 2 * M_PI;
        if (ang < from || ang > to) continue;
        double d = std::fabs(std::hypot(x - cx, y - cy) - r);
        Blend(x, y, c, std::clamp(width / 2 - d + 0.5, 0.0, 1.0));
      }
  }
  void Line(double x0, double y0, double x1, double y1, double width, Rgb c) {
    double len = std::hypot(x1 - x0, y1 - y0);
    // The line is a row of discs about one pixel apart, which also rounds its ends. At least one
    // step is taken so that two equal points do not divide by zero.
    int steps = std::max(1, static_cast<int>(len));
    for (int i = 0; i <= steps; ++i) {
      double t = static_cast<double>(i) / steps;
      Circle(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
    }
  }

  std::string Png() const {
    std::string out;
    // The encoder hands its output to the callback, which appends it to the string passed as
    // context. Rows are packed without padding, hence the stride of w_ * 4.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
          static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                     static_cast<size_t>(size));
        },
        &out, w_, h_, 4, px_.data(), w_ * 4);
    return out;
  }

 private:
  int w_, h_;
  std::vector<uint8_t> px_;
};

// Text through stb_truetype with DejaVu Sans Bold from Debian's fonts; without the font the
// pictures keep their drawings and lose their labels.
class Font {
 public:
  // C++ initialises a local static once even if several threads arrive together, and after that
  // the font is only read, so parallel drawings can share it.
  static Font& Get() {
    static Font font;
    return font;
  }
  bool Ok() const { return ok_; }

  // Adds up the same advances by which Draw moves its pen, so text centred by this width lands
  // where expected. Without the font it is 0, which also ends the shrinking loops at once.
  double Width(const std::string& text, double px) {
    if (!ok_) return 0;
    float scale = stbtt_ScaleForPixelHeight(&info_, static_cast<float>(px));
    double w = 0;
    for (uint32_t cp : Decode(text)) {
      int adv, lsb;
      stbtt_GetCodepointHMetrics(&info_, static_cast<int>(cp), &adv, &lsb);
      w += adv * scale;
    }
    return w;
  }

  void Draw(Canvas& c, const std::string& text, double x, double baseline, double px, Rgb colour) {
    if (!ok_) return;
    float scale = stbtt_ScaleForPixelHeight(&info_, static_cast<float>(px));
    // The pen stays fractional and is rounded only when a glyph is placed, so the error does not
    // add up along the text.
    double pen = x;
    for (uint32_t cp : Decode(text)) {
      int w, h, xoff, yoff;
      unsigned char* bmp = stbtt_GetCodepointBitmap(&info_, scale, scale, static_cast<int>(cp), &w,
                                                    &h, &xoff, &yoff);
      // The bitmap holds coverage from 0 to 255, used as the blend strength. A space has an empty
      // bitmap, so the loops do nothing and just the pen moves.
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
          c.Blend(static_cast<int>(pen) + xoff + i, static_cast<int>(baseline) + yoff + j, colour,
                  bmp[j * w + i] / 255.0);
      stbtt_FreeBitmap(bmp, nullptr);
      int adv, lsb;
      stbtt_GetCodepointHMetrics(&info_, static_cast<int>(cp), &adv, &lsb);
      pen += adv * scale;
    }
  }

  // Centred on one line, shrunk until it fits the width.
  void Centred(Canvas& c, const std::string& text, double cx, double baseline, double px,
               double maxWidth, Rgb colour) {
    while (px > 8 && Width(text, px) > maxWidth) px *= 0.92;
    // At this point px is the shrunken size. A text twice too wide takes nine steps of 0.92, from
    // 30 to about 14. Shrinking stops once px is 8 or less, so a very long text can still be wider
    // than maxWidth.
    Draw(c, text, cx - Width(text, px) / 2, baseline, px, colour);
  }

 private:
  Font() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    // stb_truetype keeps a pointer into this buffer instead of copying it, so data_ must stay
    // unchanged and in place for as long as info_ is used.
    data_ = ss.str();
    ok_ = !data_.empty() &&
          stbtt_InitFont(&info_, reinterpret_cast<const unsigned char*>(data_.data()), 0) != 0;
  }
  static std::vector<uint32_t> Decode(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      // The lead byte tells the length of a UTF-8 sequence, and the mask below keeps its payload
      // bits. For C3 A9, n is 2, C3 & 1F gives 3, and shifting by 6 and adding 29 gives E9, the
      // letter é. A sequence cut off by the end of the text stops there.
      int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      uint32_t cp = n == 1 ? c : c & (0x7F >> n);
      for (int k = 1; k < n && i + k < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
      out.push_back(cp);
      i += static_cast<size_t>(n);
    }
    return out;
  }
  std::string data_;
  stbtt_fontinfo info_{};
  bool ok_ = false;
};

const Rgb kWhite{255, 255, 255}, kInk{33, 37, 41}, kShadow{0, 0, 0};

// Prize drawings: a simple, recognisable outline per kind of product.
void DrawProductIcon(Canvas& c, const std::string& icon, double cx, double cy, double s, Rgb col) {
  // All offsets below are fractions of s around the centre, so an icon scales with s alone. Later
  // shapes cover earlier ones, so the order of the calls is part of the drawing.
  Rgb dark = Mix(col, kShadow, 0.45), light = Mix(col, kWhite, 0.6);
  if (icon == "phone" || icon == "tablet") {
    double w = icon == "phone" ? s * 0.55 : s * 0.95, h = s * 1.05;
    c.Rect(cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2, kInk, s * 0.09);
    c.Rect(cx - w / 2 + s * 0.05, cy - h / 2 + s * 0.1, cx + w / 2 - s * 0.05,
           cy + h / 2 - s * 0.13, light, s * 0.03);
    c.Circle(cx, cy + h / 2 - s * 0.065, s * 0.035, Mix(kInk, kWhite, 0.4));
  } else if (icon == "headphones") {
    c.Ring(cx, cy, s * 0.42, s * 0.09, kInk, M_PI, 2 * M_PI);
    c.Rect(cx - s * 0.55, cy - s * 0.05, cx - s * 0.3, cy + s * 0.4, col, s * 0.1);
    c.Rect(cx + s * 0.3, cy - s * 0.05, cx + s * 0.55, cy + s * 0.4, col, s * 0.1);
  } else if (icon == "bicycle") {
    c.Ring(cx - s * 0.38, cy + s * 0.2, s * 0.25, s * 0.06, kInk);
    c.Ring(cx + s * 0.38, cy + s * 0.2, s * 0.25, s * 0.06, kInk);
    c.Line(cx - s * 0.38, cy + s * 0.2, cx - s * 0.05, cy - s * 0.25, s * 0.07, col);
    c.Line(cx - s * 0.05, cy - s * 0.25, cx + s * 0.3, cy - s * 0.25, s * 0.07, col);
    c.Line(cx + s * 0.3, cy - s * 0.25, cx + s * 0.38, cy + s * 0.2, s * 0.07, col);
    c.Line(cx - s * 0.38, cy + s * 0.2, cx + s * 0.05, cy + s * 0.2, s * 0.07, col);
    c.Line(cx + s * 0.05, cy + s * 0.2, cx + s * 0.3, cy - s * 0.25, s * 0.07, col);
    c.Line(cx - s * 0.12, cy - s * 0.35, cx + s * 0.02, cy - s * 0.35, s * 0.08, kInk);
  } else if (icon == "watch") {
    c.Rect(cx - s * 0.18, cy - s * 0.6, cx + s * 0.18, cy + s * 0.6, dark, s * 0.08);
    // The dark disc shows only as a rim around the white dial laid over it: 0.06 of s wide, or
    // about 11 pixels at the size of 190 that product pictures use.
    c.Circle(cx, cy, s * 0.33, kInk);
    c.Circle(cx, cy, s * 0.27, kWhite);
    c.Line(cx, cy, cx, cy - s * 0.2, s * 0.04, kInk);
    c.Line(cx, cy, cx + s * 0.14, cy + s * 0.05, s * 0.04, col);
  } else if (icon == "console") {
    c.Rect(cx - s * 0.6, cy - s * 0.28, cx + s * 0.6, cy + s * 0.3, kInk, s * 0.25);
    // Two square-cornered bars cross here to form the white direction pad.
    c.Rect(cx - s * 0.42, cy - s * 0.06, cx - s * 0.22, cy + s * 0.02, kWhite);
    c.Rect(cx - s * 0.36, cy - s * 0.12, cx - s * 0.28, cy + s * 0.08, kWhite);
    c.Circle(cx + s * 0.28, cy - s * 0.06, s * 0.06, col);
    c.Circle(cx + s * 0.4, cy + s * 0.06, s * 0.06, light);
  } else if (icon == "speaker") {
    c.Rect(cx - s * 0.35, cy - s * 0.55, cx + s * 0.35, cy + s * 0.55, kInk, s * 0.08);
    c.Circle(cx, cy - s * 0.28, s * 0.14, light);
    c.Circle(cx, cy + s * 0.18, s * 0.26, col);
    c.Circle(cx, cy + s * 0.18, s * 0.1, dark);
  } else if (icon == "camera") {
    c.Rect(cx - s * 0.6, cy - s * 0.32, cx + s * 0.6, cy + s * 0.42, kInk, s * 0.1);
    c.Rect(cx - s * 0.22, cy - s * 0.45, cx + s * 0.2, cy - s * 0.28, kInk, s * 0.04);
    c.Circle(cx, cy + s * 0.05, s * 0.28, light);
    c.Circle(cx, cy + s * 0.05, s * 0.18, col);
    c.Circle(cx + s * 0.42, cy - s * 0.2, s * 0.05, col);
  } else if (icon == "sneaker") {
    c.Rect(cx - s * 0.6, cy + s * 0.15, cx + s * 0.6, cy + s * 0.32, kInk, s * 0.08);
    c.Rect(cx - s * 0.55, cy - s * 0.25, cx + s * 0.05, cy + s * 0.2, col, s * 0.15);
    c.Rect(cx - s * 0.1, cy - s * 0.02, cx + s * 0.58, cy + s * 0.2, col, s * 0.12);
    c.Line(cx - s * 0.35, cy - s * 0.1, cx - s * 0.1, cy - s * 0.1, s * 0.04, kWhite);
    c.Line(cx - s * 0.3, cy, cx - s * 0.05, cy, s * 0.04, kWhite);
  } else if (icon == "backpack") {
    c.Ring(cx, cy - s * 0.45, s * 0.16, s * 0.07, kInk, M_PI, 2 * M_PI);
    c.Rect(cx - s * 0.42, cy - s * 0.45, cx + s * 0.42, cy + s * 0.6, col, s * 0.2);
    c.Rect(cx - s * 0.3, cy + s * 0.1, cx + s * 0.3, cy + s * 0.45, dark, s * 0.08);
  } else if (icon == "coffee") {
    c.Rect(cx - s * 0.45, cy - s * 0.6, cx + s * 0.45, cy - s * 0.35, kInk, s * 0.05);
    c.Rect(cx - s * 0.45, cy - s * 0.6, cx - s * 0.25, cy + s * 0.6, kInk, s * 0.05);
    c.Rect(cx - s * 0.45, cy + s * 0.45, cx + s * 0.45, cy + s * 0.6, kInk, s * 0.05);
    c.Rect(cx - s * 0.05, cy + s * 0.05, cx + s * 0.3, cy + s * 0.43, kWhite, s * 0.05);
    c.Ring(cx + s * 0.33, cy + s * 0.22, s * 0.08, s * 0.04, kWhite);
    c.Rect(cx + s * 0.05, cy - s * 0.35, cx + s * 0.2, cy - s * 0.25, col);
  } else if (icon == "scooter") {
    c.Ring(cx - s * 0.45, cy + s * 0.42, s * 0.14, s * 0.06, kInk);
    c.Ring(cx + s * 0.45, cy + s * 0.42, s * 0.14, s * 0.06, kInk);
    c.Line(cx - s * 0.45, cy + s * 0.32, cx + s * 0.35, cy + s * 0.32, s * 0.08, col);
    c.Line(cx + s * 0.35, cy + s * 0.32, cx + s * 0.25, cy - s * 0.5, s * 0.07, col);
    c.Line(cx + s * 0.1, cy - s * 0.5, cx + s * 0.4, cy - s * 0.5, s * 0.07, kInk);
  } else {  // voucher
    // Any icon name not matched above ends up here, so an unknown product still gets a drawing.
    c.Rect(cx - s * 0.65, cy - s * 0.35, cx + s * 0.65, cy + s * 0.35, col, s * 0.08);
    c.Circle(cx - s * 0.65, cy, s * 0.12, kWhite);
    c.Circle(cx + s * 0.65, cy, s * 0.12, kWhite);
    for (int i = -3; i <= 3; ++i) c.Circle(cx + s * 0.25, cy + i * s * 0.09, s * 0.025, kWhite);
    Font::Get().Centred(c, "%", cx - s * 0.15, cy + s * 0.16, s * 0.45, s * 0.5, kWhite);
  }
}

void DrawFace(Canvas& c, const std::string& seed, bool woman) {
  static const Rgb kSkins[] = {
      {255, 219, 172}, {241, 194, 125}, {224, 172, 105}, {198, 134, 66}, {141, 85, 36}};
  static const Rgb kHair[] = {
      {44, 34, 43}, {113, 99, 90}, {183, 166, 158}, {214, 196, 194}, {165, 42, 42}};
  unsigned h = 0;
  for (char ch : seed) h = h * 31 + static_cast<unsigned char>(ch);
  // Dividing by 5 before the second remainder lets hair vary independently of skin. For the seed
  // "a" h is 97, which picks skin 2 and hair 19 % 5 = 4.
  Rgb skin = kSkins[h % 5], hair = kHair[(h / 5) % 5], bg = PaletteColour(seed);
  // Everything is measured from the width, so the canvas is expected to be square, as the avatar's
  // 256 by 256 is.
  double w = c.W(), cx = w / 2, cy = w * 0.52, r = w * 0.3;
  c.Background(Mix(bg, kWhite, 0.35), bg, 3);
  c.Circle(cx, w * 1.05, w * 0.42, Mix(PaletteColour(seed, 5), kShadow, 0.1));  // shoulders
  // Long hair goes down before the face, so that the skin disc covers its middle and leaves it as
  // a frame.
  if (woman) c.Rect(cx - r * 1.1, cy - r * 0.6, cx + r * 1.1, cy + r * 1.25, hair, r * 0.5);
  c.Circle(cx, cy, r, skin);
  c.Ring(cx, cy - r * 0.15, r * 0.95, r * 0.35, hair, M_PI * 1.05, M_PI * 1.95);
  c.Circle(cx - r * 0.36, cy - r * 0.05, r * 0.11, kWhite);
  c.Circle(cx + r * 0.36, cy - r * 0.05, r * 0.11, kWhite);
  // Both pupils sit 0.02 r to the right of their eye's centre, so the two eyes look the same way.
  c.Circle(cx - r * 0.34, cy - r * 0.03, r * 0.06, kInk);
  c.Circle(cx + r * 0.38, cy - r * 0.03, r * 0.06, kInk);
  // 0.2 pi to 0.8 pi lies in the lower half of the ring, which makes the arc a smile.
  c.Ring(cx, cy + r * 0.15, r * 0.42, r * 0.09, Mix(skin, {150, 40, 40}, 0.7), M_PI * 0.2,
         M_PI * 0.8);
  c.Circle(cx - r * 0.6, cy + r * 0.3, r * 0.12, Mix(skin, {240, 120, 120}, 0.4), 0.6);
  c.Circle(cx + r * 0.6, cy + r * 0.3, r * 0.12, Mix(skin, {240, 120, 120}, 0.4), 0.6);
}

// Takes the first char of the first two words: "Blue Fox Cafe" gives "BF". Repeated spaces start
// no extra word, and an empty name gives an empty text.
std::string Initials(const std::string& name) {
  std::string out;
  bool start = true;
  for (char ch : name) {
    if (ch == ' ') {
      start = true;
    } else if (start && out.size() < 2) {
      out += ch;
      start = false;
    }
  }
  return out;
}

void DrawPartnerMark(Canvas& c, const std::string& name, double cx, double cy, double r) {
  Rgb col = PaletteColour(name);
  c.Circle(cx, cy, r, col);
  // On billboards and bonus pictures the background is built from the same colour as the disc;
  // this white ring is what sets the mark apart from it.
  c.Ring(cx, cy, r * 0.82, r * 0.06, kWhite);
  Font::Get().Centred(c, Initials(name), cx, cy + r * 0.28, r * 0.8, r * 1.4, kWhite);
}

}  // namespace

// Each kind has its own block with its own canvas size and returns from it; a kind matched by none
// falls through to the theme card at the end.
std::string RenderPicture(const PictureSpec& want) {
  Font& font = Font::Get();
  const std::string& k = want.kind;
  if (k == "product") {
    // "icon|colour seed" for the captions in several languages, so that all look alike.
    size_t bar = want.extra.find('|');
    // "phone|aurora" gives the icon "phone" and the colour seed "aurora". Without a bar, substr
    // with npos takes the whole text as the icon and the label picks the colour.
    std::string icon = want.extra.substr(0, bar);
    std::string seed = bar == std::string::npos ? want.label : want.extra.substr(bar + 1);
    Canvas c(400, 400);
    Rgb col = PaletteColour(seed);
    c.Background(Mix(col, kWhite, 0.85), Mix(col, kWhite, 0.55), 1);
    c.Circle(200, 175, 135, Mix(col, kWhite, 0.7));
    DrawProductIcon(c, icon, 200, 170, 190, col);
    c.Rect(20, 322, 380, 385, Mix(col, kShadow, 0.25), 18);
    // Arabic is drawn shaped and in display order, as the client shows it.
    font.Centred(c, text::ArabicFixer::Fix(want.label, true), 200, 364, 30, 340, kWhite);
    return c.Png();
  }
  if (k == "partner") {
    // A wide logo, the mark beside the name on one line: cards show it about 100 units high,
    // where a name drawn under a square mark would be a few pixels tall.
    const int w = kPartnerLogoWidth, h = kPartnerLogoHeight;
    Canvas c(w, h);
    Rgb col = PaletteColour(want.label);
    c.Rect(0, 0, w - 1, h - 1, Mix(col, kWhite, 0.88), h / 2.0);
    // Clears what lies outside a pill shape, by the distance to a centre line that ends h / 2
    // short of both sides. This may come before the mark and the name because painting leaves
    // alpha alone.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        double cx = std::clamp<double>(x, h / 2.0, w - h / 2.0);
        if (std::hypot(x - cx, y - h / 2.0) > h / 2.0) c.Transparent(x, y);
      }
    DrawPartnerMark(c, want.label, h / 2.0, h / 2.0, h * 0.42);
    // With h at 100 the mark ends at 92 and the name starts at 104, at size 62, leaving 30 free on
    // the right. The name is aligned left, so it is shrunk here rather than by Centred.
    double left = h * 1.04, room = w - left - h * 0.3, px = h * 0.62;
    const std::string name = text::ArabicFixer::Fix(want.label, true);
    while (px > 8 && font.Width(name, px) > room) px *= 0.96;
    font.Draw(c, name, left, h / 2.0 + px * 0.36, px, Mix(col, kShadow, 0.45));
    return c.Png();
  }
  if (k == "token") {
    // A collectible of the platformer, round on a clear ground: gold for a coin, teal for a gem.
    Canvas c(128, 128);
    const bool gem = want.extra == "gem";
    const Rgb body = gem ? Rgb{26, 188, 156} : Rgb{244, 196, 48};
    c.Circle(64, 64, 60, Mix(body, kShadow, 0.3));
    c.Circle(64, 64, 50, body);
    c.Circle(50, 48, 14, Mix(body, kWhite, 0.6));
    // 63.5 is the exact middle of pixels 0 to 127, which keeps the cut symmetrical.
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        if (std::hypot(x - 63.5, y - 63.5) > 60) c.Transparent(x, y);
    return c.Png();
  }
  if (k == "avatar") {
    Canvas c(256, 256);
    DrawFace(c, want.label, want.extra == "woman");
    return c.Png();
  }
  if (k == "logo" || k == "banner") {
    bool banner = k == "banner";
    Canvas c(banner ? 640 : 320, banner ? 320 : 320);
    Rgb col = PaletteColour(want.label, 3);
    c.Background(Mix(col, kWhite, 0.2), Mix(col, kShadow, 0.3), 1);
    // The banner puts the emblem on the left and the title on the right, where 320 pixels around
    // 450 span 290 to 610, clear of the disc that ends at 260. The logo stacks the two instead.
    double cx = banner ? 170 : 160, cy = banner ? 160 : 130;
    c.Circle(cx, cy, 90, Mix(col, kWhite, 0.85));
    if (want.extra == "quiz") {
      font.Centred(c, "?", cx, cy + 45, 140, 160, col);
    } else if (want.extra == "platformer") {
      c.Rect(cx - 60, cy + 35, cx - 10, cy + 50, kInk, 6);
      c.Rect(cx + 5, cy - 5, cx + 60, cy + 10, kInk, 6);
      c.Circle(cx - 20, cy - 25, 22, col);
      c.Line(cx - 50, cy + 10, cx + 40, cy - 45, 10, Mix(col, kShadow, 0.3));
    } else {
      c.Rect(cx - 55, cy - 50, cx + 55, cy + 55, col, 14);
      // Three windows 28 wide at steps of 34, which leaves 6 pixels between them; the 7 goes into
      // the middle one.
      for (int i = -1; i <= 1; ++i)
        c.Rect(cx + i * 34 - 14, cy - 25, cx + i * 34 + 14, cy + 15, kWhite, 5);
      font.Centred(c, "7", cx, cy + 10, 40, 30, kInk);
      c.Line(cx + 60, cy - 20, cx + 78, cy - 45, 7, kInk);
    }
    if (banner) {
      font.Centred(c, want.label, 450, 150, 70, 320, kWhite);
      font.Centred(c, "Kivo", 450, 215, 34, 300, Mix(col, kWhite, 0.7));
    } else {
      font.Centred(c, want.label, 160, 292, 48, 290, kWhite);
    }
    return c.Png();
  }
  if (k == "billboard") {
    // Shaped after the slot of the game scene that shows it.
    int w = 384, h = 192;
    // An unlisted slot name keeps the 384 by 192 set above.
    if (want.extra == "tvad")
      h = 216;
    else if (want.extra == "carre" || want.extra == "circle" || want.extra == "ovniad")
      h = 384;
    else if (want.extra == "hrec")
      h = 96;
    else if (want.extra == "poster")
      w = 256, h = 384;
    else if (want.extra == "vrec")
      w = 128, h = 384;
    Canvas c(w, h);
    Rgb col = PaletteColour(want.label);
    c.Background(col, Mix(col, kShadow, 0.35), 1);
    // Sized by the shorter side so that the mark fits narrow slots. At 384 by 96 the radius is
    // about 27 and the mark ends near y 67, above the name, whose baseline is at 86.
    double r = std::min(w, h) * 0.28;
    DrawPartnerMark(c, want.label, w / 2.0, h * (h > w ? 0.35 : 0.42), r);
    font.Centred(c, want.label, w / 2.0, h * (h > w ? 0.7 : 0.9), std::min(w, h) * 0.14, w * 0.9,
                 kWhite);
    if (want.extra == "circle" || want.extra == "ovniad") {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (std::hypot(x - w / 2.0, y - h / 2.0) > w / 2.0) c.Transparent(x, y);
    }
    return c.Png();
  }
  if (k == "bonus") {
    Canvas c(384, 384);
    Rgb col = PaletteColour(want.label);
    c.Background(Mix(col, kWhite, 0.3), col, 1);
    DrawPartnerMark(c, want.label, 192, 150, 100);
    c.Rect(40, 280, 344, 350, kWhite, 20);
    font.Centred(c, "BONUS LEVEL", 192, 327, 34, 290, col);
    return c.Png();
  }
  // Advertising pictures and themes: a wide card with a headline.
  bool ad = k == "ad";
  // Only "ad" is wide; every other kind that gets here is drawn as an upright 540 by 960 card.
  Canvas c(ad ? 720 : 540, ad ? 360 : 960);
  Rgb col = PaletteColour(want.label, ad ? 1 : 7);
  c.Background(Mix(col, kWhite, 0.25), Mix(col, kShadow, 0.4), 1);
  // The multipliers scatter the discs and the remainder keeps their centres on the canvas: on an
  // ad, the last one has x 785 % 720 = 65. Parts beyond the edge are dropped by Blend.
  for (int i = 0; i < 6; ++i)
    c.Circle((i * 157) % c.W(), (i * 97) % c.H(), 40 + i * 12, Mix(col, kWhite, 0.5), 0.25);
  font.Centred(c, want.label, c.W() / 2.0, c.H() * 0.5, ad ? 60 : 56, c.W() * 0.85, kWhite);
  if (!want.extra.empty())
    font.Centred(c, want.extra, c.W() / 2.0, c.H() * 0.5 + 60, 30, c.W() * 0.85, kWhite);
  return c.Png();
}

Pictures::Pictures(std::string mediaDir) : mediaDir_(std::move(mediaDir)) {}

// Returns null for a name that is not in pictures_used. A drawn picture stays in the cache, so a
// file replaced in the media directory afterwards is not noticed while its entry exists.
std::shared_ptr<const std::string> Pictures::Get(Context& ctx, const std::string& name) {
  // A cold client asks for the same picture from many connections at once; the first request
  // draws it and the others wait for that drawing instead of each drawing it again.
  std::promise<std::shared_ptr<const std::string>> drawing;
  std::shared_future<std::shared_ptr<const std::string>> pending;
  bool drawer = false;
  {
    // The lock covers just the map, not the drawing or the waiting, so a slow picture does not
    // hold up requests for others.
    std::lock_guard lock(mutex_);
    auto it = cache_.find(name);
    if (it == cache_.end()) {
      it = cache_.emplace(name, drawing.get_future().share()).first;
      drawer = true;
    }
    // Copied under the lock because the drawer may erase the entry; the copy keeps the shared
    // result alive for those still waiting.
    pending = it->second;
  }
  // Blocks until the drawer has finished, and rethrows its exception if the drawing failed.
  if (!drawer) return pending.get();
  std::shared_ptr<const std::string> picture;
  try {
    picture = Draw(ctx, name);
  } catch (...) {
    // The waiting requests fail like this one, and the next request draws again.
    drawing.set_exception(std::current_exception());
    std::lock_guard lock(mutex_);
    cache_.erase(name);
    throw;
  }
  // The result is published before an unknown name is erased, so waiting requests receive the null
  // too instead of blocking.
  drawing.set_value(picture);
  if (!picture) {
    // Unknown names are not remembered: a re-seed may add them.
    std::lock_guard lock(mutex_);
    cache_.erase(name);
  }
  return picture;
}

std::shared_ptr<const std::string> Pictures::Draw(Context& ctx, const std::string& name) {
  std::optional<Row> row =
      ctx.db.One("SELECT kind, label, extra FROM pictures_used WHERE name = ?", {name});
  // Comes before the name is made part of a path, so only names listed in the table reach the file
  // system.
  if (!row) return nullptr;
  std::string png;
  // Without a media directory the path stays empty, which turns off both the reading and the
  // writing below.
  std::string path = mediaDir_.empty() ? std::string() : mediaDir_ + "/" + name + ".png";
  if (!path.empty()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    png = ss.str();
  }
  // A missing file and an empty one both leave png empty and are drawn anew. A file with content
  // is served unchanged, so after a change to the drawing code old files have to be removed before
  // the new look appears.
  if (png.empty()) {
    // The columns of the query have to stay in the order of PictureSpec's fields: kind, label,
    // extra.
    png = RenderPicture({row->Str(0), row->Str(1), row->Str(2)});
    // Saving is an extra: if the file cannot be written, the picture is still returned from
    // memory.
    if (!path.empty()) std::ofstream(path, std::ios::binary | std::ios::trunc) << png;
  }
  return std::make_shared<const std::string>(std::move(png));
}

}  // namespace kivo::server
