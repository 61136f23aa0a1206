// The product presets and the first keys of the procedure: "Generation=",
// the output-format chain and the inline-style braces.
#include <cstring>

#include "render/option_flags.h"
#include "render/option_run.h"

using namespace genopt;

namespace {

// Sets starting values only: the key readers run afterwards, so PreserveSpaces= or
// AllowEmptyDivs=, for example, can still undo what is set here.
void ApplyBrixLinksPreset(option_run& r) {
  render_info* c = r.c;
  c->OptionFlagsA &= ~StandardFontTags;
  c->OptionFlagsB &= ~(DoclinksRelative | DisableDoclinks);
  c->OptionFlagsD &= ~HybridFontTags;
  c->OptionFlagsF &= ~UseAttachCaption;
  c->PreserveTabs = 3;
  c->ForceFontSize = c->ForceFontFace = 1;
  c->OptionFlagsA |= ForceParagraphs | Fragment | PreserveSpaces | WAICompliant | CSSBorders;
  c->OptionFlagsB |= MoveStylesInline | RespectHiddenFormulas;
  c->OptionFlagsC |= FillEmptyTableCells;
  c->OptionFlagsD |= AllowEmptyDivs;
  // BrixLinksMode matters at clean-up too, because FreeOptionTexts gives SeeAttachedMsg back only
  // while this flag is set.
  c->OptionFlagsE |= BrixLinksSections | BrixLinksTabs | BrixLinksMode | ListTypeAttributes;

  r.Switch("LogImprovements=", c->OptionFlagsD, LogImprovements);
  const char* process = r.Text("ProcName=");
  // A case-sensitive test of the first four characters: "HTTPS" matches, "http" does not.
  if (process && std::strncmp(process, "HTTP", 4) == 0) c->OptionFlagsE |= HTTPTask;
  const char* prepend = r.Text("PrependBody=");
  // A text that does not fit with its terminator is left out whole, so CopyCut has nothing to cut
  // here.
  if (prepend && *prepend && std::strlen(prepend) <= sizeof c->PrependBody - 1)
    CopyCut(c->PrependBody, sizeof c->PrependBody, prepend);
}

// Differs from the BrixLinks preset in more than its mode flag: doclinks are made relative instead
// of absolute, the font colour is forced as well, and sections start with ExpandAll on, which the
// ExpandAll= key can change later.
void ApplyRavelmontPreset(render_info* c) {
  c->OptionFlagsA &= ~StandardFontTags;
  c->OptionFlagsB &= ~DisableDoclinks;
  c->PreserveTabs = 3;
  c->ForceFontSize = c->ForceFontFace = c->ForceFontColor = 1;
  c->OptionFlagsA |= ForceParagraphs | Fragment | PreserveSpaces | CSSBorders;
  c->OptionFlagsB |= MoveStylesInline | DoclinksRelative | RavelmontMode;
  c->OptionFlagsC |= FillEmptyTableCells;
  c->OptionFlagsD |= AllowEmptyDivs;
  c->OptionFlagsE |= BrixLinksSections | BrixLinksTabs | RestoreCSSRefs | AttachmentLinks;
  c->OptionFlagsF |= ExpandAll;
}

}  // namespace

// The first match wins, so with both BrixLinks=Yes and Ravelmont=Yes only the BrixLinks preset is
// applied. The last branch is for output that has neither a preset nor MIME.
void ApplyProductPresets(option_run& r) {
  render_info* c = r.c;
  if (r.YesNo("BrixLinks=", 0)) {
    ApplyBrixLinksPreset(r);
  } else if (r.YesNo("Ravelmont=", 0) || r.YesNo("Orvanti=", 0)) {
    ApplyRavelmontPreset(c);
  } else if (!c->MimeOutput) {
    if (c->EPubZip && c->EPubEntryName) {
      c->OptionFlagsA |= NewlineCRLF;
      if (c->MaxLineLength == 0) c->MaxLineLength = 72;
    } else {
      // A default for ordinary output, which the EncapsulateTable= switch in ReadLayoutKeys can
      // change.
      c->OptionFlagsB |= EncapsulateTable;
    }
  }
}

void ReadGenerationKeys(option_run& r) {
  render_info* c = r.c;
  r.WordTest("Generation=", c->OptionFlagsA, Fragment, "Fragment", nullptr);
  // Tests the flag and not the word, because a preset or ApplyMimeOutput may have set Fragment
  // already. In that case Generation=Sparse has no effect.
  if (c->OptionFlagsA & Fragment) {
    c->OptionFlagsB |= MoveStylesInline;
    c->OptionFlagsA &= ~SparseGeneration;
  } else if (EqualsNoCase(r.Text("Generation="), "Sparse")) {
    c->OptionFlagsA |= SparseGeneration;
  }
  r.Switch("Translation=", c->OptionFlagsA, Translation);
  r.Switch("MakeURLHotspots=", c->OptionFlagsA, MakeURLHotspots);
  r.Switch("SupportRoundtrip=", c->OptionFlagsA, SupportRoundtrip);
}

void ReadOutputFormat(option_run& r) {
  render_info* c = r.c;
  // The first format that says yes ends the chain: FormulaLanguage=Yes with JSON=Yes gives formula
  // output alone. ContentTransferEncoding= is read only when no format was chosen, so these
  // formats do not pick up an encoding here.
  if (r.YesNo("FormulaLanguage=", 0)) {
    c->OutputFormat |= FormulaLanguageOutput;
    c->DataOutput = 1;
  } else if (r.YesNo("CSV=", 0)) {
    c->OutputFormat |= CSVOutput;
    c->DataOutput = 1;
    // On unless the key says no; EventBlock needs this bit to cap CSV blocks.
    if (r.YesNo("CSVFieldSizeLimit=", 1)) c->OutputFormat |= CSVFieldSizeLimit;
  } else if (r.YesNo("JSON=", 0)) {
    c->OutputFormat |= JSONOutput;
    c->DataOutput = 1;
  } else if (r.YesNo("XML=", 0)) {
    // XML stays unencoded.
  } else if (r.YesNo("ICS=", 0)) {
    c->OutputFormat |= ICSOutput;
    // The other branches only add bits, so data formats already in OutputFormat have to be removed
    // here.
    c->OutputFormat &= ~(CSVOutput | JSONOutput | FormulaLanguageOutput);
    c->DataOutput = 1;
    // A lower bound, not a fixed value: 512 is raised to 2048, while 4096 stays.
    if (c->DataImagesLimit < 2048) c->DataImagesLimit = 2048;
    if (!r.YesNo("ICSImages=", 1)) c->OutputFormat |= ICSNoImages;
  } else {
    r.WordTest("ContentTransferEncoding=", c->OutputFormat, QuotedPrintable, "quoted-printable",
               nullptr);
    r.WordTest("ContentTransferEncoding=", c->OutputFormat, Base64Output, "base64", nullptr);
  }
}

void ReadInlineStyleBraces(option_run& r) {
  render_info* c = r.c;
  const bool braces = EqualsNoCase(r.Text("UseCurlyBracesInline="), "YES");
  // Both fields point at string literals, so they must not be handed to the pool's free. Without
  // braces they are empty texts rather than null.
  c->InlineStyleOpen = braces ? "{" : "";
  c->InlineStyleClose = braces ? "}" : "";
}
