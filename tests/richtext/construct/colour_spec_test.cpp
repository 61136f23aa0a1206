// Colour specifications: the palette and named tables, the parser's forms,
// the writers and their read-back, and the paper colour of forms.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "platform/note.h"
#include "richtext/construct/colour_spec.h"
#include "session/client_preference.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

constexpr uint16_t kUntouched = 0xBEEF;

uint32_t Rgb(uint32_t rrggbb) { return PackRGB(rrggbb >> 16, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF); }

constexpr uint32_t kNotes = 1;
constexpr uint32_t kWeb = 0;

TEST(ColorTables, PaletteAndNamedRowsHoldTheirValues) {
  struct Case {
    uint16_t index;
    uint32_t rrggbb;
  } cases[] = {{0, 0x000000}, {1, 0xFFFFFF}, {2, 0xFF0000}, {3, 0x00FF00}, {10, 0x000080},
               {15, 0xC0C0C0}, {16, 0xFFFFFF}, {17, 0xCEEFFF}, {72, 0xEF9152}, {127, 0xB2B2B2},
               {200, 0xE00000}, {238, 0x623F81}, {239, 0x000000}};
  for (const Case& c : cases) EXPECT_EQ(PaletteColor(c.index), Rgb(c.rrggbb)) << c.index;
  EXPECT_EQ(PaletteColor(240), 0u);
  // Look-up finds the first equal entry.
  EXPECT_EQ(PaletteIndexOfColor(Rgb(0xFFFFFF)), 1);
  EXPECT_EQ(PaletteIndexOfColor(Rgb(0x000000)), 0);
  EXPECT_EQ(PaletteIndexOfColor(Rgb(0xFF0000)), 2);
  EXPECT_EQ(PaletteIndexOfColor(Rgb(0x123456)), 0);
  EXPECT_EQ(BasicPaletteIndexOfColor(Rgb(0x000080)), 10);
  EXPECT_EQ(BasicPaletteIndexOfColor(Rgb(0xCEEFFF)), -1);

  EXPECT_STREQ(FindNamedColor("aliceblue"), "F0F8FF");
  EXPECT_STREQ(FindNamedColor("Feldspar"), "D19275");
  EXPECT_STREQ(FindNamedColor("YELLOW"), "FFFF00");
  EXPECT_EQ(FindNamedColor("Alice Blue"), nullptr);
  EXPECT_EQ(FindNamedColor(nullptr), nullptr);
}

TEST(ColorWords, WholeWordsAndWordStarts) {
  struct Case {
    const char* text;
    const char* word;
    int whole;  // position, or -1
    int start;
  } cases[] = {
      {"Bold Red", "RED", 5, 5},
      {"reddish red", "RED", -1, 0},   // only the first occurrence is judged
      {"DarkOliveGreen", "GREEN", -1, -1},
      {"dark-green", "GREEN", 5, 5},
      {"12Red", "RED", 2, 2},         // digits are not letters
      {"Strikethrough", "STRIKE", -1, 0},
      {"xStrike", "STRIKE", -1, -1},
      {"", "RED", -1, -1},
  };
  for (const Case& c : cases) {
    const char* whole = FindWordNoCase(c.text, c.word);
    const char* start = FindWordStartNoCase(c.text, c.word);
    EXPECT_EQ(whole ? whole - c.text : -1, c.whole) << c.text;
    EXPECT_EQ(start ? start - c.text : -1, c.start) << c.text;
  }
}

struct ParseCase {
  const char* text;
  uint32_t preference;
  uint16_t window_text;
  uint16_t status;
  uint16_t index;
  uint32_t rgb;
  uint16_t flags;  // kUntouched: the parse leaves the flags alone
};

