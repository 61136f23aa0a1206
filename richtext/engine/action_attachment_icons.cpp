// RefreshAttachmentIcon and RenameAttachment: the icon pictures of the
// file attachments of a target drawn anew, with the name they show.
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/companion.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_properties.h"
#include "richtext/engine/action_structure.h"
#include "richtext/records/records.h"
#include "richtext/engine/attachment_icons.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

// Serves as both the size of the drawing buffer and the length offered to each drawing call, so
// the two must stay equal.
constexpr uint32_t kPictureBlock = 65406;
constexpr uint16_t kNativeCharset = 171;
constexpr uint16_t kShownNameBytes = 256;  // of a refreshed icon's name, its terminator included
constexpr const char* kCustomPrefix = "CUSTOM,";

// A file hotspot whose data length is zero has no names to read or replace, so it doesn't count
// here and its begin record passes through unchanged.
bool IsNamedFileHotspotBegin(const uint8_t* r, uint16_t s, uint32_t length) {
  return IsFileHotspotBegin(r, s, length) && RecordWord(r, length, kHotspotDataLength) != 0;
}

bool FileHotspotOpen(const rtaction_info* c) { return c->writer.file_hotspot_open || c->writer.file_hotspot_v4_open; }

// Says which records belong to the old picture. A caption record counts when refreshing but not
// when renaming, where it stays in place.
bool IsIconPictureRecord(uint16_t s, uint16_t code) {
  if (s == kSigCaption) return code == kActionRefreshAttachmentIcon;
  return s == kSigImageExtension || s == kSigImageSegment || s == kSigImageHeader ||
         (s >= kSigBitmapHeader && s <= kSigBitmapPatternTable);
}

// The hotspot's data: the stored name, then the name shown, each ending in
// a zero byte, within the data length.
struct HotspotNames {
  const char* stored;
  size_t stored_length;
  const char* shown;
  size_t shown_length;
};

// Splits the data without reading past the record: the stated length is first cut to the bytes
// that remain. With a size of 10 and stored name "a.txt", the stored length is 5, rest is 4 and
// the shown name starts at offset 6. The results point into the record and live no longer than it
// does.
HotspotNames ReadNames(const uint8_t* r, uint32_t length) {
  const uint32_t start = kHotspotDataLength + 2;
  uint32_t size = RecordWord(r, length, kHotspotDataLength);
  if (start > length) size = 0;
  else if (size > length - start) size = length - start;
  const char* data = reinterpret_cast<const char*>(r + start);
  HotspotNames names{data, strnlen(data, size), nullptr, 0};
  // When the stored name fills the data with no zero byte, rest is 0 and the shown name comes out
  // empty instead of being read beyond the end.
  const size_t rest = names.stored_length < size ? size - names.stored_length - 1 : 0;
  names.shown = data + names.stored_length + (rest ? 1 : 0);
  names.shown_length = strnlen(names.shown, rest);
  return names;
}

// The begin record rebuilt with the whole new name shown; the stored name
// stays. The icon's caption is the name's first 130 characters.
[[nodiscard]] plat::STATUS RenameHotspot(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  const HotspotNames names = ReadNames(r, length);
  const size_t shown = std::strlen(c->text2);
  // The 14 is 12 fixed bytes plus two terminators. The largest total let through is 65534, so the
  // total, even after padding to an even length, fits a 16-bit field; the sum is taken in 64 bits
  // so that it cannot wrap first.
  if (14 + uint64_t(names.stored_length) + shown > 0xFFFF - 1) return kStatusBadInput;
  const uint32_t total = uint32_t(14 + names.stored_length + shown);
  // Neither the two terminators nor the pad byte is written below, so the block has to arrive
  // zeroed.
  auto* record = static_cast<uint8_t*>(TARNO_ALLOC(c->session, total + 2, 1));
  if (!record) return kStatusOutOfMemory;
  // This brings along the old record and data lengths, so both fields are set again afterwards.
  // For a stored name of 5 bytes and a shown one of 10, they become 29 and 17.
  std::memcpy(record, r, 12);
  std::memcpy(record + 12, names.stored, names.stored_length);
  std::memcpy(record + 13 + names.stored_length, c->text2, shown);
  WriteWord(record + kRecordLengthField, uint16_t(total));
  WriteWord(record + kHotspotDataLength, uint16_t(2 + names.stored_length + shown));
  const std::string caption = RenamedAttachmentCaption(c->session, std::string_view(c->text2, shown));
  // DrawIcon takes its name from this field when the hotspot's graphic record arrives later.
  std::memcpy(c->attachment_name, caption.c_str(), caption.size() + 1);
  out->data = record;
  out->replacement = record;
  // The length field in the record keeps the unpadded total, while the emitted length is rounded
  // up to even: 29 goes out as 30. The block isn't freed here; it is handed on through out.
  out->length = total + (total & 1);
  MarkItemModified(c);
  return 0;
}

void TakeShownName(const uint8_t* r, uint32_t length, rtaction_info* c) {
  const HotspotNames names = ReadNames(r, length);
  const uint16_t n = TranslateFromLMBCS(c->session, names.shown, uint16_t(names.shown_length), c->attachment_name,
                                        kShownNameBytes, kNativeCharset);
  // If the translation fills the whole field, the last byte is given up for the terminator.
  c->attachment_name[n < kShownNameBytes ? n : kShownNameBytes - 1] = '\0';
}

