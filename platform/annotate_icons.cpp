// The built-in file-type icons: a page with a folded corner and a band in
// the colour of the file's family, holding the extension.
#include <gdfonts.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "platform/annotate_internal.h"

namespace plat::annotate {
namespace {

constexpr int kIconWidth = 32;
constexpr int kIconHeight = 32;

// One band colour and the extensions that share it. InList relies on the words being in lower case
// and separated by single blanks.
struct Family {
  const char* extensions;  // blank-separated, lower case
  int r, g, b;
};
constexpr Family kFamilies[] = {
    {"pdf", 200, 30, 30},
    {"doc docx docm dot dotx odt rtf wpd lwp", 40, 90, 180},
    {"xls xlsx xlsm xlt ods csv 123", 30, 130, 60},
    {"ppt pptx pptm pps odp key", 210, 90, 30},
    {"zip rar 7z gz tgz tar bz2 xz cab jar", 140, 100, 40},
    {"gif jpg jpeg jpe png bmp tif tiff svg webp ico", 120, 60, 160},
    {"mp3 wav ogg flac m4a wma aac mid", 0, 130, 130},
    {"mp4 mov avi mkv wmv mpg mpeg webm", 150, 20, 110},
    {"htm html xml json css js xsl", 20, 110, 150},
    {"exe dll bat cmd sh msi com", 120, 20, 20},
    {"eml msg mbox ics vcf", 190, 150, 0},
    {"nsf ntf", 200, 170, 30},
    {"txt log md ini cfg", 110, 110, 110},
};

std::string Lower(std::string_view text) {
  std::string out;
  for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool InList(const char* list, const std::string& word) {
  // Blanks around both the list and the word make the search match whole words: "doc" is found as
  // " doc " and not as the start of "docx".
  std::string padded = std::string(" ") + list + " ";
  return !word.empty() && padded.find(" " + word + " ") != std::string::npos;
}

// Starts from grey, which stays for unknown extensions; the first family listing the extension
// decides. It gets the full extension and not the shortened label, so "xhtml" is not looked up as
// "XHTM".
void BandColour(const std::string& ext, int* r, int* g, int* b) {
  *r = *g = *b = 100;
  for (const Family& family : kFamilies)
    if (InList(family.extensions, ext)) {
      *r = family.r, *g = family.g, *b = family.b;
      return;
    }
}

// The extension as the band shows it: letters and digits, upper case, at
// most four.
std::string Label(const std::string& ext) {
  std::string label;
  for (char c : ext)
    if (std::isalnum(static_cast<unsigned char>(c)) && label.size() < 4)
      label += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return label;
}

}  // namespace

// The caller owns the picture and must release it with gdImageDestroy; null means libgd could not
// create it.
gdImagePtr DrawFileIcon(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  const std::string ext = Lower(extension);
  gdImagePtr im = gdImageCreateTrueColor(kIconWidth, kIconHeight);
  if (im == nullptr) return nullptr;
  gdImageSaveAlpha(im, 1);
  // With blending off the fill writes transparent pixels; with it on, drawing a fully transparent
  // colour would change nothing. It is turned on again for the shapes that follow.
  gdImageAlphaBlending(im, 0);
  gdImageFilledRectangle(im, 0, 0, kIconWidth - 1, kIconHeight - 1, gdTrueColorAlpha(0, 0, 0, gdAlphaTransparent));
  gdImageAlphaBlending(im, 1);
  // The page spans x 4 to 27 and y 1 to 30. With a fold of 8, the cut corner runs from (19, 1) to
  // (27, 9).
  const int fold = 8, left = 4, right = kIconWidth - 5, top = 1, bottom = kIconHeight - 2;
  gdPoint page[] = {{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}};
  gdImageFilledPolygon(im, page, 5, gdTrueColor(255, 255, 255));
  gdImagePolygon(im, page, 5, gdTrueColor(90, 90, 90));
  gdPoint corner[] = {{right - fold, top}, {right - fold, top + fold}, {right, top + fold}};
  gdImageFilledPolygon(im, corner, 3, gdTrueColor(210, 210, 210));
  gdImagePolygon(im, corner, 3, gdTrueColor(90, 90, 90));
  const std::string label = Label(ext);
  int r, g, b;
  BandColour(ext, &r, &g, &b);
  if (label.empty()) {
    // Rows at y 13, 17 and 21, as the next one, 25, would pass the limit of 24.
    for (int y = top + 12; y <= bottom - 6; y += 4)  // lines of text on a plain page
      gdImageLine(im, left + 4, y, right - 4, y, gdTrueColor(170, 170, 170));
    return im;
  }
  gdFontPtr font = gdFontGetSmall();
  // libgd's small font is 6x13 pixels, so the band runs from y 16 to 30. A label of four letters
  // is 24 wide and starts at x 4, which is why Label stops at four.
  const int band_top = 16, band_bottom = band_top + font->h + 1;
  gdImageFilledRectangle(im, 1, band_top, kIconWidth - 2, band_bottom, gdTrueColor(r, g, b));
  const int text_width = font->w * static_cast<int>(label.size());
  gdImageString(im, font, (kIconWidth - text_width) / 2, band_top + 1,
                reinterpret_cast<unsigned char*>(const_cast<char*>(label.c_str())), gdTrueColor(255, 255, 255));
  return im;
}

bool ParseRgba(std::string_view text, Rgba* out) {
  std::string compact;
  // Blanks are removed and letters lowered first, so "RGBA(255, 0, 0, 0.5)" matches the fixed
  // pattern below.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) compact += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  int r, g, b, consumed = 0;
  double a;
  // %n does not count as a conversion, so 4 means that all numbers were read. It is reached only
  // after the closing bracket; without one consumed stays 0, and text after the bracket makes it
  // differ from the length.
  if (std::sscanf(compact.c_str(), "rgba(%d,%d,%d,%lf)%n", &r, &g, &b, &a, &consumed) != 4 ||
      consumed != static_cast<int>(compact.size()))
    return false;
  // The negated test for a also rejects NaN, which fails every comparison. *out is left untouched
  // on failure.
  if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255 || !(a >= 0 && a <= 1)) return false;
  *out = Rgba{r, g, b, a};
  return true;
}

}  // namespace plat::annotate
