// AnnotateGifToBuffer: an icon or picture with its caption, as a GIF in the
// caller's buffer.
#include <gd.h>
#include <gdfonts.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/annotate_internal.h"
#include "platform/companion.h"
#include "platform/gif_write.h"
#include "platform/status.h"

namespace plat {
namespace {

using namespace annotate;

// Builds one GIF from an icon or picture and a caption of up to three lines. AnnotateGifToBuffer
// decodes the picture, or draws a built-in icon in its place, then cleans and wraps the caption,
// composes both on a truecolour canvas and encodes it. One CaptionFont serves wrapping and
// drawing, so the widths that chose the line breaks are also the ones that place the text.
// Encoding starts with the exact colours and falls back to smaller palettes until the result fits
// the caller's buffer.
constexpr uint32_t kMaxPictureSide = 1024;  // larger pictures are not read
constexpr int kMaxDrawnSide = 256;          // larger ones are drawn scaled down to this
constexpr size_t kMaxCaption = 512;  // code points drawn at most
constexpr int kMaxLines = 3;
constexpr int kPad = 2;
constexpr int kColourSteps[] = {256, 32, 8};  // palettes tried until the GIF fits

// Lets Image own a gdImage, which libgd frees through gdImageDestroy and not through delete.
struct ImageDeleter {
  void operator()(gdImagePtr im) const {
    if (im) gdImageDestroy(im);
  }
};
using Image = std::unique_ptr<gdImage, ImageDeleter>;

// Writes the lead byte and then six bits per continuation byte: U+00E9 becomes 0xC3 0xA9. The
// values are not checked here; the captions come from DecodeUtf8, which yields no surrogates and
// nothing above 0x10FFFF.
std::string EncodeUtf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Draws caption lines in FreeType fonts (a run of characters in each), or
// in libgd's own small font when no font file could be used.
class CaptionFont {
 public:
  CaptionFont(const std::u32string& text, const char* face, int point_size) : points_(point_size) {
    // The font names handed to libgd are file paths, not fontconfig patterns. The 96 dpi agrees
    // with the 96 / 72 conversion by which AnnotateGifToBuffer sets the wrapping width.
    strex_.flags = gdFTEX_RESOLUTION | gdFTEX_FONTPATHNAME;
    strex_.hdpi = strex_.vdpi = 96;
    // Without text there are no lines to measure or draw, so the font lookup is skipped and the
    // heights stay 0.
    if (text.empty()) return;
    CaptionFonts fonts = ChooseCaptionFonts(face ? face : "", text);
    files_ = fonts.files;
    std::vector<std::u32string> samples(files_.size());
    // The main font is measured on an accented capital and a letter with a descender, so the line
    // height does not depend on which letters the caption holds. A fallback font is measured on
    // the first character it has to draw.
    if (!samples.empty()) samples[0] = U"\u00C1g";
    // font_of is empty when no font was found, so this loop never indexes an empty samples vector.
    for (size_t i = 0; i < fonts.font_of.size(); ++i) {
      font_of_[text[i]] = fonts.font_of[i];
      if (samples[fonts.font_of[i]].empty()) samples[fonts.font_of[i]] = text.substr(i, 1);
    }
    for (size_t f = 0; f < files_.size(); ++f) {
      int box[8];
      if (!Measure(samples[f], static_cast<uint8_t>(f), box)) {
        if (f == 0) files_.clear();  // the main font cannot be used: libgd's own
        break;
      }
      // The box is relative to the baseline with y growing downwards: box[7] is the upper left y,
      // negative above the baseline, and box[1] the lower left y. The largest values over the
      // fonts let mixed runs share one baseline.
      ascent_ = std::max(ascent_, -box[7]);
      descent_ = std::max(descent_, box[1]);
    }
    if (files_.empty()) {
      ascent_ = gdFontGetSmall()->h;
      descent_ = 0;
    }
  }
  int LineHeight() const { return ascent_ + descent_ + 2; }
  int Width(const std::u32string& text) {
    int width = 0;
    ForEachRun(text, [&](const std::u32string& run, uint8_t font) { width += RunWidth(run, font); });
    return width;
  }
  // Draws run by run from left to right, advancing x by the same RunWidth that Width sums up, so a
  // line takes the width it was laid out with.
  void Draw(gdImagePtr im, int x, int top, const std::u32string& text, int colour) {
    ForEachRun(text, [&](const std::u32string& run, uint8_t font) {
      if (files_.empty()) {
        std::string ascii;
        // One output character per code point, with "?" for what is not printable ASCII, keeps the
        // drawn length equal to the run size that RunWidth multiplies.
        for (char32_t c : run) ascii += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
        gdImageString(im, gdFontGetSmall(), x, top, reinterpret_cast<unsigned char*>(ascii.data()), colour);
      } else {
        int box[8];
        std::string utf8 = Escaped(run);
        // FreeType drawing takes y as the baseline, while gdImageString above takes the top edge;
        // adding ascent_ turns one into the other.
        gdImageStringFTEx(im, box, colour, files_[font].c_str(), points_, 0.0, x, top + ascent_, utf8.data(),
                          &strex_);
      }
      x += RunWidth(run, font);
    });
  }