// The picture of the image resource as "CUSTOM," and its base64, or null.
struct IconPicture {
  char* text = nullptr;
  // Tells which allocator owns the text: nonzero means it is released with free, zero with
  // TARNO_FREE.
  int heap = 0;
};

IconPicture LoadIconPicture(rtaction_info* c, const std::string& resource) {
  IconPicture picture;
  if (resource.empty() || !c->database_handle) return picture;
  uint32_t length = 0;
  picture.text = WriteImageResourceData(c->session, c->database_handle, resource.c_str(), nullptr, &length,
                                        &picture.heap, kCustomPrefix, 0, 0, nullptr);
  // Text that comes with a zero length is released and turned into null, so that callers need to
  // test just the pointer.
  if (picture.text && !length) {
    if (picture.heap) std::free(picture.text);
    else TARNO_FREE(c->session, picture.text);
    picture.text = nullptr;
  }
  return picture;
}

void FreeIconPicture(rtaction_info* c, IconPicture* picture) {
  if (!picture->text) return;
  if (picture->heap) std::free(picture->text);
  else TARNO_FREE(c->session, picture->text);
  picture->text = nullptr;
}

// The drawing so far as "CUSTOM," and base64, the icon of the next
// drawing; 1033 when it would not fit the session's return area.
[[nodiscard]] plat::STATUS PassPictureOn(rtaction_info* c, const uint8_t* block, uint32_t length, std::string* custom) {
  const size_t prefix = std::strlen(kCustomPrefix);
  const size_t encoded = GetBase64EncodedLength76(length, 0, 0);
  if (prefix + encoded + 1 > kReturnAreaSize) return kStatusBufferTooSmall;
  custom->assign(kCustomPrefix, prefix);
  // The encoder writes straight into the string, so room for the text and one more byte is made
  // first, then cut back to the length it reports.
  custom->resize(prefix + encoded + 1);
  const uint32_t n = EncodeBase64(c->session, custom->data() + prefix, block, length, nullptr, 0, 0);
  custom->resize(prefix + n);
  return 0;
}

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Draws the planned steps in one buffer, each able to build on the one before, and appends the
// result to the writer as a new graphic. The name must already be in attachment_name, put there by
// the hotspot's begin record.
[[nodiscard]] plat::STATUS DrawIcon(rtaction_info* c) {
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(c->session, kPictureBlock, 1));
  if (!block) return kStatusOutOfMemory;
  const char* options = c->session->Globals->GlobalProperties;
  const IconPlan plan = PlanAttachmentIcon(c->action_code, options, c->attachment_name, c->number1);
  IconPicture picture = LoadIconPicture(c, plan.resource);
  uint32_t length = kPictureBlock;
  uint16_t width = 0;
  uint16_t height = 0;
  plat::STATUS status = 0;
  std::string custom;  // the picture drawn so far, for the next drawing
  for (int i = 0; i < plan.count && !status; ++i) {
    const IconDrawing& d = plan.drawings[i];
    if (d.previous_picture) {
      // The buffer is both the source and the target of the next drawing, so its picture is
      // encoded into custom before it is cleared. The length is reset too, because the last call
      // left the picture's size in it.
      status = PassPictureOn(c, block, length, &custom);
      if (status) break;
      std::memset(block, 0, kPictureBlock);
      length = kPictureBlock;
    }
    // A step that doesn't build on the previous one starts from the loaded resource, or from null
    // when there is none.
    const char* icon = d.previous_picture ? custom.c_str() : picture.text;
    status = plat::AnnotateGifToBuffer(icon, OrNull(d.caption), block, &length, d.kind, d.point_size,
                                       OrNull(d.extension), OrNull(d.colour), OrNull(d.font), &width, &height);
  }
  // Steps may use the resource's text until the loop ends, and a failed step also leaves through
  // here.
  FreeIconPicture(c, &picture);
  // A picture that cannot be written fails the action, so the old icon is not lost.
  if (!status)
    status = AppendGraphicFromMemory(block, length, 1, &c->writer, width, height, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, 0);
  TARNO_FREE(c->session, block);
  MarkItemModified(c);
  return status;
}

}  // namespace

// Relies on records arriving in order: the begin record settles the name, the graphic record
// triggers the drawing, the old picture's records are dropped and the end record clears the name.
// Setting the output length to zero is what drops a record.
[[nodiscard]] plat::STATUS PerformAttachmentIcons(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c,
                                    ReemitRecord* out) {
  if (IsNamedFileHotspotBegin(r, s, length)) {
    if (c->action_code == kActionRefreshAttachmentIcon) {
      TakeShownName(r, length, c);
      return 0;
    }
    return c->text2 ? RenameHotspot(r, length, c, out) : 0;
  }
  if (!FileHotspotOpen(c)) return 0;
  if (s == kSigHotspotEnd || s == kSigHotspotEndV4) {
    // Keeps this name from being drawn on the icon of a later hotspot.
    c->attachment_name[0] = '\0';
    return 0;
  }
  if (s == kSigGraphic) {
    // The old graphic record gives way to the one DrawIcon appends.
    out->length = 0;
    return DrawIcon(c);
  }
  // These hold the old picture's data, which would otherwise follow the newly drawn one.
  if (IsIconPictureRecord(s, c->action_code)) out->length = 0;
  return 0;
}
