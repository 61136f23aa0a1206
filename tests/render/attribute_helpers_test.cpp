// Colours, contrast and the small attribute helpers; hide-when formulas
// rewritten, compiled and evaluated on stand-in notes; hidden tables.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "render/attribute_helpers.h"
#include "render/option_flags.h"
#include "render/output_flush.h"
#include "render/text_formula.h"
#include "render/text_services.h"
#include "tests/support/cd_records.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::CdStream;
using testsupport::RenderHarness;

// Colour records of six bytes: a flag word, then red, green and blue, then one more byte. Only
// kRed is meant to be shown by its own bytes. The other two carry flags that override theirs, and
// their odd values 1, 2, 3 and 9, 9, 9 would show up in a result if they were used by mistake.
const uint8_t kFlag8[6] = {0x08, 0, 1, 2, 3, 0};
const uint8_t kFlag4[6] = {0x05, 0, 9, 9, 9, 0};
const uint8_t kRed[6] = {0x01, 0, 255, 0, 0, 0};

TEST(Colours, ContrastAndCSS) {
  // The order of the two colours does not matter, and equal colours give 1.
  EXPECT_DOUBLE_EQ(ContrastRatio(0, 0, 0, 255, 255, 255), 256.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(255, 255, 255, 0, 0, 0), 256.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(10, 20, 30, 10, 20, 30), 1.0);
  // A ratio of about 1.06 against white means the record counts as nearly white; its dark bytes or
  // the black fallback would give a far larger one.
  EXPECT_DOUBLE_EQ(ColorContrastWithRecord(0xFFFFFF, kFlag8, 0), 256.0 / 241.0);
  // Packed colours keep red in the lowest byte, so 0x0000FF is pure red, equal to kRed.
  EXPECT_DOUBLE_EQ(ColorRecordContrast(kFlag4, kRed, 0x0000FF), 1.0);  // the fallback is red
  char css[32];
  // For this flag the third argument decides: 1 writes a fully transparent colour, 0 writes the
  // packed fallback, so 0x000080 becomes red 128.
  ColorToCSS(kFlag4, css, 1, 0xFFFFFF);
  EXPECT_STREQ(css, "rgba(255,255,255,0)");
  ColorToCSS(kFlag4, css, 0, 0x000080);
  EXPECT_STREQ(css, "rgb(128,0,0)");
  ColorToCSS(kRed, css, 1, 0);
  EXPECT_STREQ(css, "rgb(255,0,0)");
  uint32_t r = 0, b = 0;
  // A component that is not wanted may be passed as null.
  UnpackColor(0x030201, &r, nullptr, &b);
  EXPECT_EQ(r, 1u);
  EXPECT_EQ(b, 3u);
  // With red in the low byte, 0x0000C0 is red; read in the order of an HTML colour it would be
  // blue.
  EXPECT_TRUE(IsReddishColor(0x0000C0));
  EXPECT_FALSE(IsReddishColor(0xC00000));
  EXPECT_TRUE(IsBluishColor(0xC00000));
  EXPECT_DOUBLE_EQ(PackedColorContrast(0, 0xFFFFFF), 256.0);
}

TEST(Colours, PaperColour) {
  RenderHarness h;
  h.SetRecords(CdStream{});
  const plat::NOTEHANDLE note = h.item().Handle;
  // Without an item the paper is white. The stored number is an index rather than a colour: 0
  // gives black and 2 gives red.
  EXPECT_EQ(GetPaperColor(note), 0xFFFFFFu);
  ASSERT_EQ(plat::ItemSetNumber(note, "$PaperColor", 0), 0);
  EXPECT_EQ(GetPaperColor(note), 0u);
  ASSERT_EQ(plat::ItemSetNumber(note, "$PaperColor", 2), 0);
  EXPECT_EQ(GetPaperColor(note), 0x0000FFu);
  // Two leading bytes, then a six-byte colour like the ones above. "$PaperColor" is still on the
  // note, so the result shows that this item takes precedence; 10, 20, 30 (hex) pack to 0x302010.
  const uint8_t ex[8] = {210, 8, 0x01, 0, 0x10, 0x20, 0x30, 0};
  ASSERT_EQ(plat::ItemAppend(note, 0, "$PaperColorEx", 13, 6, ex, sizeof ex), 0);
  EXPECT_EQ(GetPaperColor(note), 0x302010u);
}