 private:
  template <class Visit>
  void ForEachRun(const std::u32string& text, Visit visit) {
    // A run ends where the font changes or the text ends, so with fonts 0 0 1 0 the visits cover
    // two, one and one characters. Empty text gives no visit, because i starts at 1.
    size_t start = 0;
    for (size_t i = 1; i <= text.size(); ++i)
      if (i == text.size() || FontOf(text[i]) != FontOf(text[start])) {
        visit(text.substr(start, i - start), FontOf(text[start]));
        start = i;
      }
  }
  uint8_t FontOf(char32_t c) const {
    auto found = font_of_.find(c);
    // Characters that were not in the caption, such as the dots WrapCaption appends, go to the
    // main font. With no files every character gets 0, which makes a line a single run.
    return found == font_of_.end() || files_.empty() ? 0 : found->second;
  }
  int RunWidth(const std::u32string& run, uint8_t font) {
    if (files_.empty()) return gdFontGetSmall()->w * static_cast<int>(run.size());
    int box[8];
    // A run that cannot be measured counts as zero pixels wide instead of failing the whole
    // caption.
    return Measure(run, font, box) ? box[2] - box[0] : 0;
  }
  // libgd reads "&...;" as character references: every "&" goes as one.
  static std::string Escaped(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += c == U'&' ? std::string("&#38;") : EncodeUtf8(std::u32string(1, c));
    return out;
  }
  bool Measure(const std::u32string& text, uint8_t font, int* box) {
    std::string utf8 = Escaped(text);
    // With a null image libgd only computes the box. It returns null on success and an error text
    // otherwise.
    return gdImageStringFTEx(nullptr, box, 0, files_[font].c_str(), points_, 0.0, 0, 0, utf8.data(), &strex_) ==
           nullptr;
  }

