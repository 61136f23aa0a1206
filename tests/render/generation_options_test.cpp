// The generation-option procedure: each row gives the flavour, destination
// and option string of a fresh context and one field it must end with.
#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "render/option_flags.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::RenderHarness;
using testsupport::RenderSetup;
using namespace genopt;

// Checks how an option string, a flavour and a destination turn into the fields of a render
// context. A table pairs each setup with a reader for one value and the number expected, and a
// single loop prepares a context for each row and compares. The tests after it cover what one
// number cannot show: texts, font names, a null context and the lifetime of the parsed pairs. Each
// test has a harness of its own, and the context to read is the one its latest Prepare returned.
struct OptionCase {
  const char* label;
  // Values left out at the end of a braced setup keep their defaults. In the rows the third value
  // turns MIME on, the fourth says that the output goes to a file, and the fifth is that file's
  // path.
  RenderSetup setup;
  // A std::function can hold the plain lambdas as well as those that Bits returns with captures.
  // Widening each result to 64 bits lets flags, limits, lengths and truth values share one
  // comparison.
  std::function<uint64_t(const render_info&)> field;
  uint64_t expected;
};

// Sets only flavour and options, so rows made with it are neither MIME nor written to a file. Rows
// that need either spell out the braces.
RenderSetup Html(std::string options) { return {"HTML", std::move(options)}; }

// Numbering starts at 1 and every pair ends in a space, so a further option can be appended
// directly. Keys(39) makes the appended option the 40th key, which is still read; Keys(40) makes
// it the 41st, which is dropped.
std::string Keys(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Key" + std::to_string(i) + "=x ";
  return text;
}

// In the rows 20 is accepted but 19 falls back to 72, while the word Zero gives 0.
// Quoted-printable lowers 100 to 76, the longest line that encoding allows. MIME without the
// option gives 512, or 72 when quoted-printable.
auto MaxLine = [](const render_info& c) { return uint64_t{c.MaxLineLength}; };
// The rows hold OutputToEvent to a range: 50 rises to 80, and 100000 drops to 64382, which -1
// gives as well. JSON ignores the 100 asked for and gives 16351, the size that HTML has without
// the option. No gives 0.
auto Block = [](const render_info& c) { return uint64_t{c.BlockSize}; };
// Compares the whole word and not a masked part, so a row also fails when a format bit it does not
// list is set.
auto Format = [](const render_info& c) { return uint64_t{c.OutputFormat}; };
// The value is a set of bits: edit gives 49 = 32 + 16 + 1, and all gives 191 = 255 - 64. Bit 1 is
// present in each of the three rows, even for none.
auto FormulaTrue = [](const render_info& c) { return uint64_t{c.FormulaTrueFlags}; };
// A request for 100 is raised to 256, and iCalendar output gives 2048 without any request. Maximum
// is the largest 32-bit number, which stays positive when widened.
auto DataImages = [](const render_info& c) { return uint64_t{c.DataImagesLimit}; };
// Takes a pointer to one of the option words and a mask, so other bits of that word cannot disturb
// a row. Masking more bits than are expected also proves the rest clear: Generation=Sparse is
// masked with Fragment as well and must give SparseGeneration alone.
auto Bits = [](uint32_t render_info::*word, uint32_t mask) {
  // Captures by value because the returned lambda is stored in the table and outlives this call.
  return [word, mask](const render_info& c) { return uint64_t{c.*word & mask}; };
};

