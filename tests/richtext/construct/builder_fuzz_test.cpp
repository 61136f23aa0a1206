// Seeded random arguments, property strings and link slots through the
// field, hotspot and link builders: a status, never a crash or a record
// that does not hold its own length.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/support/builder_fuzz.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::BuilderInput;
using testsupport::BuilderKind;

// Source of all random choices. Every draw advances the one engine, so an added, removed or moved
// draw changes the inputs that come after it.
class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}

  // Gives 0 to below - 1. A limit of 0 gives 0 without a draw, which avoids a division by zero.
  uint32_t Number(uint32_t below) { return below ? random_() % below : 0; }
  bool Chance(uint32_t percent) { return Number(100) < percent; }

  std::string Junk(size_t most) {
    std::string text(Number(uint32_t(most) + 1), ' ');
    // About four in five characters are printable ASCII, from space (32) to 32 + 94 = 126. The
    // others are any byte, a zero or a high byte included.
    for (char& c : text) c = char(Chance(80) ? ' ' + Number(95) : Number(256));
    return text;
  }
  // The list must not be empty: Number(0) is 0, and there would be no first word to take.
  std::string Pick(const std::vector<std::string>& words) { return words[Number(uint32_t(words.size()))]; }
  // Sizes near the limits of records, scratch texts and length words.
  std::string Long() {
    static const size_t kSizes[] = {63, 64, 4095, 4096, 16001, 40000, 64400, 65535};
    return std::string(kSizes[Number(std::size(kSizes))], char('a' + Number(26)));
  }
  // One in ten texts is junk, one in ten is long, and the other eight come from the list, so most
  // inputs get past the first checks of a builder.
  std::string Text(const std::vector<std::string>& words) {
    const uint32_t roll = Number(10);
    if (roll == 0) return Junk(40);
    if (roll == 1) return Long();
    return Pick(words);
  }
  // Most fields have no formula of a kind.
  std::string Formula(const std::vector<std::string>& formulas) { return Chance(70) ? "" : Text(formulas); }
  // Key=value words from the keys the builders read.
  std::string Properties(const std::vector<std::string>& keys, const std::vector<std::string>& values) {
    std::string text;
    // Zero to seven pairs, and a key may come up more than once.
    for (uint32_t n = Number(8); n > 0; --n) {
      text += Pick(keys) + "=";
      // The second chance is drawn only when the first fails, so about 15% of values are long, 13%
      // junk and 72% from the list.
      const std::string value = Chance(15) ? Long() : Chance(15) ? Junk(20) : Pick(values);
      // Unquoted values may hold spaces, as in Bold 12pt, so a value can break into stray words.
      text += Chance(30) ? "'" + value + "' " : value + " ";
    }
    if (Chance(10)) text += Junk(30);
    return text;
  }

 private:
  std::mt19937 random_;
};

const std::vector<std::string> kFieldKeys = {
    "Multiple", "OSStyle", "Width", "Unit", "Height", "MaxChars", "DynamicSize", "FieldHTMLID", "FieldHTMLClass",
    "FieldHTMLName", "NumberFormat", "NumberDigits", "NumberAttribs", "DateFormat", "DTYearFormat", "ChoiceStyle",
    "NumberKeywordColumns", "KeywordBorder", "InputDelimiters", "DisplayDelimiter", "ComputedHTML", "TabOrder",
    "ChoicesNotInList", "MultiLine", "TimeStyle", "Output4DigitYear"};
const std::vector<std::string> kHotspotKeys = {
    "Target", "HotspotHTMLID", "HotspotHTMLClass", "UNID", "VIEWID", "REPID", "AddBorder", "Sign", "ButtonWidth",
    "Width", "Height", "ButtonWrap", "ButtonFit", "TextFont", "CommonJavaScript", "xTimeZoneCtl", "CtlWidth",
    "CtlHeight", "TextCtl", "Scrollbars", "Sub1Font", "Sub2Font", "HideActionBar", "ColorCtl",
    "LeaveHotspotUnfinished"};
// Shared by the field and hotspot keys, so a key often gets a value of the wrong sort: a font for
// a width, or a number out of range such as -1 or 99999.
const std::vector<std::string> kValues = {"Yes", "No", "Native", "50%", "2in", "20", "INCH", "PERCENT", "0.1", "30",
                                          "FORMULA", "LIST", "Comma,Space", "Bold 12pt", "Red", "_blank",
                                          "0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF", "", "-1",
                                          "99999", "Z=-3005$x"};
const std::vector<std::string> kTypes = {"Text", "Number", "Date/Time", "RichText", "Formula", "Radio", "Checkbox",
                                         "Names", "Authors", "Readers", "Listbox", "Combobox", "Password",
                                         "Dialog list", "Keywords", ""};