TEST(ParseColor, EveryFormOfTheGrammar) {
  const ParseCase cases[] = {
      {nullptr, kNotes, 0, 0, 0, 0, kUntouched},
      {"", kNotes, 7, 0, 0, 0, kUntouched},
      {"transparent", kNotes, 0, 0, 0, 0, 4},
      {"TRANSPARENT", kNotes, 0, 0, 0, 0, 4},
      {"Transparent Red", kNotes, 0, 0, 2, Rgb(0xFF0000), kUntouched},
      {"#f00", kNotes, 0, 0, 2, 0x0000FF, 1},
      {"#ff0000", kNotes, 0, 0, 2, 0x0000FF, 1},
      {"#ffffff", kNotes, 0, 0, 1, 0xFFFFFF, 1},
      {"#ff0000 and more", kNotes, 0, 0, 2, 0x0000FF, 1},
      {"#zzzzzz", kNotes, 0, 0, 0, 0, 1},
      {"#12345", kNotes, 0, 1028, 0, 0, kUntouched},
      {"ff0000", kNotes, 0, 0, 2, 0x0000FF, 1},
      {"bed", kNotes, 0, 0, 0, Rgb(0xBBEEDD), 1},
      {"beaded", kNotes, 0, 0, 0, Rgb(0xBEADED), 1},
      {"green", kNotes, 0, 0, 3, Rgb(0x00FF00), kUntouched},
      {"green", kWeb, 0, 0, 9, Rgb(0x008000), kUntouched},
      {"DarkGreen", kNotes, 0, 0, 9, Rgb(0x008000), kUntouched},
      {"darkgreen", kWeb, 0, 0, 9, Rgb(0x008000), kUntouched},
      // Written as two words, dark green is still dark green, not the bright
      // green that GREEN alone names under the Notes preference.
      {"dark green", kNotes, 0, 0, 9, Rgb(0x008000), kUntouched},
      {"Dark Green", kWeb, 0, 0, 9, Rgb(0x008000), kUntouched},
      {"Bold Dark Green", kNotes, 0, 0, 9, Rgb(0x008000), kUntouched},
      {"Lime", kNotes, 0, 0, 3, Rgb(0x00FF00), kUntouched},
      {"Lime", kWeb, 0, 0, 3, Rgb(0x00FF00), kUntouched},
      {"Navy", kNotes, 0, 0, 10, Rgb(0x000080), kUntouched},
      {"teal", kWeb, 0, 0, 13, Rgb(0x008080), kUntouched},
      {"Purple", kNotes, 0, 0, 11, Rgb(0x800080), kUntouched},
      {"maroon", kNotes, 0, 0, 8, Rgb(0x800000), kUntouched},
      {"Olive", kNotes, 0, 0, 12, Rgb(0x808000), kUntouched},
      {"Fuchsia", kNotes, 0, 0, 5, Rgb(0xFF00FF), kUntouched},
      {"aqua", kNotes, 0, 0, 7, Rgb(0x00FFFF), kUntouched},
      {"LightGrey", kNotes, 0, 0, 15, Rgb(0xC0C0C0), kUntouched},
      {"silver", kNotes, 0, 0, 15, Rgb(0xC0C0C0), kUntouched},
      {"grey", kNotes, 0, 0, 14, Rgb(0x808080), kUntouched},
      {"Coral", kNotes, 0, 0, 0, Rgb(0xFF7F50), 1},
      {"DarkOliveGreen", kNotes, 0, 0, 0, Rgb(0x556B2F), 1},
      {"LightBlue", kNotes, 0, 0, 0, Rgb(0xADD8E6), 1},
      {"COLOR 17", kNotes, 0, 0, 17, Rgb(0xCEEFFF), kUntouched},
      {"COLOR17", kNotes, 0, 1028, 0, 0, kUntouched},
      {"Bold COLOR17", kNotes, 0, 0, 17, Rgb(0xCEEFFF), kUntouched},
      {"Bold COLOR", kNotes, 0, 0, 0, 0, kUntouched},
      {"Bold COLOR 300", kNotes, 0, 0, 300, 0, kUntouched},
      {"RGB(240,240,240)", kNotes, 0, 0, 0, Rgb(0xF0F0F0), 9},
      {"#F0F0F0", kNotes, 0, 0, 0, Rgb(0xF0F0F0), 9},
      {"RGBA(255,0,0,0.05)", kNotes, 0, 0, 0, 0, 5},
      {"RGBA(255,0,0,50%)", kNotes, 0, 0, 2, 0x0000FF, 1},
      {"rgba(255, 0, 0, 0.5)", kNotes, 0, 0, 2, 0x0000FF, 1},
      {"RGB(300,0,0)", kNotes, 0, 0, 2, Rgb(0xFF0000), 1},
      {"RGB(1, 2, 3)", kNotes, 0, 0, 0, PackRGB(1, 2, 3), 1},
      {"RGB(1 ,2,3)", kNotes, 0, 0, 0, 1, 1},
      {"rgb 10,20,30", kNotes, 0, 0, 0, PackRGB(10, 20, 30), 1},
      {"Bold RGB(0,0,255)", kNotes, 0, 0, 4, Rgb(0x0000FF), 1},
      {"reddish red", kNotes, 0, 1028, 0, 0, kUntouched},
      {"Bold Red 12pt", kNotes, 0, 0, 2, Rgb(0xFF0000), kUntouched},
      {"WINDOWTEXT", kNotes, 5, 0, 5, Rgb(0xFF00FF), kUntouched},
      {"windowtext", kNotes, 250, 0, 250, 0, kUntouched},
      {"nonsense", kNotes, 0, 1028, 0, 0, kUntouched},
      {"two words", kNotes, 0, 1028, 0, 0, kUntouched},
  };
  for (const ParseCase& c : cases) {
    uint16_t index = c.window_text;
    uint32_t rgb = 0xDEADBEEF;
    uint16_t flags = kUntouched;
    EXPECT_EQ(ParseColor(c.text, c.preference, &index, &rgb, &flags), c.status) << (c.text ? c.text : "null");
    EXPECT_EQ(index, c.index) << (c.text ? c.text : "null");
    EXPECT_EQ(rgb, c.rgb) << (c.text ? c.text : "null");
    EXPECT_EQ(flags, c.flags) << (c.text ? c.text : "null");
  }
}