// Where keys compete, the rows fix the winner: the first of two equal names, whatever their case;
// CSV over JSON; UseJavaScript over PseudoJavaScript, for Yes and for No. XML together with ICS
// gives neither. Plain text stops reading keys part of the way, so MakeURLHotspots still counts
// and HideFullPercent does not. Font5=65546 keeps 65546 - 65536 = 10. A row does not depend on its
// neighbours, so new ones can go anywhere.
const OptionCase kCases[] = {
    {"40 keys are seen", Html(Keys(39) + "MaxLineLength=30"), MaxLine, 30},
    {"the 41st key is not seen", Html(Keys(40) + "MaxLineLength=30"), MaxLine, 0},
    {"the first of two equal keys wins", Html("maxlinelength=30 MaxLineLength=40"), MaxLine, 30},
    {"CSV and JSON give CSV only", Html("CSV=Yes JSON=Yes"), Format, CSVOutput | CSVFieldSizeLimit},
    {"CSV without its field limit", Html("CSV=Yes CSVFieldSizeLimit=No"), Format, CSVOutput},
    {"XML and ICS give neither", Html("XML=Yes ICS=Yes ContentTransferEncoding=base64"), Format, 0},
    {"base64 clears quoted-printable", Html("ContentTransferEncoding=base64"), Format, Base64Output},
    {"another encoding clears both", Html("ContentTransferEncoding=7bit"), Format, 0},
    {"plain text ignores the base folder",
     {"Plain Text", "BasePathname=/srv/out ImageHandling=DISK"},
     [](const render_info& c) { return uint64_t{std::strlen(c.BasePathname)}; }, 0},
    {"plain text ignores the image handling",
     {"Plain Text", "ImageHandling=DISK"},
     [](const render_info& c) { return uint64_t{c.ImageHandling}; }, HandlingOther},
    {"plain text takes keys before its end",
     {"Plain Text", "AddNewlines=CRLF"}, Bits(&render_info::OptionFlagsA, NewlineCRLF), NewlineCRLF},
    {"a lower-case XHTML 1.0 name gives XHTML", {"xhtml 1.0 strict", ""},
     [](const render_info& c) { return uint64_t{c.Flavour}; }, FlavourXHTML},
    {"FormulaTrue none", Html("FormulaTrue=none"), FormulaTrue, 1},
    {"FormulaTrue edit", Html("FormulaTrue=edit"), FormulaTrue, 49},
    {"FormulaTrue all", Html("FormulaTrue=all"), FormulaTrue, 191},
    {"Font6 72 is taken", Html("StandardFontTags=Yes Font6=72"),
     [](const render_info& c) { return uint64_t{c.FontSizes[5]}; }, 72},
    {"Font1 72 is ignored", Html("StandardFontTags=Yes Font1=72"),
     [](const render_info& c) { return uint64_t{c.FontSizes[0]}; }, 8},
    {"MaxLineLength 19", Html("MaxLineLength=19"), MaxLine, 72},
    {"MaxLineLength 20", Html("MaxLineLength=20"), MaxLine, 20},
    {"MaxLineLength Zero", Html("MaxLineLength=Zero"), MaxLine, 0},
    {"MaxLineLength 100 quoted-printable",
     Html("MaxLineLength=100 ContentTransferEncoding=quoted-printable"), MaxLine, 76},
    {"MIME quoted-printable line", {"HTML", "ContentTransferEncoding=quoted-printable", true}, MaxLine, 72},
    {"MIME line", {"HTML", "", true}, MaxLine, 512},
    {"OutputToEvent 50", Html("OutputToEvent=50"), Block, 80},
    {"OutputToEvent 100000", Html("OutputToEvent=100000"), Block, 64382},
    {"OutputToEvent 100 JSON", Html("OutputToEvent=100 JSON=Yes"), Block, 16351},
    {"OutputToEvent No", Html("OutputToEvent=No"), Block, 0},
    {"OutputToEvent negative", Html("OutputToEvent=-1"), Block, 64382},
    {"plain text block", {"Plain Text", ""}, Block, 64894},
    {"HTML block", Html(""), Block, 16351},
    {"DataImages 100", Html("DataImages=100"), DataImages, 256},
    {"DataImages Maximum", Html("DataImages=Maximum"), DataImages, 0xFFFFFFFFu},
    {"iCalendar raises the data image limit", Html("ICS=Yes"), DataImages, 2048},
    {"Generation Sparse", Html("Generation=Sparse"),
     Bits(&render_info::OptionFlagsA, Fragment | SparseGeneration), SparseGeneration},
    {"Generation Fragment", Html("Generation=Fragment"),
     Bits(&render_info::OptionFlagsA, Fragment | SparseGeneration), Fragment},
    {"BrixLinks then StandardFontTags", Html("BrixLinks=Yes StandardFontTags=Yes"),
     Bits(&render_info::OptionFlagsA, StandardFontTags), StandardFontTags},
    {"suppressed then forced size", Html("SuppressFonts=size ForceFontSize=Yes"),
     [](const render_info& c) { return uint64_t(c.ForceFontSize); }, 1},
    {"UseJavaScript Pseudo", Html("UseJavaScript=Pseudo"),
     Bits(&render_info::OptionFlagsF, PseudoJavaScript), PseudoJavaScript},
    {"UseJavaScript No wins over PseudoJavaScript", Html("UseJavaScript=No PseudoJavaScript=Yes"),
     Bits(&render_info::OptionFlagsB, SectionsInCSS | TabbedTablesInCSS), 0},
    {"InPlaceImageURLDirectory *NONE*", Html("InPlaceImageURLDirectory=*NONE*"),
     [](const render_info& c) {
       // Adding 1 to the length tells an empty text from a null pointer: null gives 0 and empty
       // gives 1. The row expects 1, so *NONE* must leave an empty directory and not an unset one.
       return uint64_t(c.InPlaceImageURLDirectory ? std::strlen(c.InPlaceImageURLDirectory) + 1 : 0);
     },
     1},
    {"RESOURCE images without a path", Html("ImageHandling=RESOURCE"),
     Bits(&render_info::OptionFlagsA, ImageDbFromContext), ImageDbFromContext},
    {"the short naming key decides", Html("ImageHandling=DISK MD5AsName=Yes ImageUNIDAsFolder=Yes"),
     Bits(&render_info::OptionFlagsG, ImageUNIDAsFolder), 0},
    {"the short naming key sets MD5", Html("ImageHandling=DISK MD5AsName=Yes ImageUNIDAsFolder=Yes"),
     Bits(&render_info::OptionFlagsF, ImageMD5AsName | AttachmentMD5AsName),
     ImageMD5AsName | AttachmentMD5AsName},
    {"the image ladder", Html("ImageHandling=DISK ImageUNIDFldAsFolder=Yes ImageUNIDAsPrefix=Yes"),
     Bits(&render_info::OptionFlagsG, ImageUNIDAsFolder | ImageUNIDAsPrefix | ImageUNIDFldAsFolder),
     ImageUNIDAsFolder | ImageUNIDFldAsFolder},
    {"a file outside MIME keeps images on disk", {"HTML", "", false, true, "/out/doc.htm"},
     [](const render_info& c) { return uint64_t{c.OptionFlagsG}; }, ImageResourceToDisk},
    {"MIME to an .eml names attachments", {"HTML", "", true, true, "/out/mail.eml"},
     [](const render_info& c) { return uint64_t{c.AttachmentHandling}; }, HandlingName},
    {"MIME without a file is a fragment", {"HTML", "", true},
     Bits(&render_info::OptionFlagsA, Fragment | Translation), Fragment | Translation},
    {"CSS3 preset", Html("Orvanti=Yes"),
     [](const render_info& c) { return uint64_t{c.CSS3Features}; }, CSS3All},
    {"CSS3 preset and words", Html("Ravelmont=Yes CSS3=no"),
     [](const render_info& c) { return uint64_t{c.CSS3Features}; }, 0},
    {"CSS3 words add", Html("CSS3=rgba,radius"),
     [](const render_info& c) { return uint64_t{c.CSS3Features}; }, CSS3Rgba | CSS3Radius},
    {"icon size is held to 72", Html("IconPtSize=200"),
     [](const render_info& c) { return uint64_t{c.IconPtSize}; }, 72},
    {"icon size default", Html(""), [](const render_info& c) { return uint64_t{c.IconPtSize}; }, 12},
    {"tabs at most 80", Html("PreserveTabs=500"),
     [](const render_info& c) { return uint64_t{c.PreserveTabs}; }, 80},
    {"capsule at most 2", Html("Capsule=9"), [](const render_info& c) { return uint64_t{c.Capsule}; }, 2},
    {"XML entities give the numeric space", Html("UseXMLEntities=Yes"),
     [](const render_info& c) { return uint64_t{std::strcmp(c.NbspText, "&#160;") == 0}; }, 1},
    {"charset by name", Html("Charset=UTF-8"),
     [](const render_info& c) { return uint64_t{c.CharsetNum}; }, 171},
    {"charset number 0", Html("CharsetNum=0"), [](const render_info& c) { return uint64_t{c.CharsetNum}; }, 32},
    {"another Generation word ends a MIME fragment", {"HTML", "Generation=Full", true},
     Bits(&render_info::OptionFlagsA, Fragment), 0},
    {"an empty Generation ends a MIME fragment", {"HTML", "Generation= CSV=No", true},
     Bits(&render_info::OptionFlagsA, Fragment), 0},
    {"plain text reads the keys before its end", {"Plain Text", "MakeURLHotspots=Yes"},
     Bits(&render_info::OptionFlagsA, MakeURLHotspots), MakeURLHotspots},
    {"plain text reads none after its end", {"Plain Text", "HideFullPercent=Yes"},
     Bits(&render_info::OptionFlagsB, HideFullPercent), 0},
    {"ExtendedSpecialCharacters No sets its bit", Html("ExtendedSpecialCharacters=No"),
     Bits(&render_info::OptionFlagsB, NoExtendedSpecialCharacters), NoExtendedSpecialCharacters},
    {"ExtendedSpecialCharacters another word leaves it", Html("ExtendedSpecialCharacters=Some"),
     Bits(&render_info::OptionFlagsB, NoExtendedSpecialCharacters), 0},
    {"RelativePtSize Percent", Html("RelativePtSize=Percent"),
     Bits(&render_info::OptionFlagsE, RelativePtSize | RelativePtSizePercent),
     RelativePtSize | RelativePtSizePercent},
    {"RelativePtSize Em", Html("RelativePtSize=Em"),
     Bits(&render_info::OptionFlagsE, RelativePtSize | RelativePtSizePercent), RelativePtSize},
    {"SupportOutlook logs improvements", Html("SupportOutlook=Yes"),
     Bits(&render_info::OptionFlagsD, LogImprovements), LogImprovements},
    {"LogImprovements is the BrixLinks preset's", Html("LogImprovements=Yes"),
     Bits(&render_info::OptionFlagsD, LogImprovements), 0},
    {"AutoTag All", Html("AutoTag=All"),
     Bits(&render_info::OptionFlagsD, AutoTagTable | AutoTagRow | AutoTagCell),
     AutoTagTable | AutoTagRow | AutoTagCell},
    {"AutoTag words", Html("AutoTag=RowCell"),
     Bits(&render_info::OptionFlagsD, AutoTagTable | AutoTagRow | AutoTagCell), AutoTagRow | AutoTagCell},
    {"SuppressFonts all", Html("SuppressFonts=all"),
     Bits(&render_info::OptionFlagsC, SuppressFontFace | SuppressFontSize | SuppressFontAttr | SuppressFontColor),
     SuppressFontFace | SuppressFontSize | SuppressFontAttr | SuppressFontColor},
    {"a figure caption", Html("UseAttachCaption=Figure"),
     Bits(&render_info::OptionFlagsF, UseAttachCaption | AttachCaptionFigure),
     UseAttachCaption | AttachCaptionFigure},
    {"no caption", Html("UseAttachCaption=NoFigure"),
     Bits(&render_info::OptionFlagsF, UseAttachCaption | AttachCaptionFigure), 0},
    {"UseJavaScript Yes wins over PseudoJavaScript", Html("UseJavaScript=Yes PseudoJavaScript=Yes"),
     Bits(&render_info::OptionFlagsF, PseudoJavaScript), 0},
    {"PseudoJavaScript by its beginning", Html("PseudoJavaScript=Psst"),
     Bits(&render_info::OptionFlagsF, PseudoJavaScript), PseudoJavaScript},
    {"Font5 keeps its low 16 bits", Html("StandardFontTags=Yes Font5=65546"),
     [](const render_info& c) { return uint64_t{c.FontSizes[4]}; }, 10},
    {"a file outside MIME addresses icons from the page", {"HTML", "", false, true, "/out/doc.htm"},
     [](const render_info& c) { return uint64_t(c.LocalDominoSymbols); }, 1},
    {"plain HTML encapsulates tables", Html(""),
     Bits(&render_info::OptionFlagsB, EncapsulateTable), EncapsulateTable},
    {"MIME output does not encapsulate tables", {"HTML", "", true},
     Bits(&render_info::OptionFlagsB, EncapsulateTable), 0},
};

