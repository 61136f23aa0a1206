// Seeded random coordinate and position texts, image names, option strings
// and existing maps through the builders of image map areas, layers,
// pictures and popups: a status, never a crash, a record that does not hold
// its own length or one assembled past the 4,096-byte work area.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/element_fuzz.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ElementInput;
using testsupport::ElementKind;

// Draws 600 inputs from one seeded generator, has CheckElementRun build each of them against a
// shared test database, and fails on any violation it reports. RandomInput picks the kind of
// element first and then fills its texts and numbers, mixing plausible words with junk, overlong
// strings and odd numbers. All draws share one random state, so adding, removing or reordering a
// draw changes every input after it. A builder that refuses its input is an accepted outcome, not
// a failure.
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  // The result lies in 0 to below - 1. A bound of 0 gives 0 without a draw, which avoids a
  // division by zero.
  uint32_t Number(uint32_t below) { return below ? random_() % below : 0; }
  uint32_t Any() { return random_(); }
  bool Chance(uint32_t percent) { return Number(100) < percent; }

  std::string Junk(size_t most) {
    std::string text(Number(uint32_t(most) + 1), ' ');
    // Four in five characters are printable, 32 to 126; the others range over 1 to 255. Zero never
    // occurs, so the text is not cut short where it is passed as a C string.
    for (char& c : text) c = char(Chance(80) ? ' ' + Number(95) : 1 + Number(255));
    return text;
  }
  // The list must not be empty: Number(0) would return 0 and index past its end.
  std::string Pick(const std::vector<std::string>& words) { return words[Number(uint32_t(words.size()))]; }
  // Sizes near the work area, the option values and the length words.
  std::string Long() {
    static const size_t kSizes[] = {127, 128, 4060, 4070, 4095, 4096, 9000, 65406, 70000};
    return std::string(kSizes[Number(std::size(kSizes))], char('a' + Number(26)));
  }
  std::string Text(const std::vector<std::string>& words) {
    const uint32_t roll = Number(10);
    if (roll == 0) return Junk(40);
    if (roll == 1) return Long();
    return Pick(words);
  }
  // Numbers as coordinate texts write them: negative, huge, many, junk.
  std::string Numbers() {
    std::string text;
    // One text in ten gets 150 to 349 numbers, the others 0 to 8, so both empty lists and very
    // long ones occur.
    for (uint32_t n = Chance(10) ? 150 + Number(200) : Number(9); n > 0; --n) {
      static const char* const kNumbers[] = {"0", "10", "-5", "65535", "70000", "-2147483649", "99999999999",
                                             " 7", "x", "", "1e9", "+3"};
      text += kNumbers[Number(std::size(kNumbers))];
      if (n > 1) text += Chance(90) ? "," : ";";
    }
    return text;
  }
  std::string Properties(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
    std::string text;
    for (uint32_t n = Number(8); n > 0; --n) {
      text += Pick(keys) + "=";
      // The chances apply in turn: 10% long, then 15% of the remaining 90% junk (13.5%), then 20%
      // of what is left numbers (15.3%), and a listed value in about 61%.
      const std::string value = Chance(10) ? Long() : Chance(15) ? Junk(20) : Chance(20) ? Numbers() : Pick(values);
      // Three values in ten are quoted, and a fifth of those lack the closing quote, so about 6%
      // of all values run on into the next option.
      text += Chance(30) ? "'" + value + (Chance(80) ? "' " : " ") : value + " ";
    }
    if (Chance(10)) text += Junk(30);
    return text;
  }

 private:
  std::mt19937 random_;
};

const std::vector<std::string> kMapKeys = {"left", "top", "width", "height", "right", "bottom", "NumPoints", "x1",
                                           "y1", "x2", "y100", "x101", "TabIndex", "HotspotHTMLID",
                                           "HotspotHTMLClass", "CommonJavaScript"};
const std::vector<std::string> kLayerKeys = {
    "Scheme", "position", "top", "left", "bottom", "right", "width", "height", "BrowserLeftOffset",
    "BrowserRightOffset", "BackgroundImage", "background-image", "BackgroundColor", "background-color",
    "BackgroundRepeat", "BackgroundServer", "BackgroundFilePath", "BackgroundReplica", "TempOption", "TextFont",
    "Text", "LayerHTMLID", "LayerHTMLClass"};
const std::vector<std::string> kImageKeys = {
    "FilePath", "ReplicaID", "MakeInLine", "ImageWidth", "ImageHeight", "GraphicWidth", "GraphicHeight",
    "ImageType", "AltText", "Caption", "CaptionPosition", "CaptionFont", "WrapText", "ImageHTMLID",
    "ImageHTMLClass", "ImageHTMLStyle", "ImageHTMLOther", "BorderStyle", "Border", "border", "LoadType",
    "BackgroundStorage", "Repeat"};
