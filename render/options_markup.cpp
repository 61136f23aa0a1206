// Markup options: switches, scripts, tab colours, style sheets and scripts
// to include, automatic ids and paragraph layout keys.
#include "render/option_flags.h"
#include "render/option_run.h"
#include "render/text_conversion.h"

using namespace genopt;

namespace {

// Switches the four table and section flags as one group, so that "Yes" and "No" of UseJavaScript=
// are exact opposites. The flags are spread over two words, B and E, and other bits of either word
// are left alone. A flag added to one branch has to be added to the other as well.
void SetScriptTables(render_info* c, bool on) {
  if (on) {
    c->OptionFlagsB |= SectionsInCSS | TabbedTablesInCSS;
    c->OptionFlagsE |= CaptionTablesInCSS | OnClickTablesInCSS;
  } else {
    c->OptionFlagsB &= ~(SectionsInCSS | TabbedTablesInCSS);
    c->OptionFlagsE &= ~(CaptionTablesInCSS | OnClickTablesInCSS);
  }
}

// ReadScripts comes here only when UseJavaScript= settled nothing. The words are looked for
// anywhere in the value, and the "on" words are tried first: "Pseudo" holds "Ps" and sets the
// flag. A value with none of the words leaves the flag as it was.
void ReadPseudoJavaScript(option_run& r) {
  render_info* c = r.c;
  const char* value = r.Text("PseudoJavaScript=");
  if (!value) return;
  if (ContainsNoCase(value, "Yes") || ContainsNoCase(value, "Ps"))
    c->OptionFlagsF |= PseudoJavaScript;
  else if (ContainsNoCase(value, "No"))
    c->OptionFlagsF &= ~PseudoJavaScript;
}

// Reads keys of a chain ("IncludeCSSLink=", "IncludeCSSLink2=", ...): each
// further key only while the one before gave a text.
template <size_t N>
void ReadChain(option_run& r, const char* const (&keys)[N], char* (&fields)[N]) {
  // The field is written before it is tested, so the chain ends on a null field and the fields
  // behind it are not touched. With IncludeCSSLink= and IncludeCSSLink3= given but
  // IncludeCSSLink2= absent, the third is not read. Sharing N makes the compiler refuse key and
  // field arrays of different lengths.
  for (size_t i = 0; i < N; ++i) {
    fields[i] = r.PoolText(keys[i]);
    if (!fields[i]) return;
  }
}

}  // namespace

void ReadMarkupSwitches(option_run& r) {
  render_info* c = r.c;
  r.Switch("HideFullPercent=", c->OptionFlagsB, HideFullPercent);
  r.Switch("PreserveSpaces=", c->OptionFlagsA, PreserveSpaces);
  r.Switch("WAICompliant=", c->OptionFlagsA, WAICompliant);
  r.Switch("MoveStylesInline=", c->OptionFlagsB, MoveStylesInline);
  r.Switch("OpenFormElement=", c->OptionFlagsB, OpenFormElement);
  r.Switch("DisableDoclinks=", c->OptionFlagsB, DisableDoclinks);
  // On by default; the ReplaceWingdings= key itself is read later, in ReadLayoutKeys, which sets
  // this default again just before it.
  c->OptionFlagsF |= ReplaceWingdings;
  r.Switch("ExpandAll=", c->OptionFlagsF, ExpandAll);
  r.Switch("WrapMailFields=", c->OptionFlagsF, WrapMailFields);
  r.Switch("TextButtons=", c->OptionFlagsF, TextButtons);
}

void ReadScripts(option_run& r) {
  render_info* c = r.c;
  const char* value = r.Text("UseJavaScript=");
  // UseJavaScript= is the master key: when it says Yes, Pseudo or No, the single keys of the last
  // branch are not looked at. UseJavaScript=No together with SectionsInCSS=Yes therefore leaves
  // the sections flag off.
  if (EqualsNoCase(value, "Yes") || EqualsNoCase(value, "Pseudo")) {
    const bool pseudo = EqualsNoCase(value, "Pseudo");
    SetScriptTables(c, true);
    if (pseudo)
      c->OptionFlagsF |= PseudoJavaScript;
    else
      c->OptionFlagsF &= ~PseudoJavaScript;
  } else if (EqualsNoCase(value, "No")) {
    SetScriptTables(c, false);
    c->OptionFlagsF &= ~PseudoJavaScript;
  } else {
    r.Switch("SectionsInCSS=", c->OptionFlagsB, SectionsInCSS);
    r.Switch("CaptionTablesInCSS=", c->OptionFlagsE, CaptionTablesInCSS);
    r.Switch("OnClickTablesInCSS=", c->OptionFlagsE, OnClickTablesInCSS);
    r.Switch("TabbedTablesInCSS=", c->OptionFlagsB, TabbedTablesInCSS);
    ReadPseudoJavaScript(r);
  }
  r.Switch("HideAttachments=", c->OptionFlagsE, HideAttachments);
  r.Switch("ImageAttachmentsAtBottom=", c->OptionFlagsE, ImageAttachmentsAtBottom);
  // The flag is a negative one, which is why "No" is passed ahead of "Yes" here.
  r.WordTest("ExtendedSpecialCharacters=", c->OptionFlagsB, NoExtendedSpecialCharacters, "No",
             "Yes");
}