  std::vector<std::string> files_;
  std::map<char32_t, uint8_t> font_of_;
  double points_;
  gdFTStringExtra strex_{};
  int ascent_ = 0, descent_ = 0;
};

// Takes ownership and returns either the same picture or a scaled copy with its proportions kept:
// 1024x10 gets the scale 0.25 and becomes 256x2. The lower bound of 1 keeps a very thin picture
// from losing a side. A failed scaling gives a null Image, and the caller then draws the built-in
// icon.
Image FitPicture(Image picture) {
  const int w = gdImageSX(picture.get()), h = gdImageSY(picture.get());
  if (w <= kMaxDrawnSide && h <= kMaxDrawnSide) return picture;
  const double scale = static_cast<double>(kMaxDrawnSide) / std::max(w, h);
  gdImageSetInterpolationMethod(picture.get(), GD_BILINEAR_FIXED);
  return Image(gdImageScale(picture.get(), std::max(1, static_cast<int>(w * scale)),
                            std::max(1, static_cast<int>(h * scale))));
}

bool BreaksAfter(char32_t c) { return c == U' ' || c == U'_' || c == U'-' || c == U'.' || c == U'/' || c == U'\\'; }

// Greedy lines of at most max_width pixels; the last line that fits ends
// with "..." when text is left over.
std::vector<std::u32string> WrapCaption(const std::u32string& text, int max_width, CaptionFont& font) {
  std::vector<std::u32string> lines;
  size_t pos = 0;
  while (pos < text.size() && static_cast<int>(lines.size()) < kMaxLines) {
    // `end` walks over whole pieces, each with its break character, while `fits` keeps the last
    // end that was within the width. "annual-report.pdf" is tried as "annual-", then
    // "annual-report.", then in full.
    size_t end = pos, fits = pos;
    while (end < text.size()) {  // whole pieces up to a break
      size_t next = end;
      while (next < text.size() && !BreaksAfter(text[next])) ++next;
      if (next < text.size()) ++next;
      if (font.Width(text.substr(pos, next - pos)) > max_width) break;
      fits = end = next;
    }
    if (fits == pos) {  // one piece wider than a line: cut it
      // At least one character is taken even if it is wider than the line; otherwise pos would not
      // advance and the outer loop would fill the remaining lines with empty text.
      fits = pos + 1;
      while (fits < text.size() && font.Width(text.substr(pos, fits + 1 - pos)) <= max_width) ++fits;
    }
    lines.push_back(text.substr(pos, fits - pos));
    pos = fits;
  }
  // Text is left over only when kMaxLines stopped the loop. Characters are dropped from the last
  // line until the dots fit beside the rest.
  if (pos < text.size() && !lines.empty()) {
    std::u32string& last = lines.back();
    while (!last.empty() && font.Width(last + U"...") > max_width) last.pop_back();
    last += U"...";
  }
  // Trailing blanks go last, since they were needed as break characters above. They would
  // otherwise shift centred lines to the left.
  for (std::u32string& line : lines)
    while (!line.empty() && line.back() == U' ') line.pop_back();
  return lines;
}

// Turns control characters, line feeds included, into blanks, so they act as break points and not
// as glyphs. A null caption gives empty text. Cutting to kMaxCaption first bounds the repeated
// measuring in WrapCaption.
std::u32string CleanCaption(const char* caption) {
  std::u32string text = caption ? DecodeUtf8(caption) : std::u32string();
  if (text.size() > kMaxCaption) text.resize(kMaxCaption);
  for (char32_t& c : text)
    if (c < 0x20 || c == 0x7F) c = U' ';
  return text;
}

// Accepts a file name, a dotted or a bare extension: "report.pdf", ".pdf" and "pdf" all give
// "pdf". The result is a view into the caller's string, and it is empty for null or for a name
// ending in a dot.
std::string_view ExtensionOf(const char* extension) {
  if (extension == nullptr) return {};
  std::string_view ext(extension);
  size_t dot = ext.find_last_of('.');
  return dot == std::string_view::npos ? ext : ext.substr(dot + 1);
}

// Lays out and draws picture and caption on a truecolour canvas.
Image Compose(gdImagePtr picture, const std::vector<std::u32string>& lines, CaptionFont& font, bool beside,
              const Rgba& background) {
  int text_width = 0;
  for (const auto& line : lines) text_width = std::max(text_width, font.Width(line));
  const int text_height = static_cast<int>(lines.size()) * font.LineHeight();
  const int pw = gdImageSX(picture), ph = gdImageSY(picture);
  // The gap exists only between picture and text. Beside a 32 pixel picture, a text 100 wide gives
  // 2 + 32 + 4 + 100 + 2 = 140 pixels of width; below it, the width is 100 + 4 = 104.
  const int gap = lines.empty() ? 0 : beside ? 4 : 2;
  const int width = beside ? kPad + pw + gap + text_width + kPad : std::max(pw, text_width) + 2 * kPad;
  const int height = beside ? std::max(ph, text_height) + 2 * kPad : kPad + ph + gap + text_height + kPad;
  Image canvas(gdImageCreateTrueColor(width, height));
  if (!canvas) return nullptr;
  // Blending lets the background show through transparent parts of the picture. The background
  // must therefore be filled before the picture is copied.
  gdImageAlphaBlending(canvas.get(), 1);
  gdImageFilledRectangle(canvas.get(), 0, 0, width - 1, height - 1,
                         gdTrueColor(background.r, background.g, background.b));
  const int px = beside ? kPad : (width - pw) / 2, py = beside ? (height - ph) / 2 : kPad;
  gdImageCopy(canvas.get(), picture, px, py, 0, 0, pw, ph);
  // Weighted brightness in thousandths: below 100 of 255 the ink is white. Pure blue gives 255 *
  // 114 = 29070 and gets white text, pure green gives 149685 and gets black. A fully transparent
  // background gets black whatever its colour values are.
  const bool dark = background.r * 299 + background.g * 587 + background.b * 114 < 100000 && background.a > 0;
  const int ink = dark ? gdTrueColor(255, 255, 255) : gdTrueColor(0, 0, 0);
  int top = beside ? (height - text_height) / 2 : kPad + ph + gap;
  for (const auto& line : lines) {
    const int x = beside ? kPad + pw + gap : (width - font.Width(line)) / 2;
    font.Draw(canvas.get(), x, top, line, ink);
    top += font.LineHeight();
  }
  return canvas;
}

// The GIF of a canvas of at most 256 colours, with them exactly.
bool WriteExactGif(gdImagePtr canvas, const Rgba& background, std::vector<uint8_t>* gif) {
  // Fails when ExactPalette cannot make a palette of the canvas; the caller then goes on to the
  // quantised GIFs. Transparency is set only for alpha 0, on the entry equal to the background;
  // other alphas are written as opaque.
  bitmap::IndexedImage image;
  if (!picture::ExactPalette(canvas, &image)) return false;
  if (background.a == 0) {
    const bitmap::Rgb want{static_cast<uint8_t>(background.r), static_cast<uint8_t>(background.g),
                           static_cast<uint8_t>(background.b)};
    auto found = std::find(image.palette.begin(), image.palette.end(), want);
    if (found != image.palette.end()) image.transparent = static_cast<int>(found - image.palette.begin());
  }
  return picture::WriteGif(image, gif) == NOERROR;
}

// The GIF of the canvas with at most `colours` colours.
bool WriteGif(gdImagePtr canvas, int colours, const Rgba& background, std::vector<uint8_t>* gif) {
  Image palette(gdImageCreatePaletteFromTrueColor(canvas, 0, colours));
  if (!palette) return false;
  // The quantiser rounds colours: the background's entry gets its exact colour.
  gdImagePtr im = palette.get();
  const int index = gdImageColorClosest(im, background.r, background.g, background.b);
  if (index >= 0) {
    im->red[index] = background.r;
    im->green[index] = background.g;
    im->blue[index] = background.b;
    if (background.a == 0) gdImageColorTransparent(im, index);
  }
  int size = 0;
  void* bytes = gdImageGifPtr(palette.get(), &size);
  if (bytes == nullptr) return false;
  // The bytes belong to libgd, so they are copied out and released with gdFree. assign replaces
  // what an earlier, too large attempt left in the vector.
  gif->assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
  gdFree(bytes);
  return true;
}

}  // namespace

[[nodiscard]] STATUS AnnotateGifToBuffer(const char* icon, const char* caption, void* buffer, uint32_t* length,
                           int kind, int point_size, const char* extension, const char* background,
                           const char* font, uint16_t* width, uint16_t* height) {
  // The outputs are cleared before any check, so a failed call leaves zero sizes. *length is the
  // buffer's capacity on entry and the GIF's size on return, which is why it is saved before it is
  // zeroed.
  if (width) *width = 0;
  if (height) *height = 0;
  if (buffer == nullptr || length == nullptr) return ERR_BAD_ARGUMENT;
  const uint32_t capacity = *length;
  *length = 0;
  if (point_size <= 0) point_size = 12;
  point_size = std::clamp(point_size, 6, 72);
  Rgba colour;
  // A missing or malformed background falls back to the defaults of Rgba, opaque white.
  if (background == nullptr || !ParseRgba(background, &colour)) colour = Rgba{};

  Image picture(icon ? DecodeIconPicture(icon, kMaxPictureSide) : nullptr);
  if (picture) picture = FitPicture(std::move(picture));
  if (!picture) picture.reset(DrawFileIcon(ExtensionOf(extension)));
  if (!picture) return ERR_NO_MEMORY;
  const std::u32string text = CleanCaption(caption);
  CaptionFont caption_font(text, font, point_size);
  // Points to pixels at 96 dpi: 12 points are 16 pixels, so lines may be 192 wide beside the
  // picture and 144 below it. The minimum of 96 matters for small text below the picture, where 6
  // points would give 72.
  const int pixels = point_size * 96 / 72;
  const bool beside = kind == 0;
  const int max_width = std::max(96, (beside ? 12 : 9) * pixels);
  std::vector<std::u32string> lines = WrapCaption(text, max_width, caption_font);
  Image canvas = Compose(picture.get(), lines, caption_font, beside, colour);
  if (!canvas) return ERR_NO_MEMORY;

  std::vector<uint8_t> gif;
  if (!WriteExactGif(canvas.get(), colour, &gif) || gif.size() > capacity) {
    // Each step encodes the same canvas again with fewer colours and the first one that fits wins.
    // If even the last is too large, the call fails and the buffer is not written.
    for (int colours : kColourSteps) {
      if (!WriteGif(canvas.get(), colours, colour, &gif)) return ERR_NO_MEMORY;
      if (gif.size() <= capacity) break;
    }
  }
  if (gif.size() > capacity) return ERR_OUTPUT_TOO_SMALL;
  std::memcpy(buffer, gif.data(), gif.size());
  *length = static_cast<uint32_t>(gif.size());
  if (width) *width = static_cast<uint16_t>(gdImageSX(canvas.get()));
  if (height) *height = static_cast<uint16_t>(gdImageSY(canvas.get()));
  return NOERROR;
}

}  // namespace plat
