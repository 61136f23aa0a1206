// The colour palette and the named-colour table.
#include "richtext/construct/colour_spec.h"

#include "session/session.h"

namespace {

// Palette entries as 0xRRGGBB, eight per line.
constexpr uint32_t kPalette[kPaletteSize] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFF00FF, 0xFFFF00, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x800080, 0x808000, 0x008080, 0x808080, 0xC0C0C0,
    0xFFFFFF, 0xCEEFFF, 0xC2FFFF, 0xD0FFFF, 0xBFFFE0, 0xDFFFE0, 0xFFFFE0, 0xFFEFC2,
    0xFFF1E0, 0xFFE0E0, 0xFFE0E8, 0xFFE0F1, 0xFFE0FF, 0xF5E0FF, 0xE6E0FF, 0xFFFFFF,
    0xDCE1FF, 0xB0E1FF, 0x7FFFFF, 0xB4F1F1, 0x91FFC2, 0xD5FFC1, 0xFFFFA4, 0xFFE2A1,
    0xFFE1C0, 0xFFBFBF, 0xFFBFD2, 0xFFBFE1, 0xFDC1FF, 0xE4C0FF, 0xCEC0FF, 0xF7F7F7,
    0xB6C0FF, 0x81C2FF, 0x35FFFF, 0x80F1F1, 0x7FFF7F, 0xCAFF82, 0xFFFF7F, 0xFFE082,
    0xFFC082, 0xFF9F9F, 0xFF9FC2, 0xFF9FE2, 0xFF9FFF, 0xCF9FFF, 0xA99FFF, 0xEFEFEF,
    0x9F9FFF, 0x719FFF, 0x00FFFF, 0x74E0E0, 0x32FF41, 0xC7FF42, 0xFFFF42, 0xFFBF00,
    0xEF9152, 0xFF8080, 0xFF82C0, 0xFF81E0, 0xFF7FFF, 0xC282FF, 0xA082FF, 0xE1E1E1,
    0x8080FF, 0x4181FF, 0x18E1FF, 0x40E1E1, 0x00FF00, 0xB2FF00, 0xFFFF00, 0xE0A100,
    0xFF8121, 0xFF8161, 0xFF60A1, 0xFF62C0, 0xFF5FFF, 0xAF60FF, 0x8860FF, 0xD2D2D2,
    0x4040FF, 0x1E42FF, 0x18BFFF, 0x00E1E1, 0x00E100, 0xADE100, 0xE0E000, 0xBF8200,
    0xFF8000, 0xFF8141, 0xFF4282, 0xFF40C1, 0xF942FF, 0xA040FF, 0x7040FF, 0xC0C0C0,
    0x351FFF, 0x101FFF, 0x0081FF, 0x00BFBF, 0x00C200, 0x96C100, 0xC2C100, 0xC08141,
    0xE16200, 0xFF4141, 0xFF0042, 0xFF00C2, 0xFF22FF, 0x972BF5, 0x5922FF, 0xB2B2B2,
    0x251FE0, 0x0020E1, 0x0062E2, 0x00A1A1, 0x00A000, 0x829F00, 0x80803F, 0xA06000,
    0xC24100, 0xBF2100, 0xC20041, 0xFF0081, 0xFF00FF, 0x8000FF, 0x4100FF, 0xA2A2A2,
    0x0000C2, 0x0000FF, 0x0041BF, 0x3F8080, 0x3F803F, 0x508200, 0x626000, 0x804000,
    0xE21F00, 0xC24040, 0xA20040, 0xA10060, 0xE000E0, 0x7F00DF, 0x4100C2, 0x8F8F8F,
    0x0000A0, 0x0000E1, 0x003FA1, 0x006262, 0x006000, 0x3C6000, 0x414000, 0x802F00,
    0xFF0000, 0xA02020, 0xA10022, 0x800040, 0x9F00A1, 0x7F00C0, 0x0F009F, 0x808080,
    0x000060, 0x1212C2, 0x004282, 0x004242, 0x004200, 0x234000, 0x3F3200, 0x602000,
    0xC22000, 0xC02222, 0x800000, 0x7F001F, 0x800080, 0x400082, 0x000080, 0x5F5F5F,
    0x000040, 0x121FA1, 0x004260, 0x002121, 0x002100, 0x1F2000, 0x412000, 0x4F2000,
    0xE00000, 0xA10000, 0x610000, 0x62001F, 0x5F0040, 0x420062, 0x120062, 0x4F4F4F,
    0xA1B1D0, 0x75A1E0, 0x6AB0D2, 0x7CC2C0, 0x68C182, 0x97C081, 0xBCC27F, 0xCFB271,
    0xD2B1B1, 0xE09F9F, 0xE0A1C0, 0xDE9FE2, 0xEB91EF, 0xC89FE2, 0xBC8FF1, 0x2F2F2F,
    0x4F607F, 0x5262A1, 0x106280, 0x3F8282, 0x1F623F, 0x3E613C, 0x5E6037, 0x604110,
    0x824242, 0xA16062, 0x814162, 0x813160, 0x622160, 0x522162, 0x623F81, 0x000000,
};