TEST(GenerationOptions, EachRowEndsWithItsField) {
  // One harness serves all rows, so Prepare must leave nothing of one row's options behind for the
  // next.
  RenderHarness harness;
  for (const OptionCase& row : kCases) {
    SCOPED_TRACE(row.label);
    render_info* c = harness.Prepare(row.setup);
    // A mismatch is recorded without ending the test, so one run shows every row that fails, each
    // under its label.
    EXPECT_EQ(row.field(*c), row.expected);
  }
}

TEST(GenerationOptions, TextsOfTheOptions) {
  RenderHarness harness;
  // The string mixes special forms on purpose: a numbered key with its predecessor missing, a
  // quoted value with a space in it, a key with an empty value and a yes in lower case.
  render_info* c = harness.Prepare(Html(
      "IncludeCSSLink=a.css IncludeCSSLink3=c.css IncludeJavaScript='x y.js' Extension= "
      "UseCurlyBracesInline=yes PrependBody=ignored"));
  // The key without a number fills slot 0, so slot 1 would belong to the missing second key.
  EXPECT_STREQ(c->IncludeCSSLinks[0], "a.css");
  EXPECT_EQ(c->IncludeCSSLinks[1], nullptr);
  EXPECT_EQ(c->IncludeCSSLinks[2], nullptr);  // the chain stops at the first missing key
  // The quotes are taken off and the space between them does not end the value.
  EXPECT_STREQ(c->IncludeJavaScripts[0], "x y.js");
  // An empty value is not kept as an empty text here; it becomes the word none.
  EXPECT_STREQ(c->Extension, "none");
  EXPECT_STREQ(c->InlineStyleOpen, "{");
  EXPECT_STREQ(c->PrependBody, "");  // only the BrixLinks preset reads it

  // The pointer must be taken again, since the checks below are about the context made from this
  // string. PrependBody now counts, in contrast to the check above.
  c = harness.Prepare(Html("BrixLinks=Yes PrependBody=\"<p>top</p>\" ProcName=HTTPd"));
  EXPECT_STREQ(c->PrependBody, "<p>top</p>");
  EXPECT_TRUE(c->OptionFlagsE & HTTPTask);
  // The string has no PreserveTabs key, so the 3 follows from the other options given.
  EXPECT_EQ(c->PreserveTabs, 3);
}

