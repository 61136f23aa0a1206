// Font options: tabs, events, font sizes and CSS3 features, suppressed and
// forced font parts, "FormulaTrue=", the default fonts and their families,
// and the icon caption font.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/environment.h"
#include "render/option_flags.h"
#include "render/option_run.h"
#include "session/session.h"

using namespace genopt;

namespace {

// Fills the font part of the context from option pairs, with environment settings or built-in
// values where a key is absent. Defaults are written first and keys are laid over them, so the
// order of the calls decides which value wins. Flags set by earlier steps matter too: they choose
// the CSS3 preset and whether font-tag sizes are read. Text values are used or copied before the
// next key is read, because all reads share one buffer.
constexpr uint16_t kBasicFontSizes[6] = {8, 10, 12, 14, 18, 24};

void ReadPreserveTabs(option_run& r) {
  render_info* c = r.c;
  const char* value = r.Text("PreserveTabs=");
  if (!value) return;
  if (EqualsNoCase(value, "Yes")) {
    c->PreserveTabs = 3;
  } else if (EqualsNoCase(value, "No")) {
    c->PreserveTabs = 0;
  } else {
    // A number is capped at 80. A negative one wraps to a large unsigned value and so also becomes
    // 80, while a text without a number gives 0.
    const auto n = static_cast<uint32_t>(WholeNumber(value));
    c->PreserveTabs = static_cast<uint16_t>(n > 80 ? 80 : n);
  }
}

void ReadCSS3(option_run& r) {
  render_info* c = r.c;
  // The mode flags must be final before this runs, since they choose the starting set. "all",
  // "yes" and "no" replace that set, but a word list only adds to it: "rgba,box" gives 1 + 4 = 5
  // without the preset and leaves 31 with it.
  const bool preset = (c->OptionFlagsE & BrixLinksMode) || (c->OptionFlagsB & RavelmontMode);
  c->CSS3Features = preset ? CSS3All : 0;
  const char* value = r.Text("CSS3=");
  if (!value) return;
  if (EqualsNoCase(value, "all") || EqualsNoCase(value, "yes")) {
    c->CSS3Features = CSS3All;
  } else if (EqualsNoCase(value, "no")) {
    c->CSS3Features = 0;
  } else {
    if (ContainsNoCase(value, "rgba")) c->CSS3Features |= CSS3Rgba;
    if (ContainsNoCase(value, "text")) c->CSS3Features |= CSS3Text;
    if (ContainsNoCase(value, "box")) c->CSS3Features |= CSS3Box;
    if (ContainsNoCase(value, "gradient")) c->CSS3Features |= CSS3Gradients;
    if (ContainsNoCase(value, "radius")) c->CSS3Features |= CSS3Radius;
  }
}

void ReadSuppressFonts(option_run& r) {
  render_info* c = r.c;
  if (const char* value = r.Text("SuppressFonts=")) {
    const bool all = EqualsNoCase(value, "all");
    if (all || ContainsNoCase(value, "face")) c->OptionFlagsC |= SuppressFontFace;
    if (all || ContainsNoCase(value, "size")) c->OptionFlagsC |= SuppressFontSize;
    if (all || ContainsNoCase(value, "attr")) c->OptionFlagsC |= SuppressFontAttr;
    if (all || ContainsNoCase(value, "color") || ContainsNoCase(value, "colour"))
      c->OptionFlagsC |= SuppressFontColor;
  }
  // These zeros become the defaults that ReadFontKeys later hands to YesNo, so an explicit
  // "ForceFontSize=Yes" is still read after the suppression.
  if (c->OptionFlagsC & SuppressFontSize) c->ForceFontSize = 0;
  if (c->OptionFlagsC & SuppressFontFace) c->ForceFontFace = 0;
  if (c->OptionFlagsC & SuppressFontColor) c->ForceFontColor = 0;
}

void ReadFormulaTrue(option_run& r) {
  if (const char* value = r.Text("FormulaTrue=")) r.c->FormulaTrueFlags = FormulaTrueMask(value);
}

// "Font1=" to "Font6=": the largest point size of each font-tag size.
void ReadFontTagSizes(option_run& r) {
  render_info* c = r.c;
  static const char* const kKeys[6] = {"Font1=", "Font2=", "Font3=", "Font4=", "Font5=", "Font6="};
  for (int i = 0; i < 6; ++i) {
    const char* value = r.Text(kKeys[i]);
    if (!value) continue;
    const long n = WholeNumber(value);
    // A number outside 1 to 71 is ignored, so "Font1=99" keeps the 8 points copied from the basic
    // table.
    if (i < 4 && n >= 1 && n <= 71) c->FontSizes[i] = static_cast<uint16_t>(n);
    if (i == 4 && n > 0 && (n & 0xFFFF) < 72) c->FontSizes[i] = static_cast<uint16_t>(n & 0xFFFF);
    if (i == 5 && n >= 1 && n <= 72) c->FontSizes[i] = static_cast<uint16_t>(n);
  }
}

void ReadFontFamilies(render_info* c) {
  static const char* const kStaticFonts[4] = {"StaticFont1", "StaticFont0", "StaticFont4",
                                              "StaticFont2"};
  static const char* const kGeneric[4] = {"sans-serif", "serif", "monospace", "sans-serif"};
  for (int i = 0; i < 4; ++i) {
    char value[65] = {};
    std::string family;
    // The face name ends at the first "|" and is cut to 32 characters, then the generic family
    // follows as fallback: "Arial|x" in the first slot gives "Arial,sans-serif". Without a setting
    // the generic family stands alone.
    if (plat::EnvGetString(kStaticFonts[i], value, sizeof value) && value[0]) {
      const size_t face = std::min<size_t>(std::strcspn(value, "|"), 32);
      family.assign(value, face).append(",");
    }
    family.append(kGeneric[i]);
    CopyCut(c->FontFamilies[i], sizeof c->FontFamilies[i], family.c_str());
  }
  CopyCut(c->FontFamilies[4], sizeof c->FontFamilies[4], "sans-serif");
  CopyCut(c->FontFamilies[5], sizeof c->FontFamilies[5], "Courier New,monospace");
}

void ReadIconFont(option_run& r) {
  render_info* c = r.c;
  // A key that is present but empty still counts, so the environment is asked only when the key is
  // absent.
  if (const char* value = r.Text("IconFont=")) {
    CopyCut(c->IconFont, sizeof c->IconFont, value);
  } else {
    char env[64] = {};
    if (plat::EnvGetString("TarnoIconFont", env, sizeof env)) CopyCut(c->IconFont, sizeof c->IconFont, env);
  }
  uint32_t size = 0;
  if (const char* value = r.Text("IconPtSize=")) {
    size = static_cast<uint32_t>(WholeNumber(value));
  } else {
    char env[4] = {};
    if (plat::EnvGetString("TarnoIconPtSize", env, sizeof env)) size = static_cast<uint32_t>(WholeNumber(env));
  }
  // Zero, which also stands for a missing or unreadable size, becomes 12. Other sizes are held
  // between 8 and 72: 5 gives 8 and 100 gives 72.
  c->IconPtSize = size == 0 ? 12 : size < 8 ? 8 : size > 72 ? 72 : size;
}

}  // namespace

