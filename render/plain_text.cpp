// The plain-text loop (Flavour 0): paragraphs as line ends, the alternate
// texts of graphics in square brackets, and the characters of text records.
#include <cstring>
#include <string>

#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/stream_internal.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kTextStart = 8;      // header and font ID of a text record
constexpr uint32_t kAltTextStart = 12;  // header, length word and reserved words

// Collects output in a small run and writes it in pieces.
class PlainWriter {
 public:
  explicit PlainWriter(render_info* c) : c_(c) {}
  ~PlainWriter() { Flush(); }
  // The run is emptied before it would pass 2,048 bytes; a longer piece is still appended whole,
  // since the string grows as needed.
  void Add(const char* bytes, size_t n) {
    if (run_.size() + n > kRun) Flush();
    run_.append(bytes, n);
  }
  void Add(char b) { Add(&b, 1); }
  void Add(const char* text) { Add(text, std::strlen(text)); }
  void Flush() {
    if (run_.empty()) return;
    CatchUpMainCursor(c_);
    WriteOutputBytes(c_, kMainOutput, run_.data(), static_cast<uint32_t>(run_.size()));
    run_.clear();
  }

 private:
  static constexpr size_t kRun = 2048;
  render_info* c_;
  std::string run_;
};

bool IsAlnumOrBlank(uint8_t b) {
  return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == ' ';
}

// The first alternate text after a graphic, before the next text or paragraph.
const cdrecord_info* AltTextAfter(const render_info* c, const cdrecord_info* graphic) {
  for (const cdrecord_info* r = graphic->next; InRange(c, r); r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigText || s == kSigParagraph || s == kSigPabReference) return nullptr;
    // Bytes 4 and 5 hold the text's length, low byte first. A zero length is passed over and the
    // search goes on; the size test keeps the subtraction in WriteAltText from wrapping.
    if (s == kSigAltText && r->record_length >= kAltTextStart &&
        (r->data[4] | r->data[5] << 8) != 0)
      return r;
  }
  return nullptr;
}

void WriteAltText(const render_info* c, const cdrecord_info* graphic, PlainWriter& out) {
  const cdrecord_info* alt = AltTextAfter(c, graphic);
  if (!alt) return;
  const uint32_t declared = static_cast<uint32_t>(alt->data[4] | alt->data[5] << 8);
  // The declared length is cut to what the record holds: 40 declared in a 20-byte record gives 8
  // bytes.
  const uint32_t length = std::min(declared, alt->record_length - kAltTextStart);
  out.Add('[');
  // 0xFF becomes a blank, and other bytes that are not ASCII letters, digits or blanks are
  // dropped: "Plan A/B" comes out as "[Plan AB]".
  for (uint32_t i = 0; i < length; ++i) {
    const uint8_t b = alt->data[kAltTextStart + i];
    if (b == 0xFF)
      out.Add(' ');
    else if (IsAlnumOrBlank(b))
      out.Add(static_cast<char>(b));
  }
  out.Add(']');
}

// With PreserveTabs at 4 a tab becomes four blanks, at 0 a single one without the kbd element.
void WriteTab(const render_info* c, PlainWriter& out) {
  if (c->PreserveTabs == 0) {
    out.Add(' ');
    return;
  }
  const bool roundtrip = c->OptionFlagsA & genopt::SupportRoundtrip;
  if (roundtrip) out.Add("<kbd class='NotesTab'>");
  for (uint16_t i = 0; i < c->PreserveTabs; ++i) out.Add(' ');
  if (roundtrip) out.Add("</kbd>");
}

void WriteText(const render_info* c, const cdrecord_info* r, PlainWriter& out) {
  if (r->record_length <= kTextStart) return;
  const char* text = reinterpret_cast<const char*>(r->data) + kTextStart;
  const uint32_t length = r->record_length - kTextStart;
  plat::NlsInfo* info = plat::NlsProcessInfo();
  for (uint32_t i = 0; i < length;) {
    const auto b = static_cast<uint8_t>(text[i]);
    // Only bytes below 0x20 are measured as possible starts of a longer character. Such a
    // character is copied whole, so a 0 or 0xFF inside it is not taken for a line end or a blank.
    const uint32_t n = b >= 0x20 ? 1 : plat::NlsCharBytes(info, text + i, length - i);
    if (n > 1)
      out.Add(text + i, n);
    else if (b == 0)
      out.Add("\r\n");
    else if (b == 0xFF)
      out.Add(' ');
    else if (b == '\t')
      WriteTab(c, out);
    else
      out.Add(static_cast<char>(b));
    i += n;
  }
}

}  // namespace

void RunPlainTextLoop(render_info* c) {
  PlainWriter out(c);
  for (; InRange(c, c->CurrentRecord); StepToNextRecord(c)) {
    const cdrecord_info* r = c->CurrentRecord;
    switch (r->record_type) {
      case kSigParagraph:
        if (c->NewlineOnParagraph) out.Add("\r\n");
        // The run must reach the main output before the flush rule is applied, or the rule would
        // work without it. A graphic's alternate text waits in the run until a later flush.
        out.Flush();
        ApplyFlushRule(c, true);
        break;
      case kSigGraphic:
        WriteAltText(c, r, out);
        break;
      case kSigText:
      case kSigTextRtl:
        WriteText(c, r, out);
        out.Flush();
        ApplyFlushRule(c, true);
        break;
      default:
        break;
    }
  }
  // This comes before the length is read, because text still held in the writer is not yet in the
  // main output; the destructor would write it after the last flush steps.
  out.Flush();
  if (MainTextLength(c) > 0) (void)RunFlushSteps(c, 1, 1);  // a failed flush stays the run's write status
}
