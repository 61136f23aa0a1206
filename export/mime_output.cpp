// Where the MIME export's text goes: the output file, or the caller's
// buffer that is handed on to the ActOnText handler whenever the export
// starts over.
#include <algorithm>
#include <cstring>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "export/mime_export.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "richtext/records/records.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

constexpr char kRestartEvent[] = "Event Restart";

uint32_t Room(const mime_export& x) { return x.capacity > x.fill + 1 ? x.capacity - x.fill - 1 : 0; }

void AppendToBuffer(mime_export& x, std::string_view text) {
  std::memcpy(x.buffer + x.fill, text.data(), text.size());
  x.fill += static_cast<uint32_t>(text.size());
  x.buffer[x.fill] = '\0';
}

}  // namespace

void MimeFlush(mime_export& x) {
  if (x.target != mime_target::caller || !x.act_on_text || x.fill == 0 || !x.buffer) return;
  std::snprintf(x.session->ScratchText3, kScratchTextSize, "%s", kRestartEvent);
  // One call carries a 16-bit length: a larger buffer goes in pieces. The
  // host's answer does not stop the export. The handler is called directly:
  // a rendering releases the chunk's own binding when it ends.
  for (uint32_t at = 0; at < x.fill;) {
    const uint16_t length = static_cast<uint16_t>(std::min<uint32_t>(x.fill - at, 0xFFFF));
    if (x.collection)
      (void)x.collection->RaiseActOnText(x.buffer + at, length);  // always 0; a failure is in the collection's Status
    else
      (void)x.act_on_text(x.item->Everything, x.buffer + at, length);  // the host's handler answers nothing the export reads
    at += length;
  }
  x.session->ScratchText3[0] = '\0';
  std::memset(x.buffer, 0, x.fill);
  x.fill = 0;
}

void MimeWrite(mime_export& x, std::string_view text) {
  if (text.empty()) return;
  if (x.target == mime_target::file) {
    if (x.file && std::fwrite(text.data(), 1, text.size(), x.file) != text.size() && !x.status)
      x.status = plat::ERR_IO;
    return;
  }
  if (x.target != mime_target::caller || !x.buffer) return;
  if (text.size() > Room(x)) MimeFlush(x);
  // A text longer than the whole buffer goes to the handler in pieces;
  // without one the caller cannot be given the message.
  while (text.size() > Room(x) && x.act_on_text && x.fill == 0 && Room(x) > 0) {
    const size_t piece = std::min<size_t>(Room(x), 0xFFFF);  // what one call of the handler carries
    AppendToBuffer(x, text.substr(0, piece));
    text.remove_prefix(piece);
    MimeFlush(x);
  }
  if (text.size() > Room(x)) {
    if (!x.status) x.status = kStatusBufferTooSmall;
    return;
  }
  AppendToBuffer(x, text);
}

std::FILE* MimePartFile(const mime_export& x) { return x.target == mime_target::file ? x.file : x.given_file; }

void WriteToPartFile(mime_export& x, std::string_view text) {
  std::FILE* file = MimePartFile(x);
  if (!file || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), file) != text.size() && !x.status) x.status = plat::ERR_IO;
}

bool IsFileHotspot(const cdrecord_info* r) {
  constexpr uint16_t kFileHotspotKinds[] = {4, 10};
  if (r->record_type != kSigHotspotBegin || !RecordWord(r, kHotspotDataLength)) return false;
  const uint16_t kind = RecordWord(r, kHotspotKind);
  return kind == kFileHotspotKinds[0] || kind == kFileHotspotKinds[1];
}