void ReadEventsAndTabs(option_run& r) {
  render_info* c = r.c;
  ReadPreserveTabs(r);
  if (const char* value = r.Text("RaiseLinkEvent=")) {
    if (StartsNoCase(value, "Doc") || StartsNoCase(value, "All")) c->OptionFlagsA |= RaiseLinkEventDoc;
    if (StartsNoCase(value, "URL") || StartsNoCase(value, "All")) c->OptionFlagsA |= RaiseLinkEventURL;
  }
  if (const char* value = r.Text("RaiseNamesEvent=")) {
    const bool all = StartsNoCase(value, "All");
    // The words are searched anywhere in the value, so "Files,Images" sets both bits. Nothing here
    // clears a bit that is already set.
    if (all || ContainsNoCase(value, "Im")) c->OptionFlagsG |= RaiseNamesEventImages;
    if (all || ContainsNoCase(value, "File") || ContainsNoCase(value, "Att"))
      c->OptionFlagsG |= RaiseNamesEventFiles;
  }
}

void ReadFontKeys(option_run& r) {
  render_info* c = r.c;
  // The basic sizes must be in place before ReadFontTagSizes, which replaces single entries and
  // leaves the others.
  std::memcpy(c->FontSizes, kBasicFontSizes, sizeof c->FontSizes);
  ReadCSS3(r);
  ReadSuppressFonts(r);
  ReadFormulaTrue(r);
  r.Switch("SuppressImages=", c->OptionFlagsC, SuppressImages);
  r.Switch("SuppressAttachments=", c->OptionFlagsC, SuppressAttachments);
  r.Switch("SuppressLinks=", c->OptionFlagsC, SuppressLinks);
  r.Switch("SuppressDivInfo=", c->OptionFlagsD, SuppressDivInfo);
  r.Switch("SparseTable=", c->OptionFlagsD, SparseTable);
  // Switch ignores a value other than "Yes" or "No", so "Width" needs its own test. It turns on
  // the sparse table as well as its width bit.
  if (EqualsNoCase(r.Text("SparseTable="), "Width")) c->OptionFlagsD |= SparseTable | SparseTableWidth;
  r.Switch("HybridFontTags=", c->OptionFlagsD, HybridFontTags);
  r.Switch("StandardFontTags=", c->OptionFlagsA, StandardFontTags);
  r.Switch("AddFontColor=", c->OptionFlagsD, AddFontColor);
  // Depends on the "StandardFontTags=" switch above: "CSSBorders=" is not read at all while font
  // tags are in use.
  if (c->OptionFlagsA & StandardFontTags)
    ReadFontTagSizes(r);
  else
    r.Switch("CSSBorders=", c->OptionFlagsA, CSSBorders);
  c->ForceFontSize = r.YesNo("ForceFontSize=", c->ForceFontSize);
  c->ForceFontFace = r.YesNo("ForceFontFace=", c->ForceFontFace);
  c->ForceFontColor = r.YesNo("ForceFontColor=", c->ForceFontColor);
  c->ForceDirection = r.YesNo("ForceDirection=", c->ForceDirection);
}

