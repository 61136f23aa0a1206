// The item copy prepared for web publishing: every picture stands on a
// paragraph of its own. With a list of pictures the listed ones come first,
// only the item's pictures are kept, and the list receives the address at
// which a web server serves each copied image as a field element.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "copy/item_copy.h"
#include "platform/database.h"
#include "platform/image_header.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint32_t kImageKind = 6;
constexpr uint16_t kJpegImage = 2;
constexpr uint32_t kItemTypeWord = 2;

struct WebCopy {
  std::vector<std::string>* pictures = nullptr;  // list mode when given
  bool in_picture = false;
  std::string base;                              // the item's address
  const cdrecord_info* counted = nullptr;        // last output node counted into `offset`
  uint32_t offset = kItemTypeWord;               // stored bytes before the next record
};

bool EndsPicture(uint16_t signature) {
  switch (signature) {
    case kSigText:
    case kSigTextRtl:
    case kSigParagraph:
    case kSigBegin:
    case kSigEnd:
    case kSigAltText:
    case kSigHtmlAttributes:
    case kSigBorder: return true;
    default: return false;
  }
}

[[nodiscard]] plat::STATUS WriteEmptyText(ItemCopy& x) {
  return AppendCDText("", 0, x.target->Backend->TextTemplate, &x.writer);
}

// A paragraph of its own under definition 1.
[[nodiscard]] plat::STATUS WritePictureParagraph(ItemCopy& x) {
  const uint8_t paragraph[2] = {uint8_t(kSigParagraph), 2};
  if (plat::STATUS status = AppendCDRecord(paragraph, kSigParagraph, sizeof paragraph, &x.writer)) return status;
  const uint8_t reference[kPabRefLength] = {uint8_t(kSigPabReference), kPabRefLength, 1, 0};
  return AppendCDRecord(reference, kSigPabReference, sizeof reference, &x.writer);
}

// Where the next record stands in the stored item: the stored (canonical)
// lengths of the records written so far, after the item's type word.
uint32_t NextRecordOffset(WebCopy& web, ItemCopy& x) {
  const rtbody_info* list = x.target->Backend->OutputRecords;
  const cdrecord_info* node = web.counted ? web.counted->next : list ? list->first_record : nullptr;
  for (; node; node = node->next) {
    uint32_t stored = node->record_length;
    if (!ConversionCopies(node->record_type))
      ItemCalls().ConvertToCanonicalData(x.target, reinterpret_cast<char*>(node->data), node->record_type, &stored);
    web.offset += stored + (stored & 1);
    web.counted = node;
  }
  return web.offset;
}

void AddPictureAddress(WebCopy& web, ItemCopy& x, const uint8_t* header, uint32_t length) {
  const bool jpeg = length >= kImageKind + 2 && ReadWord(header + kImageKind) == kJpegImage;
  char address[2048];
  std::snprintf(address, sizeof address, "%s%d.%x?OpenElement&amp;FieldElemFormat=%s", web.base.c_str(), 0,
                NextRecordOffset(web, x), jpeg ? "jpeg" : "gif");
  web.pictures->push_back(address);
}

[[nodiscard]] plat::STATUS BeforeWebRecord(ItemCopy& x, const uint8_t* record, uint16_t signature, uint32_t length, bool* drop) {
  WebCopy& web = *static_cast<WebCopy*>(x.hook_state);
  if (web.in_picture && EndsPicture(signature)) {
    web.in_picture = false;
    if (plat::STATUS status = WriteEmptyText(x)) return status;
  }
  if (signature == kSigGraphic) {
    if (plat::STATUS status = WritePictureParagraph(x)) return status;
    web.in_picture = true;
  }
  if (!web.pictures) return 0;
  *drop = !web.in_picture;
  if (web.in_picture && signature == kSigImageHeader) AddPictureAddress(web, x, record, length);
  return 0;
}

