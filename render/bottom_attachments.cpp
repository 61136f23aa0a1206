// The attachment markup kept for the end of the body: copied to the output,
// with each "<[name]>" marker replaced by the attachment's base64 when data
// images are on.
#include <cstring>
#include <new>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "render/bottom_attachments.h"
#include "render/output_buffers.h"
#include "render/stream_internal.h"
#include "session/session.h"

namespace {

constexpr char kBottomDataCache[] = "BottomData";  // a cache name of at most 15 characters
constexpr uint32_t kBottomDataPiece = 16384;

// Length of the marker "<[name]>" at text (name of 1 to 254 characters), or 0.
size_t MarkerLength(const char* text, std::string* name) {
  if (text[0] != '<' || text[1] != '[') return 0;
  const char* close = std::strstr(text + 2, "]>");
  if (!close) return 0;
  const size_t length = static_cast<size_t>(close - (text + 2));
  if (length < 1 || length > kBottomMarkerNameMax) return 0;
  name->assign(text + 2, length);
  return length + 4;
}

const char* DecryptionKey(const render_info* c) {
  const KavelRTItem* item = c->RenderedItem;
  return item && item->AttachmentKey[0] ? reinterpret_cast<const char*>(item->AttachmentKey)
                                        : nullptr;
}

void WriteAttachmentData(render_info* c, const std::string& name) {
  if (c->OutputFile) {
    // The data goes straight into the output file: the text before it goes
    // there first, even in a run that flushes only at its end.
    (void)RunFlushSteps(c, 0, 0);  // a failed flush stays the run's write status
    WriteAttachmentBase64(c->Session, RenderingNote(c), nullptr, name.c_str(), nullptr,
                          c->OutputFile, 1);
    return;
  }
  // Anywhere else the data takes the text's own road (the host's event, the
  // text kept for the caller, a part file, a package entry), so that it
  // stands where its marker stood and reaches whoever reads the text.
  RAZAviZiredod* s = c->Session;
  if (!s) return;
  s->CleanUpCachedStuff(kBottomDataCache);
  (void)StreamAttachmentBase64(s, RenderingNote(c), kBottomDataCache, name.c_str(), DecryptionKey(c),
                               1);  // an attachment the note lacks leaves the source empty
  std::string piece(kBottomDataPiece, '\0');
  for (uint32_t at = 0;;) {
    const uint32_t n = s->CopyFromCachedStuff(kBottomDataPiece, kBottomDataCache, piece.data(), at);
    if (n == 0) break;
    CatchUpMainCursor(c);
    WriteOutputBytes(c, kMainOutput, piece.data(), n);
    at += n;
  }
  s->CleanUpCachedStuff(kBottomDataCache);
}

}  // namespace

bool KeepForBottom(render_info* c, const std::string& markup) {
  try {
    if (!c->BottomAttachments) c->BottomAttachments = new std::string;
    c->BottomAttachments->append(markup);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

const std::string& BottomMarkup(const render_info* c) {
  static const std::string kNone;
  return c->BottomAttachments ? *c->BottomAttachments : kNone;
}

void FreeBottomMarkup(render_info* c) {
  delete c->BottomAttachments;
  c->BottomAttachments = nullptr;
}

void WriteBottomAttachments(render_info* c) {
  const std::string html = BottomMarkup(c);
  size_t copied_from = 0;
  for (size_t i = 0; i < html.size(); ++i) {
    std::string name;
    const size_t marker = c->DataImagesLimit ? MarkerLength(html.c_str() + i, &name) : 0;
    if (!marker) continue;
    CatchUpMainCursor(c);
    WriteOutputBytes(c, kMainOutput, html.data() + copied_from,
                     static_cast<uint32_t>(i - copied_from));
    WriteAttachmentData(c, name);
    i += marker - 1;
    copied_from = i + 1;
  }
  CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, html.data() + copied_from,
                   static_cast<uint32_t>(html.size() - copied_from));
  FreeBottomMarkup(c);
}