void ReadFontNames(option_run& r) {
  render_info* c = r.c;
  static const char* const kNames[5] = {"Default Sans Serif", "Default Serif", "Default Monospace",
                                        "Default MultiLingual", "Default User Interface"};
  for (int i = 0; i < 5; ++i) CopyCut(c->DefaultFontNames[i], sizeof c->DefaultFontNames[i], kNames[i]);
  // Has to run before the loop below, because each "SubstituteFont" key replaces a family stored
  // here. The keys count from 1 and the slots from 0: "SubstituteFont1=" writes slot 0.
  ReadFontFamilies(c);
  for (int i = 0; i < 5; ++i) {
    const std::string initial = "InitialFont" + std::to_string(i + 1) + "=";
    if (const char* value = r.Text(initial.c_str())) CopyCut(c->DefaultFontNames[i], 32, value);
    const std::string substitute = "SubstituteFont" + std::to_string(i + 1) + "=";
    if (const char* value = r.Text(substitute.c_str())) CopyCut(c->FontFamilies[i], 32, value);
  }
  if (const char* value = r.Text("SymbolFont=")) CopyCut(c->FontFamilies[5], 32, value);
  ReadIconFont(r);
}

// A value that is given sets bit 1 even when no word is known, which tells "none" (1) from no
// value (0). "new,save" gives 1 + 2 + 32 = 35. "edit" is 48, so it brings the mail and save bits
// with it.
uint32_t genopt::FormulaTrueMask(const char* value) {
  if (!value) return 0;
  if (EqualsNoCase(value, "all")) return FormulaTrueAll;
  uint32_t mask = FormulaTrueGiven;
  if (EqualsNoCase(value, "none")) return mask;
  if (ContainsNoCase(value, "new")) mask |= FormulaTrueNew;
  if (ContainsNoCase(value, "load")) mask |= FormulaTrueLoad;
  if (ContainsNoCase(value, "calc") || ContainsNoCase(value, "comput")) mask |= FormulaTrueCalc;
  if (ContainsNoCase(value, "mail")) mask |= FormulaTrueMail;
  if (ContainsNoCase(value, "save")) mask |= FormulaTrueSave;
  if (ContainsNoCase(value, "edit")) mask |= FormulaTrueEdit;
  if (ContainsNoCase(value, "this")) mask |= FormulaTrueThis;
  return mask;
}