// A picture that ends the item still gets its empty text.
[[nodiscard]] plat::STATUS AfterWebRecords(ItemCopy& x) {
  WebCopy& web = *static_cast<WebCopy*>(x.hook_state);
  if (!web.in_picture) return 0;
  web.in_picture = false;
  return WriteEmptyText(x);
}

// "/" and the database's path below the data folder, then the note's UNID
// and the item name: "/<path>/0/<UNID>/<item>/"; the status of a database
// whose path cannot be read.
[[nodiscard]] plat::STATUS ItemAddress(KavelRTItem* target, std::string* out) {
  char path[1024] = {};
  if (plat::STATUS status = plat::DbGetPath(target->DatabaseHandle, path, sizeof path)) return status;
  for (char* p = path; *p; ++p)
    if (*p == '\\') *p = '/';
  char unid[kUNIDTextSize];
  char address[2048];
  std::snprintf(address, sizeof address, "/%s/0/%s/%s/", path, FormatNoteUNID(target->Handle, unid),
                target->FieldName);
  *out = address;
  return 0;
}

// The listed pictures (base64) come first, each on its own paragraph.
[[nodiscard]] plat::STATUS WriteListedPictures(ItemCopy& x) {
  WebCopy& web = *static_cast<WebCopy*>(x.hook_state);
  const uint8_t reference[kPabRefLength] = {uint8_t(kSigPabReference), kPabRefLength, 1, 0};
  if (plat::STATUS status = AppendCDRecord(reference, kSigPabReference, sizeof reference, &x.writer)) return status;
  for (const std::string& text : *web.pictures) {
    std::vector<unsigned char> bytes(text.size() * 3 / 4 + 3);
    const uint32_t size = DecodeBase64(text.data(), bytes.data(), uint32_t(text.size()));
    plat::picture::ImageKind kind{};
    uint32_t width = 0, height = 0;
    plat::picture::ReadImageHeader(bytes.data(), size, &kind, &width, &height);
    const int32_t graphic_kind = kind == plat::picture::ImageKind::Gif    ? 1
                                 : kind == plat::picture::ImageKind::Jpeg ? 2
                                 : kind == plat::picture::ImageKind::Png  ? 3
                                                                          : 0;
    if (!graphic_kind) return kStatusBadInput;
    if (plat::STATUS status = AppendGraphicFromMemory(bytes.data(), size, graphic_kind, &x.writer,
                                                      uint16_t(width), uint16_t(height), nullptr, nullptr,
                                                      nullptr, nullptr, nullptr, 0))
      return status;
    if (plat::STATUS status = WriteEmptyText(x)) return status;
  }
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS CopyRichTextItemForWeb(KavelRTItem* source, KavelRTItem* target, int same_note,
                                    std::vector<std::string>* pictures) {
  if (!source || !target || !target->FieldName) return kStatusBadInput;
  auto web = std::make_unique<WebCopy>();
  web->pictures = pictures;
  if (pictures)
    if (plat::STATUS status = ItemAddress(target, &web->base)) return status;
  auto copy = std::make_unique<ItemCopy>();
  copy->session = target->Session;
  copy->source = source;
  copy->target = target;
  copy->same_note = same_note != 0;
  copy->remove_old_objects = false;
  copy->before_record = BeforeWebRecord;
  copy->after_records = AfterWebRecords;
  copy->hook_state = web.get();
  const size_t listed = pictures ? pictures->size() : 0;
  auto prepare = [](ItemCopy& x) -> plat::STATUS {
    WebCopy& state = *static_cast<WebCopy*>(x.hook_state);
    state.in_picture = false;
    state.counted = nullptr;
    state.offset = kItemTypeWord;
    return state.pictures ? WriteListedPictures(x) : 0;
  };
  const plat::STATUS status = RunItemCopy(*copy, prepare);
  // The addresses follow the listed pictures; a failed copy adds none.
  if (pictures && status) pictures->resize(listed);
  return status;
}