TEST(AttributeHelpers, IdsAlignmentAndTargets) {
  RenderHarness h;
  testsupport::ParagraphDefinition centred;
  centred.id = 2;
  centred.justification = 3;
  testsupport::ParagraphDefinition left;
  left.id = 3;
  h.SetRecords(CdStream{}
                   .Add(testsupport::PabDefinitionRecord(centred))
                   .Add(testsupport::PabDefinitionRecord(left))
                   .Add(testsupport::PabReferenceRecord(2)));
  render_info* c = h.Prepare({"HTML", ""});
  c->CurrentRecord = h.Records().back();
  EXPECT_EQ(TranslatePABID(c, 7), 7);
  // Justification 3 comes out as right, whatever the variable's name suggests.
  EXPECT_STREQ(ParagraphAlignAttribute(c, 2, 0), " align='right'");
  // Left is the default and is written only when the last argument asks for it.
  EXPECT_STREQ(ParagraphAlignAttribute(c, 3, 0), "");
  EXPECT_STREQ(ParagraphAlignAttribute(c, 3, 1), " align='left'");
  // The two arrays work as pairs: ID 7 becomes 2 and so takes on the alignment of paragraph
  // definition 2.
  uint16_t from[] = {7}, to[] = {2};
  c->RemapFromIds = from;
  c->RemapToIds = to;
  c->RemapCount = 1;
  EXPECT_EQ(TranslatePABID(c, 7), 2);
  EXPECT_STREQ(ParagraphAlignAttribute(c, 7, 0), " align='right'");
  // The arrays are destroyed before h, which was declared earlier, so its render_info must not
  // keep pointing at them.
  c->RemapFromIds = c->RemapToIds = nullptr;
  c->RemapCount = 0;

  // Names starting with an underscore must be one of the known ones, in either case; "_blankx" is
  // not. Other names pass, except in EPub output, where only the known ones remain.
  EXPECT_EQ(IsTargetFrameWritten(c, "_BLANK", 6), 1);
  EXPECT_EQ(IsTargetFrameWritten(c, "_blankx", 7), 0);
  EXPECT_EQ(IsTargetFrameWritten(c, "main", 4), 1);
  c->OptionFlagsE |= genopt::EPubOutput;
  EXPECT_EQ(IsTargetFrameWritten(c, "main", 4), 0);
  EXPECT_EQ(IsTargetFrameWritten(c, "_top", 4), 1);
}

TEST(AttributeHelpers, TextPropertyNames) {
  RenderHarness h;
  h.SetRecords(CdStream{});
  const plat::NOTEHANDLE note = h.item().Handle;
  char name[256];
  EXPECT_EQ(FindTextPropertyName(0, 1, name), 546);
  EXPECT_EQ(FindTextPropertyName(note, 1, name), 546);
  // A table of three words (the third the entry count), then the entries.
  std::string value = std::string("\x01\x00\x00\x00\x02\x00", 6);
  // An entry has six bytes that begin with its number and end with its text length, then the text.
  // The text is a separate literal because E and d are hex digits and would be taken into the \x00
  // before them. The explicit size 6 keeps the zero bytes.
  value += std::string("\x05\x00\x00\x00\x02\x00", 6) + "EN";
  value += std::string("\x09\x00\x00\x00\x05\x00", 6) + "de-CH";
  ASSERT_EQ(plat::ItemAppend(note, 0, "$TextProperties", 15, 1, value.data(),
                             uint32_t(value.size())),
            0);
  // Entry 9 is reached by stepping over entry 5, and the name comes back in lower case.
  EXPECT_EQ(FindTextPropertyName(note, 9, name), 0);
  EXPECT_STREQ(name, "de-ch");
  EXPECT_EQ(FindTextPropertyName(note, 5, name), 0);
  EXPECT_STREQ(name, "en");
  EXPECT_EQ(FindTextPropertyName(note, 6, name), 546);
  // An item of another type gives a status different from that of a missing entry.
  ASSERT_EQ(plat::ItemReplace(note, 0, "$TextProperties", 15, 1280, "x", 1), 0);
  EXPECT_EQ(FindTextPropertyName(note, 9, name), 257);
}

// Compiles formula text into a buffer with room to grow.
std::string Compile(const std::string& text) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  EXPECT_EQ(plat::FormulaCompile(text.data(), uint32_t(text.size()), &handle, &length), 0);
  std::string compiled(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemFree(handle);
  return compiled;
}

// Expected texts also go through Compile() and back, so both sides of a comparison get the same
// spacing and spelling.
std::string Decompiled(const std::string& compiled) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  EXPECT_EQ(plat::FormulaDecompile(compiled.data(), uint32_t(compiled.size()), &handle, &length),
            0);
  std::string text(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemFree(handle);
  return text;
}

std::string Prepared(const std::string& formula, uint32_t flags, const char* field = "Body") {
  std::string compiled = Compile(formula);
  const size_t old = compiled.size();
  compiled.resize(4096);
  const uint16_t n = PrepareHideWhenFormula(field, uint16_t(flags), 0, compiled.data(),
                                            uint16_t(old), uint32_t(compiled.size()));
  compiled.resize(n);
  return Decompiled(compiled);
}