void ReadIncludes(option_run& r) {
  render_info* c = r.c;
  // Old colours are given back whatever the flag says, but new ones are read only under
  // TabbedTablesInCSS. FreeOptionTexts frees the colours under that same flag, so the two
  // conditions have to stay alike. ReadScripts must have run before, because it settles the flag.
  for (char*& colour : c->TabColours) r.Free(colour);
  if (c->OptionFlagsB & TabbedTablesInCSS) {
    static const char* const kColourKeys[6] = {
        "CSSCaptionNoSelBackgroundColor=", "CSSCaptionSelBackgroundColor=",
        "CSSTabNoSelBackgroundColor=",     "CSSTabNoSelTextColor=",
        "CSSTabSelBackgroundColor=",       "CSSTabSelTextColor="};
    // The position of a key is its index in TabColours, so reordering the keys changes which
    // colour lands in which slot.
    for (int i = 0; i < 6 && !r.failed; ++i) c->TabColours[i] = r.PoolText(kColourKeys[i]);
  }
  static const char* const kCSSKeys[4] = {"IncludeCSSLink=", "IncludeCSSLink2=",
                                          "IncludeCSSLink3=", "IncludeCSSLink4="};
  static const char* const kScriptKeys[4] = {"IncludeJavaScript=", "IncludeJavaScript2=",
                                             "IncludeJavaScript3=", "IncludeJavaScript4="};
  // Each further text is read only while nothing has failed; after a failure the remaining fields
  // keep what they held, and ReadOptions stops as soon as this method returns.
  if (!r.failed) ReadChain(r, kCSSKeys, c->IncludeCSSLinks);
  if (!r.failed) c->ExportStylesheet = r.PoolText("ExportStylesheet=");
  if (!r.failed) ReadChain(r, kScriptKeys, c->IncludeJavaScripts);
  if (!r.failed) c->Onload = r.PoolText("Onload=");
}

void ReadLayoutKeys(option_run& r) {
  render_info* c = r.c;
  if (const char* tags = r.Text("AutoTag=")) {
    // "All" must be the whole value, while the other words may stand anywhere in it: "Table,Cell"
    // sets two flags. Nothing is cleared here, so flags that were already on stay on.
    if (EqualsNoCase(tags, "All")) c->OptionFlagsD |= AutoTagTable | AutoTagRow | AutoTagCell;
    if (ContainsNoCase(tags, "Table")) c->OptionFlagsD |= AutoTagTable;
    if (ContainsNoCase(tags, "Row")) c->OptionFlagsD |= AutoTagRow;
    if (ContainsNoCase(tags, "Cell")) c->OptionFlagsD |= AutoTagCell;
  }
  r.Switch("UsePTags=", c->OptionFlagsD, UsePTags);
  r.Switch("CheckParaIDs=", c->OptionFlagsD, CheckParaIDs);
  // The default goes in before the key is read, so that the key has the last word.
  c->OptionFlagsD |= AllowEmptyDivs;
  r.Switch("AllowEmptyDivs=", c->OptionFlagsD, AllowEmptyDivs);
  // The flag means the opposite of its key. It is cleared first and comes back only for
  // RelativeIndents=No, so an absent key gives relative indents.
  c->OptionFlagsD &= ~AbsoluteIndents;
  if (EqualsNoCase(r.Text("RelativeIndents="), "No")) c->OptionFlagsD |= AbsoluteIndents;
  r.Switch("ImageRelativeToPage=", c->OptionFlagsB, ImageRelativeToPage);
  // Without the key the value is 1 only for output to a file that is not MIME.
  c->LocalDominoSymbols = r.YesNo("LocalDominoSymbols=", r.to_file && !c->MimeOutput ? 1 : 0);

  r.Switch("FillEmptyTableCells=", c->OptionFlagsC, FillEmptyTableCells);
  r.Switch("UseXMLEntities=", c->OptionFlagsC, UseXMLEntities);
  r.Switch("EncapsulateTable=", c->OptionFlagsB, EncapsulateTable);
  r.Switch("RespectHiddenFormulas=", c->OptionFlagsB, RespectHiddenFormulas);
  c->OptionFlagsF |= ReplaceWingdings;
  r.Switch("ReplaceWingdings=", c->OptionFlagsF, ReplaceWingdings);
  r.Switch("SuppressSectionLines=", c->OptionFlagsF, SuppressSectionLines);
  r.Switch("RenderBegin=", c->OptionFlagsF, RenderBegin);
  r.Switch("UseFileReference=", c->OptionFlagsF, UseFileReference);
  r.Switch("UseImageResourceRef=", c->OptionFlagsF, UseImageResourceRef);
  // Replaces the "&nbsp;" that ReadOptions put in earlier. NbspTextFor is handed the context as it
  // stands here, after the entity and table cell switches above.
  c->NbspText = NbspTextFor(c);

  // An absent key keeps what a preset chose. A present one clears both flags first, so no figure
  // flag survives from before. "No" is matched anywhere in the value, so "None" also turns
  // captions off, while "Figure" sets both flags.
  if (const char* caption = r.Text("UseAttachCaption=")) {
    c->OptionFlagsF &= ~(UseAttachCaption | AttachCaptionFigure);
    if (!ContainsNoCase(caption, "No")) {
      c->OptionFlagsF |= UseAttachCaption;
      if (ContainsNoCase(caption, "Fig")) c->OptionFlagsF |= AttachCaptionFigure;
    }
  }
  // These two modes are read only when hidden formulas are respected, so this test has to follow
  // the RespectHiddenFormulas= switch; the BrixLinks preset can have turned that flag on too.
  if (c->OptionFlagsB & RespectHiddenFormulas) {
    r.Switch("PreviewMode=", c->OptionFlagsC, PreviewMode);
    r.Switch("WebMode=", c->OptionFlagsC, WebMode);
  }
}