TEST(GenerationOptions, FontFamiliesAndNames) {
  RenderHarness harness;
  // Numbered keys count from 1 and the arrays from 0, so InitialFont2 changes DefaultFontNames[1]
  // and leaves slot 0 at its default. The comma in the last value does not split it.
  render_info* c = harness.Prepare(Html("InitialFont2=Georgia SymbolFont=Symbol,serif"));
  EXPECT_STREQ(c->DefaultFontNames[0], "Default Sans Serif");
  EXPECT_STREQ(c->DefaultFontNames[1], "Georgia");
  EXPECT_STREQ(c->FontFamilies[2], "monospace");
  EXPECT_STREQ(c->FontFamilies[5], "Symbol,serif");
}

TEST(GenerationOptions, NullContextAndNullTextsDoNothing) {
  RenderHarness harness;
  // Nothing is asserted about this call: with a null context it has only to return, and a crash
  // would fail the test.
  harness.session().PreprocessXMLProperties(nullptr, 0, 0, "HTML", "CSV=Yes", 7, 0, nullptr);
  render_info* c = harness.Prepare({"", ""});
  // An empty flavour name falls back to HTML, which closes empty tags without a slash, hence the
  // empty EmptyTagEnd.
  EXPECT_EQ(c->Flavour, FlavourHTML);
  EXPECT_STREQ(c->EmptyTagEnd, "");
  // An empty option string must leave no pairs at all, not one pair with an empty name.
  EXPECT_EQ(c->OptionPairs.count, 0);
}

TEST(GenerationOptions, PairsStayValidAfterTheCallersStringIsGone) {
  RenderHarness harness;
  // The setup is a temporary that is gone after this statement, so pairs that pointed into its
  // string would dangle in the checks below.
  render_info* c = harness.Prepare(Html("HeadTag=<head> Extra=1"));
  char value[64] = {};
  // A reference into the context, so it must not be used after another Prepare on this harness.
  const option_pairs_info& p = c->OptionPairs;
  // The name is passed with its equals sign. This stops the test on failure, since value would
  // hold nothing worth comparing.
  ASSERT_TRUE(GetPairValue(p.names, p.lengths, p.count, "HeadTag=", value));
  EXPECT_STREQ(value, "<head>");
  EXPECT_NE(p.names[0], nullptr);
  EXPECT_GE(p.names[0], c->OptionText);  // the pairs point into the context's own copy
}

}  // namespace
