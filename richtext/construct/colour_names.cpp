// Writing colours as names, hex texts and rgb() texts.
#include <cstdio>
#include <cstring>

#include "richtext/construct/colour_spec.h"
#include "session/session.h"

namespace {

// The same word can name different entries: "Green" is entry 3 among the Notes names but entry 9
// among the Web names.
struct BasicName {
  const char* notes;
  const char* web;
  const char* hex;
};

// Palette entries 0 to 15: the names under each preference and the hex text.
constexpr BasicName kBasicNames[16] = {
    {"Black", "Black", "#000000"},       {"White", "White", "#ffffff"},
    {"Red", "Red", "#ff0000"},           {"Green", "Lime", "#00ff00"},
    {"Blue", "Blue", "#0000ff"},         {"Magenta", "Fuchsia", "#ff00ff"},
    {"Yellow", "Yellow", "#ffff00"},     {"Cyan", "Aqua", "#00ffff"},
    {"DarkRed", "Maroon", "#800000"},    {"DarkGreen", "Green", "#008000"},
    {"DarkBlue", "Navy", "#000080"},     {"DarkMagenta", "Purple", "#800080"},
    {"DarkYellow", "Olive", "#808000"},  {"DarkCyan", "Teal", "#008080"},
    {"Gray", "Gray", "#808080"},         {"LightGray", "Silver", "#C0C0C0"},
};

uint8_t Red(uint32_t rgb) { return rgb & 0xFF; }
uint8_t Green(uint32_t rgb) { return (rgb >> 8) & 0xFF; }
uint8_t Blue(uint32_t rgb) { return (rgb >> 16) & 0xFF; }

void WriteRGBText(char* output, uint32_t rgb) {
  std::snprintf(output, 40, "rgb(%d,%d,%d)", Red(rgb), Green(rgb), Blue(rgb));
}

// The first sixteen entries are copied from the table, not formatted, which keeps their spelling:
// entry 15 gives "#C0C0C0", where the format below would give lower-case digits.
void WriteHex(char* output, uint16_t index) {
  if (index < 16) {
    std::strcpy(output, kBasicNames[index].hex);
    return;
  }
  const uint32_t rgb = PaletteColor(index);  // 0 beyond the palette
  std::snprintf(output, 40, "#%.2x%.2x%.2x", Red(rgb), Green(rgb), Blue(rgb));
}

// `index` must be below 16, as the table is read without a check; the callers test it first.
const char* BasicName(uint16_t index, uint32_t client_preference) {
  return client_preference ? kBasicNames[index].notes : kBasicNames[index].web;
}

uint32_t RecordColor(const uint8_t* record, int offset) {
  return PackRGB(record[offset], record[offset + 1], record[offset + 2]);
}

// The flags are stored low byte first and put together bytewise, so the record needs no alignment.
uint16_t RecordFlags(const uint8_t* record, int offset) {
  return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
}

// The record's colour is palette entry `index` (one of the first sixteen).
bool RecordAgreesWithIndex(const uint8_t* record, uint16_t index) {
  // The length must match exactly, so a record with a gradient never agrees with an index and its
  // colours are always spelled out.
  if (!record || record[1] != kColorRecordLength) return false;
  // A colour outside the sixteen gives -1, which no unsigned index can equal.
  return BasicPaletteIndexOfColor(RecordColor(record, 4)) == index;
}

}  // namespace

int ColorIndexToName(uint16_t index, char* output, uint16_t mode, uint32_t client_preference) {
  // The order decides: mode 2 is hex whatever the index.
  if (mode == 2) {  // NOLINT(bugprone-branch-clone)
    WriteHex(output, index);
  } else if (mode != 0) {
    WriteRGBText(output, PaletteColor(index));
  } else if (index < 16) {
    std::strcpy(output, BasicName(index, client_preference));
  } else {
    WriteHex(output, index);
  }
  return 0;
}

int ColorToHexString(uint16_t index, const uint8_t* colour_record, char* output, uint16_t mode,
                     uint32_t client_preference) {
  // The record's bytes are read only as far as its length byte says it goes.
  const bool has_rgb = colour_record && colour_record[1] >= kColorRecordLength &&
                       (RecordFlags(colour_record, 2) & kColorRGB);
  // Hex mode ignores the record and writes the palette entry of `index`.
  if (mode == 2) return ColorIndexToName(index, output, 2, client_preference);
  if (mode != 0) {
    if (has_rgb) {
      WriteRGBText(output, RecordColor(colour_record, 4));
    } else {
      // Without an RGB value in the record, only indexes 1 to 15 are looked up; any other index
      // writes rgb(0,0,0).
      WriteRGBText(output, index >= 1 && index < 16 ? PaletteColor(index) : 0);
    }
    return 0;
  }
  // A name is used only where it tells the whole colour. A plain record of 255,0,0 with index 2
  // gives "Red"; with index 5 it gives "rgb(255,0,0)".
  if (has_rgb && !RecordAgreesWithIndex(colour_record, index)) {
    WriteRGBText(output, RecordColor(colour_record, 4));
    // The length is tested as well as the flag because the gradient's colour bytes, 10 to 12, lie
    // in the second ColorValue.
    if ((RecordFlags(colour_record, 2) & kColorGradient) && colour_record[1] >= kGradientColorRecordLength) {
      const uint32_t gradient = RecordColor(colour_record, 10);
      const size_t used = std::strlen(output);
      // The longest result fits the 40 bytes: 16 characters of rgb() text, 20 of gradient and the
      // terminator make 37.
      std::snprintf(output + used, 40 - used, " GRADIENT%d,%d,%d", Red(gradient), Green(gradient),
                    Blue(gradient));
    }
  } else if (index < 16) {
    std::strcpy(output, BasicName(index, client_preference));
  } else {
    // Here an index of 16 or more is written by number, such as "COLOR20", whereas
    // ColorIndexToName writes its hex text.
    std::snprintf(output, 40, "COLOR%d", index);
  }
  return 0;
}