TEST(ParseColor, ComponentsOutsideAByteAreHeldToIt) {
  // A component above 255 would otherwise spill into the next byte (red 300
  // giving red 44 and green 1) and blue or a negative component into the
  // top byte, which is always 0.
  struct Case {
    const char* text;
    uint32_t rgb;
  } cases[] = {
      {"RGB(300,0,0)", PackRGB(255, 0, 0)},
      {"RGB(0,0,300)", PackRGB(0, 0, 255)},
      {"RGB(-5,256,1000)", PackRGB(0, 255, 255)},
      {"RGB(99999999999,0,0)", PackRGB(255, 0, 0)},
      {"RGBA(-1,-1,-1,1)", 0},
  };
  for (const auto& c : cases) {
    const uint32_t rgb = ParseRGBValue(c.text, kNotes, nullptr);
    EXPECT_EQ(rgb, c.rgb) << c.text;
    EXPECT_EQ(rgb >> 24, 0u) << c.text;
  }
}

TEST(ParseRGBValue, NumericFormsAndTheFallBack) {
  struct Case {
    const char* text;
    uint32_t rgb;
    uint16_t flags;
  } cases[] = {
      {"RGB(1,2,3)", PackRGB(1, 2, 3), 1},
      {"rgb( 1,2,3)", 1, 1},                       // the scan stops at the blank
      {"RGB(,,)", 0, 1},
      {"RGB(-1,0,0)", 0, 1},
      {"RGBA(10,20,30,0.5)", PackRGB(10, 20, 30), 1},
      {"RGBA(10,20,30,9%)", 0, 5},
      {"RGBA(10,20,30)", PackRGB(10, 20, 30), 1},  // no alpha: opaque
      {"#abc", Rgb(0xAABBCC), 1},
      {"#a1b2c3ff", Rgb(0xA1B2C3), 1},
      {"abcdef", Rgb(0xABCDEF), 1},
      {"#f0f0f0", Rgb(0xF0F0F0), 9},
      {"Red", Rgb(0xFF0000), 1},
      {"Coral", Rgb(0xFF7F50), 1},
      {"transparent", 0, 4},
      {"xyz", 0, 1},
      // Alphas far outside any range are compared as they are.
      {"RGBa,,,22222222", 0, 1},
      {"RGBA(1,2,3,-99999999999)", 0, 5},
      {"RGBA(1,2,3,1e400)", PackRGB(1, 2, 3), 1},
      {"RGBA(1,2,3,nan)", PackRGB(1, 2, 3), 1},
  };
  for (const auto& c : cases) {
    uint16_t flags = kUntouched;
    EXPECT_EQ(ParseRGBValue(c.text, kNotes, &flags), c.rgb) << c.text;
    EXPECT_EQ(flags, c.flags) << c.text;
  }
  // Without a flags output an almost transparent RGBA colour keeps its value.
  EXPECT_EQ(ParseRGBValue("RGBA(255,0,0,0.05)", kNotes, nullptr), 0x0000FFu);
  EXPECT_EQ(ParseRGBValue(nullptr, kNotes, nullptr), 0u);
}

struct NameCase {
  uint16_t index;
  uint16_t mode;
  uint32_t preference;
  const char* text;
};