TEST(HideWhen, FormulasAreRewrittenByTheFormulaTrueFlags) {
  RenderHarness h;
  auto flags = [&](const std::string& options) {
    return h.Prepare({"HTML", options})->FormulaTrueFlags;
  };
  const std::string all =
      "@IsNewDoc : @IsDocBeingLoaded : @IsDocBeingRecalculated : @IsDocBeingMailed : "
      "@IsDocBeingSaved : @IsDocBeingEdited";
  const std::string mail = Prepared(all, flags("FormulaTrue=mail"));
  // Mailing answers yes for @IsDocBeingMailed and also for @IsDocBeingEdited; the other four
  // become @No.
  EXPECT_EQ(mail, Decompiled(Compile("@No : @No : @No : @Yes : @No : @Yes"))) << mail;
  // An option with nothing after the equals sign still counts as given: the state functions become
  // @No instead of staying as stored.
  const uint32_t empty = flags("FormulaTrue=");
  EXPECT_EQ(empty, genopt::FormulaTrueGiven);
  EXPECT_EQ(Prepared("@IsNewDoc | 0", empty).rfind("@No", 0), 0u);
  // @ThisName becomes the field's name as quoted text, @ThisValue a reference to the field itself.
  const std::string bound = Prepared("@ThisName + \"=\" + @ThisValue", flags("FormulaTrue=this"));
  EXPECT_EQ(bound, Decompiled(Compile("\"Body\" + \"=\" + Body"))) << bound;
  // Without FormulaTrue= the formula stays as stored.
  const std::string stored = Compile("@IsNewDoc");
  std::string copy = stored;
  EXPECT_EQ(PrepareHideWhenFormula("Body", 0, 0, copy.data(), uint16_t(copy.size()),
                                   uint32_t(copy.size())),
            stored.size());
  EXPECT_EQ(copy, stored);
}

TEST(HideWhen, FormulasEvaluateOnTheNoteWithoutChangingIt) {
  RenderHarness h;
  h.SetRecords(CdStream{});
  const plat::NOTEHANDLE note = h.item().Handle;
  ASSERT_EQ(plat::ItemSetText(note, "Status", "draft", 5), 0);
  render_info* c = h.Prepare({"HTML", "FormulaTrue=edit"});
  // For a list the first element decides, so "1 : 0" hides and "0 : 1" does not; text never hides.
  // The last two formulas try to write to the note, which the check after the loop must find
  // unchanged.
  struct Row {
    const char* formula;
    int hidden;
  } rows[] = {
      {"Status = \"draft\"", 1},
      {"Status = \"final\"", 0},
      {"@IsDocBeingEdited", 1},
      {"@IsNewDoc", 0},
      {"1 : 0", 1},
      {"0 : 1", 0},
      {"\"text\"", 0},
      {"FIELD Status := \"final\"; 1", 1},
      {"@SetField(\"Status\"; \"gone\"); @Eval(\"FIELD Status := 2\"); Status = \"draft\"", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.formula);
    const std::string compiled = Compile(row.formula);
    EXPECT_EQ(HideWhenFormulaHides(c, compiled.data(), uint16_t(compiled.size())), row.hidden);
  }
  char status[16];
  plat::ItemGetText(note, "Status", status, sizeof status);
  EXPECT_STREQ(status, "draft");
}

TEST(HideWhen, TablesWhoseParagraphsAreAllHiddenAreSkipped) {
  using namespace testsupport;
  RenderHarness h;
  h.SetRecords(CdStream{}
                   .Add(TableBeginRecord())
                   .Add(TableCellRecord({}))
                   .Add(PabReferenceRecord(4))
                   .Add(TableEndRecord())
                   .Add(ParagraphRecord())
                   .Add(TableBeginRecord())
                   .Add(TableCellRecord({}))
                   .Add(TableEndRecord())
                   .Add(TableBeginRecord())
                   .Add(TableCellRecord({}))
                   .Add(TableBeginRecord())
                   .Add(PabReferenceRecord(5))
                   .Add(TableEndRecord(true))
                   .Add(TableEndRecord()));
  render_info* c = h.Prepare({"HTML", "RespectHiddenFormulas=Yes"});
  ASSERT_TRUE(c->OptionFlagsB & genopt::RespectHiddenFormulas);
  // Only paragraph 4 is hidden, so the table with the nested reference to paragraph 5 must stay.
  c->HiddenParagraphIds[0] = 4;
  c->HiddenParagraphCount = 1;
  const std::vector<cdrecord_info*> records = h.Records();
  cdrecord_info* at = records[0];
  // On success the pointer moves to the record just after the table's end, here from record 0 to
  // record 4.
  EXPECT_EQ(SkipHiddenTable(c, &at), 1);
  EXPECT_EQ(at, records[4]);
  at = records[5];  // no paragraph reference at all
  EXPECT_EQ(SkipHiddenTable(c, &at), 1);
  EXPECT_EQ(at, records[8]);
  // The inner table's paragraph counts for the outer one too, and when nothing is skipped the
  // pointer stays where it was.
  at = records[8];  // a nested paragraph that is not hidden
  EXPECT_EQ(SkipHiddenTable(c, &at), 0);
  EXPECT_EQ(at, records[8]);
  // Without the option even a table whose paragraphs are all hidden is kept.
  c->OptionFlagsB &= ~genopt::RespectHiddenFormulas;
  at = records[0];
  EXPECT_EQ(SkipHiddenTable(c, &at), 0);
}

}  // namespace