// One row of the table that FindNamedColor scans. Both members point at string literals, so a row
// owns nothing.
struct NamedColor {
  const char* name;
  // Six hexadecimal digits with no leading # or 0x: "FF7F50" for Coral is red 0xFF, green 0x7F,
  // blue 0x50. The text is handed out as it stands, so a new row must keep this form.
  const char* hex;  // red, green, blue
};

// The rows are not in alphabetical order (AntiqueWhite comes after YellowGreen), which the linear
// lookup allows; a binary search would need them sorted first. Some colours have two names, such
// as Aqua and Cyan, so a value does not lead back to a single name. Spelling variants need rows of
// their own: LightGrey has one, LightGray has none and is not found.
constexpr NamedColor kNamedColors[] = {
    {"AliceBlue", "F0F8FF"}, {"Aqua", "00FFFF"}, {"Azure", "F0FFFF"}, {"Bisque", "FFE4C4"},
    {"BlanchedAlmond", "FFEBCD"}, {"BlueViolet", "8A2BE2"}, {"BurlyWood", "DEB887"},
    {"Chartreuse", "7FFF00"}, {"Coral", "FF7F50"}, {"Cornsilk", "FFF8DC"}, {"Cyan", "00FFFF"},
    {"DarkCyan", "008B8B"}, {"DarkGray", "A9A9A9"}, {"DarkKhaki", "BDB76B"},
    {"DarkOliveGreen", "556B2F"}, {"DarkOrchid", "9932CC"}, {"DarkSalmon", "E9967A"},
    {"DarkSlateBlue", "483D8B"}, {"DarkTurquoise", "00CED1"}, {"DeepPink", "FF1493"},
    {"DimGray", "696969"}, {"Feldspar", "D19275"}, {"FloralWhite", "FFFAF0"},
    {"Fuchsia", "FF00FF"}, {"GhostWhite", "F8F8FF"}, {"GoldenRod", "DAA520"}, {"Green", "008000"},
    {"HoneyDew", "F0FFF0"}, {"IndianRed", "CD5C5C"}, {"Ivory", "FFFFF0"}, {"Lavender", "E6E6FA"},
    {"LawnGreen", "7CFC00"}, {"LightBlue", "ADD8E6"}, {"LightCyan", "E0FFFF"},
    {"LightGrey", "D3D3D3"}, {"LightPink", "FFB6C1"}, {"LightSeaGreen", "20B2AA"},
    {"LightSlateBlue", "8470FF"}, {"LightSteelBlue", "B0C4DE"}, {"Lime", "00FF00"},
    {"Linen", "FAF0E6"}, {"Maroon", "800000"}, {"MediumBlue", "0000CD"},
    {"MediumPurple", "9370D8"}, {"MediumSlateBlue", "7B68EE"}, {"MediumTurquoise", "48D1CC"},
    {"MidnightBlue", "191970"}, {"MistyRose", "FFE4E1"}, {"NavajoWhite", "FFDEAD"},
    {"OldLace", "FDF5E6"}, {"OliveDrab", "6B8E23"}, {"OrangeRed", "FF4500"},
    {"PaleGoldenRod", "EEE8AA"}, {"PaleTurquoise", "AFEEEE"}, {"PapayaWhip", "FFEFD5"},
    {"Peru", "CD853F"}, {"Plum", "DDA0DD"}, {"Purple", "800080"}, {"RosyBrown", "BC8F8F"},
    {"SaddleBrown", "8B4513"}, {"SandyBrown", "F4A460"}, {"SeaShell", "FFF5EE"},
    {"Silver", "C0C0C0"}, {"SlateBlue", "6A5ACD"}, {"Snow", "FFFAFA"}, {"SteelBlue", "4682B4"},
    {"Teal", "008080"}, {"Tomato", "FF6347"}, {"Violet", "EE82EE"}, {"Wheat", "F5DEB3"},
    {"WhiteSmoke", "F5F5F5"}, {"YellowGreen", "9ACD32"}, {"AntiqueWhite", "FAEBD7"},
    {"Aquamarine", "7FFFD4"}, {"Beige", "F5F5DC"}, {"Black", "000000"}, {"Blue", "0000FF"},
    {"Brown", "A52A2A"}, {"CadetBlue", "5F9EA0"}, {"Chocolate", "D2691E"},
    {"CornflowerBlue", "6495ED"}, {"Crimson", "DC143C"}, {"DarkBlue", "00008B"},
    {"DarkGoldenRod", "B8860B"}, {"DarkGreen", "006400"}, {"DarkMagenta", "8B008B"},
    {"Darkorange", "FF8C00"}, {"DarkRed", "8B0000"}, {"DarkSeaGreen", "8FBC8F"},
    {"DarkSlateGray", "2F4F4F"}, {"DarkViolet", "9400D3"}, {"DeepSkyBlue", "00BFFF"},
    {"DodgerBlue", "1E90FF"}, {"FireBrick", "B22222"}, {"ForestGreen", "228B22"},
    {"Gainsboro", "DCDCDC"}, {"Gold", "FFD700"}, {"Gray", "808080"}, {"GreenYellow", "ADFF2F"},
    {"HotPink", "FF69B4"}, {"Indigo", "4B0082"}, {"Khaki", "F0E68C"}, {"LavenderBlush", "FFF0F5"},
    {"LemonChiffon", "FFFACD"}, {"LightCoral", "F08080"}, {"LightGoldenRodYellow", "FAFAD2"},
    {"LightGreen", "90EE90"}, {"LightSalmon", "FFA07A"}, {"LightSkyBlue", "87CEFA"},
    {"LightSlateGray", "778899"}, {"LightYellow", "FFFFE0"}, {"LimeGreen", "32CD32"},
    {"Magenta", "FF00FF"}, {"MediumAquaMarine", "66CDAA"}, {"MediumOrchid", "BA55D3"},
    {"MediumSeaGreen", "3CB371"}, {"MediumSpringGreen", "00FA9A"}, {"MediumVioletRed", "C71585"},
    {"MintCream", "F5FFFA"}, {"Moccasin", "FFE4B5"}, {"Navy", "000080"}, {"Olive", "808000"},
    {"Orange", "FFA500"}, {"Orchid", "DA70D6"}, {"PaleGreen", "98FB98"},
    {"PaleVioletRed", "D87093"}, {"PeachPuff", "FFDAB9"}, {"Pink", "FFC0CB"},
    {"PowderBlue", "B0E0E6"}, {"Red", "FF0000"}, {"RoyalBlue", "4169E1"}, {"Salmon", "FA8072"},
    {"SeaGreen", "2E8B57"}, {"Sienna", "A0522D"}, {"SkyBlue", "87CEEB"}, {"SlateGray", "708090"},
    {"SpringGreen", "00FF7F"}, {"Tan", "D2B48C"}, {"Thistle", "D8BFD8"}, {"Turquoise", "40E0D0"},
    {"VioletRed", "D02090"}, {"White", "FFFFFF"}, {"Yellow", "FFFF00"},
};

}  // namespace