TEST(ColorIndexToName, NamesHexAndRgbTexts) {
  const NameCase cases[] = {
      {0, 0, kNotes, "Black"},       {3, 0, kNotes, "Green"},      {3, 0, kWeb, "Lime"},
      {9, 0, kWeb, "Green"},         {12, 0, kNotes, "DarkYellow"}, {15, 0, kNotes, "LightGray"},
      {15, 0, kWeb, "Silver"},       {15, 2, kNotes, "#C0C0C0"},   {17, 2, kNotes, "#ceefff"},
      {17, 1, kNotes, "rgb(206,239,255)"}, {17, 0, kWeb, "#ceefff"},
      {238, 5, kNotes, "rgb(98,63,129)"}, {240, 0, kNotes, "#000000"},
      {240, 2, kNotes, "#000000"},   {240, 1, kNotes, "rgb(0,0,0)"}, {1, 2, kNotes, "#ffffff"},
  };
  for (const NameCase& c : cases) {
    char text[40] = "";
    EXPECT_EQ(ColorIndexToName(c.index, text, c.mode, c.preference), 0);
    EXPECT_STREQ(text, c.text) << c.index << " mode " << c.mode;
  }
}

// A colour record: signature, length, flags, red, green, blue, 0 and, when
// the length says so, the gradient colour value.
std::string Record(uint16_t flags, uint8_t r, uint8_t g, uint8_t b, uint8_t length = 8,
                   uint8_t gr = 0, uint8_t gg = 0, uint8_t gb = 0) {
  std::string bytes = {static_cast<char>(210), static_cast<char>(length),
                       static_cast<char>(flags & 0xFF), static_cast<char>(flags >> 8),
                       static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), 0};
  if (length > 8) bytes += std::string{1, 0, static_cast<char>(gr), static_cast<char>(gg),
                                       static_cast<char>(gb), 0};
  return bytes;
}

TEST(ColorToHexString, RecordColoursAgainstPaletteIndexes) {
  struct Case {
    uint16_t index;
    std::string record;  // empty: none
    uint16_t mode;
    const char* text;
  } cases[] = {
      {2, "", 2, "#ff0000"},
      {2, Record(1, 1, 2, 3), 2, "#ff0000"},  // mode 2 ignores the record
      {2, Record(1, 1, 2, 3), 1, "rgb(1,2,3)"},
      {2, Record(0, 1, 2, 3), 1, "rgb(255,0,0)"},
      {20, "", 1, "rgb(0,0,0)"},
      {0, "", 1, "rgb(0,0,0)"},
      {4, "", 3, "rgb(0,0,255)"},
      {2, Record(1, 255, 0, 0), 0, "Red"},  // the record agrees with the index
      {3, Record(1, 255, 0, 0), 0, "rgb(255,0,0)"},
      {3, Record(0, 1, 2, 3), 0, "Green"},
      {20, "", 0, "COLOR20"},
      {5, Record(0x11, 10, 20, 30, 14, 40, 50, 60), 0, "rgb(10,20,30) GRADIENT40,50,60"},
      {5, Record(0x11, 10, 20, 30), 0, "rgb(10,20,30)"},
      {2, Record(1, 255, 0, 0, 14), 0, "rgb(255,0,0)"},  // a longer record never agrees
  };
  for (const auto& c : cases) {
    char text[40] = "";
    const auto* record = c.record.empty() ? nullptr : reinterpret_cast<const uint8_t*>(c.record.data());
    EXPECT_EQ(ColorToHexString(c.index, record, text, c.mode, kNotes), 0);
    EXPECT_STREQ(text, c.text) << c.index << " mode " << c.mode;
  }
}

// A record is read only as far as its length byte: a gradient flag on a
// record too short for the gradient colour, or an RGB flag on one too short
// for the colour, reads nothing past its end.
TEST(ColorToHexString, ShortRecordsAreReadOnlyAsFarAsTheyGo) {
  const std::string full = Record(0x11, 10, 20, 30, 14, 40, 50, 60);
  struct Case {
    uint8_t length;
    const char* text;
  } cases[] = {
      {2, "Magenta"}, {7, "Magenta"}, {8, "rgb(10,20,30)"}, {9, "rgb(10,20,30)"},
      {12, "rgb(10,20,30)"}, {13, "rgb(10,20,30)"}, {14, "rgb(10,20,30) GRADIENT40,50,60"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.length));
    auto record = std::make_unique<uint8_t[]>(c.length);  // exactly as long as it says
    std::memcpy(record.get(), full.data(), c.length);
    record[1] = c.length;
    char text[40] = "";
    EXPECT_EQ(ColorToHexString(5, record.get(), text, 0, kNotes), 0);
    EXPECT_STREQ(text, c.text);
  }
}

