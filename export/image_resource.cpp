// The base64 of an image resource's graphic.
#include <cstdlib>
#include <cstring>
#include <new>

#include "KavelRTItem.h"
#include "copy/copy.h"
#include "export/export.h"
#include "platform/design.h"
#include "platform/note.h"
#include "render/render.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kSpareBytes = 512;
constexpr uint32_t kHeapThreshold = 64893;

}  // namespace

ImageResource::ImageResource(RAZAviZiredod* session, plat::DBHANDLE db, const char* name)
    : session_(session) {
  if (!name || !*name) return;
  plat::NOTEID id = 0;
  if (plat::DesignLookup(db, plat::NOTE_CLASS_FORM, "+i", name, uint16_t(std::strlen(name)), &id))
    return;
  Load(db, id);
}

ImageResource::ImageResource(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEID id)
    : session_(session) {
  Load(db, id);
}

void ImageResource::Load(plat::DBHANDLE db, plat::NOTEID id) {
  if (plat::NoteOpen(db, id, 0, &note_)) return;
  item_ = new (std::nothrow) KavelRTItem(session_);
  if (item_) list_ = LoadRichTextRecords(item_, nullptr, 0, note_, "$ImageData");
}

ImageResource::~ImageResource() {
  if (list_) {
    FreeRecordList(session_, list_);
    TARNO_FREE(session_, list_);
  }
  delete item_;
  if (note_) plat::NoteClose(note_);
}

cdrecord_info* ImageResource::ImageHeader() const {
  for (cdrecord_info* n = list_ ? list_->first_record : nullptr; n; n = n->next) {
    if (n->record_type == kSigImageHeader) return n;
  }
  return nullptr;
}

uint32_t GetImageResourceEncodedLength(RAZAviZiredod* session, plat::DBHANDLE db,
                                       const char* name, uint16_t line_mode, int line_breaks) {
  ImageResource resource(session, db, name);
  cdrecord_info* header = resource.ImageHeader();
  return header ? GetImageRecordEncodedLength(header, line_mode, line_breaks) : 0;
}

char* WriteImageResourceData(RAZAviZiredod* session, plat::DBHANDLE db, const char* name,
                             std::FILE* file, uint32_t* length_out, int* heap_flag,
                             const char* prefix, uint16_t line_mode, int line_breaks,
                             render_info* context) {
  if (length_out) *length_out = 0;
  if (heap_flag) *heap_flag = 0;
  ImageResource resource(session, db, name);
  cdrecord_info* header = resource.ImageHeader();
  if (!header) return nullptr;
  const uint32_t prefix_length = prefix ? uint32_t(std::strlen(prefix)) : 0;
  const base64_hand_over hand_over = RenderingHandOver(context);
  if (file) {
    if (prefix_length) std::fputs(prefix, file);
    const uint32_t written =
        EncodeImageBase64(session, nullptr, header, file, line_mode, line_breaks, &hand_over);
    if (length_out) *length_out = written;
    return nullptr;
  }
  const uint32_t encoded = GetImageRecordEncodedLength(header, line_mode, line_breaks);
  if (encoded == 0) return nullptr;
  const uint32_t total = encoded + kSpareBytes + prefix_length;
  const bool on_heap = heap_flag && total > kHeapThreshold;
  char* text = on_heap ? static_cast<char*>(std::calloc(1, total))
                       : static_cast<char*>(TARNO_ALLOC(session, total, 1));
  if (!text) return nullptr;
  if (heap_flag) *heap_flag = on_heap ? 1 : 0;
  if (prefix_length) std::memcpy(text, prefix, prefix_length);
  const uint32_t written = EncodeImageBase64(session, text + prefix_length, header, nullptr,
                                             line_mode, line_breaks, &hand_over);
  if (length_out) *length_out = written;
  return text;
}