// Takes the table entry apart and repacks it with PackRGB, so callers get the packed form and not
// the table's 0xRRGGBB layout. Both searches below go through this function, which lets them
// compare directly with a caller's packed colour.
uint32_t PaletteColor(uint16_t index) {
  // An index past the end gives plain 0, and the caller gets no other sign that it was out of
  // range.
  if (index >= kPaletteSize) return 0;
  const uint32_t rrggbb = kPalette[index];
  // Entry 17, 0xCEEFFF, splits into red 0xCE, green 0xEF and blue 0xFF. Red needs no mask because
  // the entries have nothing above bit 23.
  return PackRGB(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// Expects a colour in the form PackRGB gives. The scan runs upwards, so a repeated colour gets its
// lowest index: white stands at 1, 16 and 31 and gives 1.
uint16_t PaletteIndexOfColor(uint32_t rgb) {
  // The counter is 16 bits wide like the result, so kPaletteSize has to stay below 65,536 for the
  // loop to end.
  for (uint16_t i = 0; i < kPaletteSize; ++i) {
    if (PaletteColor(i) == rgb) return i;
  }
  // A colour without an exact match also gets 0, the index of black; no nearest colour is sought.
  return 0;
}

// The same scan limited to the first two lines of the palette, whose sixteen colours are all
// different. A miss is -1, so here 0 means black and nothing else. The packed form of 0x800000
// gives 8; that of 0xCEEFFF gives -1, though the full search finds it at 17.
int BasicPaletteIndexOfColor(uint32_t rgb) {
  for (int i = 0; i < 16; ++i) {
    if (PaletteColor(static_cast<uint16_t>(i)) == rgb) return i;
  }
  return -1;
}

// Returns a pointer to the table's own text, which the caller must not free and which stays valid
// for the life of the program. A null name and an unknown one both give null.
const char* FindNamedColor(const char* name) {
  if (!name) return nullptr;
  for (const NamedColor& row : kNamedColors) {
    // Letter case is ignored, so "darkorange" finds the row spelled Darkorange and gives "FF8C00".
    if (CompareAsciiNoCase(row.name, name) == 0) return row.hex;
  }
  return nullptr;
}