TEST(ColorRoundTrip, WrittenColoursReadBackToTheirPaletteEntry) {
  for (uint16_t i = 0; i < kPaletteSize; ++i) {
    for (uint16_t mode : {uint16_t{1}, uint16_t{2}}) {
      char text[40];
      ColorIndexToName(i, text, mode, kNotes);
      uint16_t index = 0;
      uint32_t rgb = 0;
      ASSERT_EQ(ParseColor(text, kNotes, &index, &rgb, nullptr), 0) << text;
      EXPECT_EQ(rgb, PaletteColor(i)) << text;
      EXPECT_EQ(index, PaletteIndexOfColor(PaletteColor(i))) << text;
    }
  }
  for (uint32_t preference : {kNotes, kWeb}) {
    for (uint16_t i = 0; i < 16; ++i) {
      char text[40];
      ColorIndexToName(i, text, 0, preference);
      uint16_t index = 99;
      uint32_t rgb = 0;
      ASSERT_EQ(ParseColor(text, preference, &index, &rgb, nullptr), 0) << text;
      EXPECT_EQ(index, i) << text << " preference " << preference;
    }
  }
  // An RGB record's text with its gradient reads back as its first colour.
  const std::string record = Record(0x11, 10, 20, 30, 14, 40, 50, 60);
  char text[40];
  ColorToHexString(5, reinterpret_cast<const uint8_t*>(record.data()), text, 0, kNotes);
  EXPECT_EQ(ParseRGBValue(text, kNotes, nullptr), PackRGB(10, 20, 30));
}

// Paper colours of forms, from the document record in "$Info".
class FormColorTest : public testsupport::DataDirTest {
 protected:
  // A note whose "$Info" record has these paper colour fields; an empty
  // value list stores no "$Info".
  plat::NOTEHANDLE Form(bool with_info, uint16_t index, uint16_t extended, ColorValue value,
                        size_t record_size = 24) {
    std::vector<testsupport::ItemSpec> items;
    if (with_info) {
      testsupport::Bytes record(record_size, 0);
      auto put = [&](size_t at, uint16_t word) {
        if (at + 1 < record.size()) {
          record[at] = word & 0xFF;
          record[at + 1] = word >> 8;
        }
      };
      put(2, index);
      put(12, extended);
      if (record.size() >= 20) std::memcpy(record.data() + 14, &value, sizeof value);
      items.push_back({"$Info", plat::TYPE_COMPOSITE, 0, record});
    }
    items.push_back(testsupport::TextItem("Form", "x"));
    note_ = std::make_unique<testsupport::OpenNote>(db_.handle(), db_.AddDocument(items));
    return note_->handle();
  }

  testsupport::TestDatabase db_{"forms.nsf"};
  std::unique_ptr<testsupport::OpenNote> note_;
};

TEST_F(FormColorTest, PaperColourTextAndValue) {
  struct Case {
    const char* label;
    bool with_info;
    uint16_t index;
    uint16_t extended;
    ColorValue value;
    size_t record_size;
    const char* text;
    uint16_t status;
    uint16_t out_index;
    uint16_t out_flags;
  } cases[] = {
      {"no $Info", false, 0, 0, {}, 24, "#ffffff", 546, 1, 4},
      {"black, extended out of range", true, 3, 240, {0, 0, 0, 0, 0}, 24, "#00ff00", 0, 3, 4},
      {"extended index", true, 3, 17, {0, 0, 0, 0, 0}, 24, "#ceefff", 0, 17, 4},
      {"both out of range", true, 300, 240, {0, 0, 0, 0, 0}, 24, "#000000", 0, 1, 4},
      {"RGB value", true, 2, 5, {1, 0x12, 0x34, 0x56, 0}, 24, "#123456", 0, 5, 1},
      {"record cut short", true, 2, 5, {}, 10, "#ffffff", 546, 1, 4},
  };
  for (const auto& c : cases) {
    const plat::NOTEHANDLE note = Form(c.with_info, c.index, c.extended, c.value, c.record_size);
    char text[8];
    GetFormBackgroundColorText(note, text);
    EXPECT_STREQ(text, c.text) << c.label;
    uint16_t index = 0;
    ColorValue value{};
    EXPECT_EQ(GetFormBackgroundColor(note, &index, &value), c.status) << c.label;
    EXPECT_EQ(index, c.out_index) << c.label;
    EXPECT_EQ(value.flags, c.out_flags) << c.label;
    if (c.out_flags == 1) {
      EXPECT_EQ(value.green, 0x34) << c.label;
    }
  }
  EXPECT_EQ(GetFormBackgroundColor(0, nullptr, nullptr), 546);
  GetFormBackgroundColorText(0, nullptr);  // no output: nothing to do
}

}  // namespace
