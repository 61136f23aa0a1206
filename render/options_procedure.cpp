// RAZAviZiredod::PreprocessXMLProperties: fills the generation options of a
// fresh renderer context, in a fixed order in which later keys may undo what
// earlier keys and the product presets set.
#include <cstring>

#include "RAZAviZiredod.h"
#include "render/option_flags.h"
#include "render/option_run.h"
#include "session/session.h"

using namespace genopt;

namespace {

// The option string, copied into the context's pool so that the pairs stay
// valid for every later run of the context, split into at most 40 pairs.
bool SplitOptionText(option_run& r, const char* options) {
  render_info* c = r.c;
  if (options != c->OptionText) {
    r.Free(c->OptionText);
    c->OptionText = r.Copy(options);
    if (!c->OptionText) return false;
  }
  option_pairs_info& p = c->OptionPairs;
  p = {};
  p.count = SplitOptions(c->OptionText, p.names, p.lengths, kMaxOptionPairs);
  return true;
}

// The procedure after the split; returns early where it ends.
void ReadOptions(option_run& r) {
  render_info* c = r.c;
  ApplyMimeOutput(r);
  ApplyProductPresets(r);
  c->NbspText = "&nbsp;";
  ReadGenerationKeys(r);
  ReadOutputFormat(r);
  ReadInlineStyleBraces(r);
  ReadLineLength(r);
  ReadCharset(r);
  ReadNewlines(r);
  ReadBlockSize(r);
  if (c->Flavour == FlavourPlain) return;  // plain text takes none of the later keys
  ReadBasePathname(r);
  ReadMarkupSwitches(r);
  ReadScripts(r);
  ReadIncludes(r);
  if (r.failed) return;
  ReadLayoutKeys(r);
  ReadEventsAndTabs(r);
  ReadFontKeys(r);
  ReadFontNames(r);
  ReadModeSwitches(r);
  if (r.failed) return;
  ReadHandlingAndPaths(r);
  if (r.failed) return;
  ReadLinkKeys(r);
  if (r.failed) return;
  ReadGraphicTexts(r);
}

}  // namespace

void SetFlavour(render_info* c, const char* flavour) {
  c->Flavour = FlavourHTML;
  c->EmptyTagEnd = "";
  if (!flavour) return;
  if (EqualsNoCase(flavour, "XHTML") || StartsNoCase(flavour, "XHTML 1.0")) {
    c->Flavour = FlavourXHTML;
    c->EmptyTagEnd = " /";
  } else if (EqualsNoCase(flavour, "Plain Text") || EqualsNoCase(flavour, "Passthrough")) {
    c->Flavour = FlavourPlain;
  }
}

void SetHandlingByDestination(option_run& r) {
  render_info* c = r.c;
  if (r.to_file && c->MimeOutput) {
    c->ImageHandling = HandlingOther;
    c->AttachmentHandling = ContainsNoCase(r.file_name, ".mht") ? HandlingDisk : HandlingOther;
  } else if (r.to_file) {
    c->ImageHandling = HandlingDisk;
    c->AttachmentHandling = HandlingDisk;
    c->OptionFlagsG = ImageResourceToDisk;
  } else {
    c->ImageHandling = HandlingOther;
    c->AttachmentHandling = HandlingOther;
  }
}

void ApplyMimeOutput(option_run& r) {
  render_info* c = r.c;
  if (!c->MimeOutput) return;
  c->OptionFlagsB |= MimeBody;
  if (!r.to_file) {
    c->OptionFlagsA |= Fragment;
    c->OptionFlagsB |= MoveStylesInline;
    c->AttachmentHandling = HandlingRef;
  } else if (ContainsNoCase(r.file_name, ".eml") || ContainsNoCase(r.file_name, ".mbox")) {
    c->AttachmentHandling = HandlingName;
  }
  c->OptionFlagsA |= Translation;
}

void RAZAviZiredod::PreprocessXMLProperties(render_info* context, int /*unused*/, int mime_output,
                                            const char* flavour, const char* options,
                                            uint16_t /*length*/, int to_file,
                                            const char* file_name) {
  Guarded(this, [&] {
    if (!context) return;
    context->Session = this;
    context->RefusedOptionStatus = 0;
    context->MimeOutput = mime_output ? 1 : 0;
    SetFlavour(context, flavour);
    option_run run(context, this, to_file, file_name);
    SetHandlingByDestination(run);
    if (!SplitOptionText(run, options)) return;
    ReadOptions(run);
  });
}
