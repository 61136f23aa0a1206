// HTML-marked text copied into the output as it stands: text records, the
// values of computed-text hotspots and paragraph breaks, up to the HTML end.
#include <string>
#include <vector>

#include "render/elements/elements.h"
#include "RAZAviZiredod.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "render/elements/picture_internal.h"
#include "render/elements/table_internal.h"
#include "render/render_parts.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr uint32_t kComputedFlags = hotspot_begin::kFormula | hotspot_begin::kComputedText;
constexpr size_t kFlushStride = 50;

struct passthru_copy {
  render_info* c;
  bool crlf;             // line breaks as CR LF, else as LF
  std::string pending;  // copied text not yet at the cursor
  bool whole = false;   // the text is kept until its end, to be made well-formed
};

void WritePending(passthru_copy& p) {
  if (p.pending.empty()) return;
  CatchUpMainCursor(p.c);
  WriteOutputBytes(p.c, kMainOutput, p.pending.data(), static_cast<uint32_t>(p.pending.size()));
  p.pending.clear();
}

// The block flush of the record loop, when the main buffer holds more than
// three quarters of a block.
void FlushWhenFull(passthru_copy& p) {
  if (p.whole) return;
  WritePending(p);
  render_info* c = p.c;
  if (c->BlockSize == 0 || MainTextLength(c) <= (c->BlockSize + 4) / 4 * 3) return;
  if (c->PendingLinkStart) CloseAutomaticLink(c);
  (void)RunFlushSteps(c, 0, 0);  // a failed flush stays the run's write status
}

// A stored line break or a paragraph end inside marked text. The text is
// often script, where a line comment runs to the end of its line, so a break
// is never dropped or turned into a blank: without a line-break mode it is a
// line feed.
void AddLineBreak(passthru_copy& p) {
  p.pending += p.crlf ? "\r\n" : "\n";
}

void CopyCharacters(passthru_copy& p, const char* text, size_t length) {
  for (size_t i = 0; i < length;) {
    if (i % kFlushStride == 0) FlushWhenFull(p);
    const unsigned char byte = static_cast<unsigned char>(text[i]);
    const size_t n = (byte >= 0x20 && byte <= 0x7D)
                         ? 1
                         : std::min<size_t>(TextCharBytes(text + i, static_cast<uint32_t>(length - i)), length - i);
    if (n > 1) {
      p.pending.append(text + i, n);
      i += n;
      continue;
    }
    if (byte != 0)
      p.pending += text[i];
    else
      AddLineBreak(p);
    ++i;
  }
  FlushWhenFull(p);
}

bool IsComputedText(const cdrecord_info* r) {
  const uint16_t kind = RecordWord(r, kHotspotKind);
  return (kind == hotspot_begin::kPopup || kind == hotspot_begin::kPopupV5) &&
         (RecordDword(r, kHotspotFlags) & kComputedFlags) == kComputedFlags;
}

void CopyComputedValue(passthru_copy& p, const cdrecord_info* r) {
  uint32_t length = RecordWord(r, kHotspotDataLength);
  if (r->record_length < kHotspotData) return;
  if (length > r->record_length - kHotspotData) length = r->record_length - kHotspotData;
  const formula_text value = EvaluateCompiledFormula(p.c, r->data + kHotspotData, static_cast<uint16_t>(length));
  CopyCharacters(p, value.text.data(), value.text.size());
}

void CopyRecord(passthru_copy& p, const cdrecord_info* r) {
  const uint16_t s = r->record_type;
  if (IsTextSignature(s) && r->record_length > kTextChars) {
    CopyCharacters(p, reinterpret_cast<const char*>(r->data) + kTextChars, r->record_length - kTextChars);
  } else if (s == kSigHotspotBegin && IsComputedText(r)) {
    CopyComputedValue(p, r);
  } else if (s == kSigParagraph) {
    if (p.c->NewlineOnParagraph)
      p.pending += "\r\n";
    else
      AddLineBreak(p);
  }
}

// The kept text through the HTML parser, printed back as XHTML (in ASCII,
// so it is LMBCS as it stands); text the parser cannot serve goes out as
// text, escaped. A book's page keeps only the pictures of its package, and
// its writer learns whether the page holds scripts.
void WriteWellFormed(passthru_copy& p) {
  std::string xhtml;
  render_info* c = p.c;
  const bool book = IsBookPage(c);
  PictureSourceCheck pictures;
  if (book) pictures = [c](const std::string& source) { return PackagedPicture(c, source); };
  xhtml5_findings found;
  const fragment_scripts scripts = IsEpub2BookPage(c) ? fragment_scripts::kDropped : fragment_scripts::kKept;
  if (HtmlFragmentAsXhtml(plat::LmbcsToUtf8(p.pending), xhtml, pictures, &found, {}, scripts)) {
    if (book && found.scripted) c->EPubZip->MarkScripted(c->EPubEntryName);
    p.whole = false;
    for (size_t at = 0; at < xhtml.size(); at += kFlushStride) {
      p.pending.assign(xhtml, at, kFlushStride);
      FlushWhenFull(p);
    }
    return;
  }
  CatchUpMainCursor(p.c);
  OutEscaped(p.c, p.pending.data(), p.pending.size());
  p.pending.clear();
}

// Inside a table marked text ends with its cell: a cell, a table's begin or
// end is never copied over, whether or not the HTML end comes before it.
bool EndsPassthruInTable(const render_info* c, const cdrecord_info* r) {
  const uint16_t s = r->record_type;
  return c->TableLevel > 0 && (IsTableCellSignature(s) || IsTableEndSignature(s) || IsTableBeginSignature(s));
}

}  // namespace

uint16_t ProcessXMLPassthru(render_info* context, uint16_t /*nested_kind*/) {
  if (!context) return 0;
  CatchUpMainCursor(context);
  passthru_copy p{context, (context->OptionFlagsA & genopt::NewlineCRLF) != 0, {}, WritesXhtml(context)};
  cdrecord_info* r = context->CurrentRecord;
  while (r && r->record_type != kSigPassthruEnd && InRenderRange(context, r) && !EndsPassthruInTable(context, r)) {
    CopyRecord(p, r);
    // The last record of the list is copied too; the walk then ends on no record.
    r = r->next;
  }
  if (p.whole) WriteWellFormed(p);
  WritePending(p);
  context->CurrentRecord = r;
  CatchUpMainCursor(context);
  context->AtBlockStart = 0;  // the element renderers' break-suppression flag
  return 0;
}