const std::vector<std::string> kKinds = {"Editable", "Computed", "Computed for display", "Computed when composed", ""};
// The unclosed @If( is there to reach the path where a formula does not compile.
const std::vector<std::string> kFormulas = {"", "1", "@If(", "\"a\" : \"b\"", "@Sum(1;2)", "FIELD X := 1"};
// Hex ids of 16 and 32 digits stand beside one of 15, a digit short of the first.
const std::vector<std::string> kSlots = {"", "0123456789ABCDEF", "0123456789ABCDE", "http://x.org/a", "*NONE*",
                                         "00000001000000020000000300000004", "Comment", "anchor",
                                         "Javascript:OnClick:go()", "Javascript:OnNothing:x",
                                         "VezuzScript:Exiting:Print 1"};

// Texts and numbers are told apart by position alone, so their order here must stay in step with
// the code that runs the builders.
BuilderInput RandomInput(Generator& g) {
  BuilderInput in;
  // The draw stays below kCount, so the count itself is not picked as a kind.
  in.kind = BuilderKind(g.Number(uint32_t(BuilderKind::kCount)));
  switch (in.kind) {
    case BuilderKind::kField:
      in.texts = {g.Text({"Total", "Line2", "Body", "$Fields", ""}), g.Text(kTypes), g.Text(kKinds),
                  g.Formula(kFormulas), g.Formula(kFormulas), g.Formula(kFormulas), g.Text({"a,b,c", ",a", "a,,b", ""}),
                  g.Text({"", "Help text"}), g.Properties(kFieldKeys, kValues), g.Text(kSlots)};
      break;
    case BuilderKind::kHotspot: {
      // Hides the outer kKinds of field kind names within this case. Kind and flags are drawn
      // apart, so pairs that do not belong together come up too.
      static const uint16_t kKinds[] = {1, 2, 3, 14, 19, 22, 24, 28, 34, 35, 0, 99};
      static const uint32_t kFlags[] = {0, 0x10, 0x100, 0x200000, 0x40010, 0xFFFFFFFF};
      in.texts = {g.Text({"", "1", "MainView", "alert(1)"}), g.Properties(kHotspotKeys, kValues),
                  g.Text({"", "Label", "Z=5$"})};
      in.numbers = {kKinds[g.Number(std::size(kKinds))], kFlags[g.Number(std::size(kFlags))]};
      break;
    }
    case BuilderKind::kNotesLink:
      for (int i = 0; i < 7; ++i) in.texts.push_back(g.Text(kSlots));
      // Leaves 0 to 6 of the 7 slots, so at least one is missing.
      if (g.Chance(20)) in.texts.resize(g.Number(7));
      // The shift binds before the OR, and both before the choice: half the time the value is 0,
      // otherwise a low part is joined with a random high word. Limits of 70000 also let through
      // values from 65536 up, which do not fit 16 bits.
      in.numbers = {g.Number(6), g.Chance(50) ? 0 : g.Number(70000) | g.Number(65536) << 16,
                    g.Chance(50) ? 0 : g.Number(70000), g.Chance(50) ? 0 : g.Number(70000), g.Number(2)};
      break;
    default:
      in.texts = {g.Text({"Site", ""}), g.Text({"http://x.org/", "", "mailto:a@b"}),
                  g.Properties({"Target", "HTMLID", "HTMLClass", "Name"}, kValues)};
      in.numbers = {g.Chance(50) ? 0 : g.Number(70000), g.Chance(50) ? 0 : g.Number(70000), g.Number(2)};
      break;
  }
  return in;
}

TEST(BuilderFuzz, SeededArgumentsGiveAStatusAndWholeRecords) {
  // Declared before the database so that it is destroyed after it.
  testsupport::TempDataDir folder;
  testsupport::TestDatabase db("builders.nsf");
  // The fixed seed makes a failure repeatable, but a run's input depends on all the draws before
  // it: to see run 37 again, start from run 0.
  Generator g(20240611);
  size_t written = 0;
  for (int run = 0; run < 400; ++run) {
    const BuilderInput input = RandomInput(g);
    const testsupport::BuilderOutcome outcome = testsupport::CheckBuilderRun(db, input);
    // An empty text means the run kept the rules. A failure does not end the loop, so later runs
    // are still checked.
    EXPECT_EQ(outcome.violation, "") << "run " << run << " (" << testsupport::BuilderKindName(input.kind) << ")";
    written += outcome.records;
  }
  // Guards against a test that passes because the builders refused every input and no record was
  // looked at.
  EXPECT_GT(written, 0u);
}

}  // namespace