// Map, layer and image keys all draw from this one list, so a key often gets a value meant for
// another. It also holds an empty pair of quotes, a lone quote, and hex strings of 16 and 15
// digits.
const std::vector<std::string> kValues = {
    "Yes", "No", "auto", "250px", "50%", "2in", "inherit", "-3", "70000", "static", "relative", "fixed", "vertical",
    "centered", "centred", "once", "tile", "Red", "#00ff00", "Bold 12pt", "0123456789ABCDEF", "0123456789ABCDE",
    "JPEG", "GIF", "Center", "WRAP_FLOAT_LEFT", "WRAP_AROUND", "ALIGN_BOTTOM", "deferred", "SOLID", "''", "'",
    "REPEAT_V", "CENTER", ""};
const std::vector<std::string> kShapes = {"default", "rect", "RECTANGLE", "circle", "circ", "poly", "polygon",
                                          "area", ""};

ElementInput RandomInput(Generator& g) {
  ElementInput in;
  // kCount serves as the bound and is never drawn itself.
  in.kind = ElementKind(g.Number(uint32_t(ElementKind::kCount)));
  switch (in.kind) {
    case ElementKind::kMapArea:
      // The texts and numbers carry no labels, so their order is what gives them meaning. A braced
      // list is evaluated left to right, which keeps the draws in the order written.
      in.texts = {g.Text(kShapes), g.Chance(20) ? "" : g.Numbers(), g.Text({"", "http://x.org/a"}),
                  g.Text({"", "area1"}), g.Text({"", "_blank", "main"}), g.Properties(kMapKeys, kValues)};
      in.numbers = {g.Any(), g.Chance(50) ? 0 : g.Any(), g.Number(5), g.Chance(70) ? 0 : g.Any()};
      break;
    case ElementKind::kLayer: {
      static const std::vector<std::string> kPositions = {"", "auto;auto;250px;150px", "1in;2cm", ";;;;", "x;y;z;w",
                                                          "-5px;-5px;0;0", "1e999px;inherit"};
      in.texts = {g.Properties(kLayerKeys, kValues), g.Text(kPositions)};
      in.numbers = {g.Any(), g.Chance(70) ? 0 : g.Any()};
      break;
    }
    case ElementKind::kPicture:
      in.texts = {g.Text({"logo.gif", "logo.gif?OpenImageResource", "a!b", "?", ""}),
                  g.Properties(kImageKeys, kValues), g.Text({"", "Logo"}), g.Text({"", "left", "right", "middle",
                  "top", "bottom", "WRAP"}), g.Text({"", "3", "x"}), g.Text({"", "4"}), g.Text({"", "2", "-1"})};
      in.numbers = {g.Chance(50) ? 0 : g.Any(), g.Chance(50) ? 0 : g.Any(), g.Any(), g.Number(4)};
      break;
    case ElementKind::kStored:
      in.texts = {g.Text({"http://x.org/a.png", "file.gif", ""}), g.Properties(kImageKeys, kValues)};
      in.numbers = {g.Number(4), g.Any()};
      break;
    // A kind without a case of its own ends up here and gets popup texts.
    default:
      in.texts = {g.Text({"Seen", ""}), g.Text({"Tip", "", "A longer tip"}),
                  g.Properties({"Hotspot", "Style"}, {"MOUSEOVER", "highlight", "none", "Popup"})};
      in.numbers = {g.Any()};
      break;
  }
  return in;
}

TEST(ElementFuzz, SeededArgumentsGiveAStatusAndWholeRecordsWithinTheWorkArea) {
  // Locals are destroyed in reverse order, so the database goes before the folder.
  testsupport::TempDataDir folder;
  testsupport::TestDatabase db("elements.nsf");
  Generator g(20261213);
  size_t written = 0, refused = 0;
  for (int run = 0; run < 600; ++run) {
    const ElementInput input = RandomInput(g);
    const testsupport::ElementOutcome outcome = testsupport::CheckElementRun(db, input);
    // The run number and kind in the message lead back to the failing input, since the seed is
    // fixed.
    EXPECT_EQ(outcome.violation, "") << "run " << run << " (" << testsupport::ElementKindName(input.kind) << ")";
    written += outcome.records;
    refused += outcome.status != 0;
  }
  // Both totals must be above zero; otherwise a run in which everything was refused, or nothing
  // was, would pass unnoticed.
  EXPECT_GT(written, 0u);
  EXPECT_GT(refused, 0u);
}

}  // namespace
