// The font file and point size of attachment icon captions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RAZAviZiredod.h"
#include "platform/environment.h"
#include "session/icon_font.h"
#include "session/options.h"

namespace {

constexpr const char* kDefaultIconFont = "c:\\windows\\fonts\\arialuni.ttf";

struct GroupFont {
  uint8_t group;
  const char* file;
};

constexpr GroupFont kGroupFonts[] = {
    {1, kDefaultIconFont},
    {2, kDefaultIconFont},
    {3, kDefaultIconFont},
    {4, kDefaultIconFont},
    {5, kDefaultIconFont},
    {11, "c:\\windows\\fonts\\angsa.ttf"},
    {16, "c:\\windows\\fonts\\meiryo.ttc"},
    {17, "c:\\windows\\fonts\\batang.ttc"},
    {18, "c:\\windows\\fonts\\msjh.ttf"},
    {19, "c:\\windows\\fonts\\msyh.ttf"},
};

// Byte count of the LMBCS character that begins with `lead`: group bytes
// 0x01-0x06, 0x08, 0x0B and 0x0F lead two bytes, 0x10-0x14 three.
int LmbcsLength(uint8_t lead) {
  if (lead >= 0x10 && lead <= 0x14) return 3;
  if ((lead >= 0x01 && lead <= 0x06) || lead == 0x08 || lead == 0x0B || lead == 0x0F) return 2;
  return 1;
}

// The group byte of the first multibyte character of the text, or 0.
uint8_t FirstMultibyteGroup(const char* text) {
  for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p;) {
    const int length = LmbcsLength(*p);
    if (length > 1) return *p;
    p += length;
  }
  return 0;
}

const char* GroupFontFile(uint8_t group) {
  for (const GroupFont& row : kGroupFonts) {
    if (row.group == group) return row.file;
  }
  return nullptr;
}

// The value of the option, else of the environment variable, cut to
// `maximum` characters; false when neither gives a text.
bool OptionOrEnvironment(const char* options, const char* key, const char* variable, char* destination,
                         uint16_t maximum) {
  destination[0] = '\0';
  if (options && GetOptionValueN(options, key, destination, maximum) && *destination) return true;
  plat::EnvGetString(variable, destination, static_cast<size_t>(maximum) + 1);
  return *destination != '\0';
}

uint32_t ClampedPointSize(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value == 0) return 12;
  if (value > 72) return 72;
  if (value < 8) return 8;
  return static_cast<uint32_t>(value);
}

}  // namespace

int GetIconFontForText(RAZAviZiredod* /*session*/, const char* caption, const char* options,
                       int use_defaults, char* font_file, uint32_t* point_size) {
  if (!font_file || !point_size) return 0;
  constexpr uint16_t kFileMax = kIconFontFileSize - 1;
  char chosen[kIconFontFileSize];
  if (use_defaults &&
      OptionOrEnvironment(options, "IconFont=", "TarnoIconFont", chosen, kFileMax)) {
    std::snprintf(font_file, kIconFontFileSize, "%s", chosen);
  } else {
    const char* file = caption ? GroupFontFile(FirstMultibyteGroup(caption)) : nullptr;
    if (!file && use_defaults) file = kDefaultIconFont;
    if (file) std::snprintf(font_file, kIconFontFileSize, "%s", file);
  }
  if (!use_defaults) return 1;
  char size[4];
  OptionOrEnvironment(options, "IconPtSize=", "TarnoIconPtSize", size, 3);
  *point_size = ClampedPointSize(size);
  return 1;
}
