// Graphic values of a chunk's targets: sizes, units and ratio, whether the
// size is in pixels, format, position, content ID, storage, digest, data
// length, extension and alternate text; and image data copied into a
// package.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "copy/copy.h"
#include "platform/note.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_digests.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "format/record_layout.h"
#include "richtext/engine/resource_parts.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"
#include "zip/zip.h"

namespace vr = valuerec;

namespace {

// Each handler is given one record at a time, with its signature and length, and reads, changes or
// exports one value of a graphic. The readers answer into c->answer and set c->done, so that later
// records return at once; the setters rebuild the record or set out->length to 0 to drop it, then
// mark the value modified. Where one record is not enough, helpers look ahead from c->node along
// the linked records. Moving image data spans several calls: SetGraphicStorage leaves drop marks
// in the context that its later calls obey, and SettleGraphicStorage must run once the edit's
// outcome is known.
constexpr uint32_t kTwipsPerPixel = 15;
// At 15 twips to a pixel, an inch of 1440 twips is 96 pixels.
constexpr double kTwipsPerInch = 1440.0;
constexpr uint32_t kLongestAltText = 255;

// A code that is not one of these three is taken as a width by the callers, so only size codes may
// reach them.
bool IsHeight(uint16_t code) {
  return code == kActionGraphicHeightRead || code == kActionGraphicHeightPixels || code == kActionGraphicHeightSet;
}
bool InPixels(uint16_t code) { return code == kActionGraphicHeightPixels || code == kActionGraphicWidthPixels; }

// A following node of length 0 ends a walk just as a null one does. Null is accepted, so calls can
// be chained without a check between them.
const cdrecord_info* NextNode(const cdrecord_info* node) {
  return node && node->next && node->next->record_length ? node->next : nullptr;
}

// The node must not be null here, unlike in NextNode; its length goes along so that the read knows
// where the record ends.
uint16_t NodeWord(const cdrecord_info* node, uint32_t offset) {
  return RecordWord(node->data, node->record_length, offset);
}
uint32_t NodeDword(const cdrecord_info* node, uint32_t offset) {
  return RecordDword(node->data, node->record_length, offset);
}

bool IsImageResource(const cdrecord_info* node) {
  return node && vr::IsImageResourceReference(node->data, node->record_type, node->record_length);
}

// The image-resource reference after a node: the first text record, hotspot
// end or resource record after it (with `at_storage_link`, also a storage
// link) when that is such a reference.
const cdrecord_info* ImageResourceAfter(const cdrecord_info* from, bool at_storage_link) {
  for (const cdrecord_info* n = NextNode(from); n; n = NextNode(n)) {
    const uint16_t s = n->record_type;
    if (IsTextSignature(s) || s == kSigHotspotEnd || (at_storage_link && s == kSigStorageLink)) return nullptr;
    // The first resource record decides: when it is no image reference the answer is null, and the
    // search does not go on to a later one.
    if (vr::IsResource(s)) return IsImageResource(n) ? n : nullptr;
  }
  return nullptr;
}

// The same for an image header, which refers to an image resource only
// without segments of its own.
const cdrecord_info* ImageResourceAfterHeader(const cdrecord_info* header, bool at_storage_link) {
  // A segment count other than 0 means that the header's own data follows, so a resource record
  // further on belongs to something else.
  if (!header || NodeDword(header, image_header::kSegmentCount) != 0) return nullptr;
  return ImageResourceAfter(header, at_storage_link);
}

// The image-resource reference of a graphic: its image header, right after
// it or one further, has no segments, and the first resource record after
// that, before any text record, names an image resource.
const cdrecord_info* ImageResourceOfGraphic(const cdrecord_info* graphic) {
  const cdrecord_info* header = NextNode(graphic);
  // Just one record may stand between the graphic and its image header; with two or more the
  // graphic counts as having no resource.
  if (header && header->record_type != kSigImageHeader) header = NextNode(header);
  if (!header || header->record_type != kSigImageHeader || NodeDword(header, image_header::kSegmentCount) != 0)
    return nullptr;
  // Unlike ImageResourceAfter, this walk passes over hotspot ends and storage links; a text record
  // or the first resource record ends it.
  for (const cdrecord_info* n = NextNode(header); n; n = NextNode(n)) {
    if (IsTextSignature(n->record_type)) return nullptr;
    if (vr::IsResource(n->record_type)) return IsImageResource(n) ? n : nullptr;
  }
  return nullptr;
}

// When this is set, the resource's main part is a formula and not a name, so the readers of
// position and content ID do not answer with it.
bool ResourceIsFormula(const cdrecord_info* resource) {
  return NodeDword(resource, resource_ref::kFlags) & resource_ref::kNameIsFormula;
}

vr::Bytes ResourceName(const cdrecord_info* resource) {
  return vr::ReadResource(resource->data, resource->record_length).main;
}

// An image header's kind: JPEG, PNG (a type other than GIF followed by a
// PNG header) or GIF.
enum class ImageKind { kGif, kJpeg, kPng };
ImageKind KindOfHeader(const cdrecord_info* header) {
  const uint16_t type = NodeWord(header, image_header::kType);
  // Data that shows another kind than the header stores is of that kind.
  const uint16_t shown = ImageTypeOfData(header);
  // Whatever the data shows that is neither JPEG nor PNG counts as GIF here. A header stored as
  // GIF whose data shows JPEG therefore gives kJpeg.
  if (shown != type) return shown == image_header::kJpeg ? ImageKind::kJpeg
                            : shown == image_header::kPng ? ImageKind::kPng
                                                          : ImageKind::kGif;
  if (type == image_header::kJpeg) return ImageKind::kJpeg;
  const cdrecord_info* next = NextNode(header);
  // The PNG header must be the very next record. A header of an unlisted type without one falls
  // through to GIF.
  if (type != image_header::kGif && next && next->record_type == kSigImageExtension) return ImageKind::kPng;
  return ImageKind::kGif;
}

// The position of a node: "%d.%x" of its segment index and offset.
bool PositionOf(const cdrecord_info* node, uint16_t* segment, uint32_t* offset) {
  const auto* side = static_cast<const offset_side_block*>(node ? SideBlockOf(node) : nullptr);
  // On failure the outputs are left untouched, so callers set them to 0 beforehand.
  if (!side) return false;
  *segment = side->segment_index;
  *offset = side->offset;
  return true;
}

// The bitmap header of a graphic (from the second record after it, before
// any text record) when it has a position, else the graphic itself.
const cdrecord_info* PositionedNode(const cdrecord_info* graphic) {
  const cdrecord_info* first = NextNode(graphic);
  for (const cdrecord_info* n = NextNode(first); n; n = NextNode(n)) {
    if (IsTextSignature(n->record_type)) break;
    // The first bitmap header settles the matter: if it has no side block, the graphic is returned
    // and no later bitmap header is tried.
    if (n->record_type == kSigBitmapHeader) return SideBlockOf(n) ? n : graphic;
  }
  return graphic;
}

std::string ResourceNameText(const cdrecord_info* resource) {
  const vr::Bytes name = ResourceName(resource);
  return ShortText(name.data, name.length);
}

// The records of an image that `storage` walks past: the image data run.
bool IsImageRunRecord(uint16_t s) {
  return s == kSigImageHeader || s == kSigImageSegment || s == kSigImageExtension || s == kSigBitmapHeader ||
         s == kSigBitmapSegment || s == kSigBitmapColourTable || s == kSigBitmapPatternTable ||
         s == kSigImageTransparency;
}

// The first record after a graphic that tells where its image lies.
const cdrecord_info* StorageRecordAfter(const cdrecord_info* graphic, bool png_header_counts) {
  // The flag changes two stops at once. When set, a PNG header ends the walk and a following
  // graphic does not; when clear, a following graphic ends it, so that one picture is not answered
  // with the storage of the next, and a PNG header is passed over.
  for (const cdrecord_info* n = NextNode(graphic); n; n = NextNode(n)) {
    const uint16_t s = n->record_type;
    if (s == kSigStorageLink || s == kSigImageSegment || s == kSigBitmapSegment || IsTextSignature(s) ||
        s == kSigHotspotEnd || vr::IsResource(s) || (png_header_counts && s == kSigImageExtension) ||
        (!png_header_counts && s == kSigGraphic))
      return n;
  }
  return nullptr;
}

std::string_view StorageAnswer(const cdrecord_info* n) {
  // These records mark the end of the graphic's surroundings, so reaching one, or the end of the
  // list, means that no image data was found.
  if (!n || IsTextSignature(n->record_type) || n->record_type == kSigHotspotEnd || n->record_type == kSigGraphic)
    return "Undetermined";
  if (IsImageResource(n)) return ResourceIsFormula(n) ? "Image Resource (formula)" : "Image Resource";
  if (n->record_type == kSigImageSegment || n->record_type == kSigBitmapSegment) return "Inline";
  if (n->record_type == kSigStorageLink) {
    switch (NodeWord(n, storage_link::kKind)) {
      case storage_link::kAttachment: return "Storage Link Attachment";
      case storage_link::kURL: return "Storage Link URL";
      default: return "Storage Link";
    }
  }
  // A resource record that is not an image reference ends up here.
  return "Unknown";
}

// Calls `each` with the image segments (at most n) that follow a node, up
// to the first text record, hotspot end or resource record; the count.
template <typename Each>
uint32_t ForEachSegment(const cdrecord_info* from, uint32_t n, Each each) {
  uint32_t found = 0;
  for (const cdrecord_info* node = NextNode(from); node && found < n; node = NextNode(node)) {
    const uint16_t s = node->record_type;
    if (IsTextSignature(s) || s == kSigHotspotEnd || vr::IsResource(s)) break;
    // The callback gets an index from 0, and the count goes up before its result is tested, so a
    // segment at which the callback stops is still counted.
    if (s == kSigImageSegment && !each(node, found++)) break;
  }
  return found;
}

// The segments of one image written as one entry of the package: 257 when
// the package refuses a piece.
[[nodiscard]] plat::STATUS AddSegmentsToZip(rtaction_info* c, const cdrecord_info* from, uint32_t n) {
  // An image header with segments of its own is its own picture: a resource
  // further on (a later table cell's background) is not this picture's.
  const bool resource = from->record_type == kSigImageHeader ? ImageResourceAfterHeader(from, false) != nullptr
                                                            : ImageResourceAfter(from, false) != nullptr;
  // An image held in a resource has no segments to write, so the action succeeds without adding an
  // entry.
  if (resource) return 0;
  // For this action text2 carries a pointer to the package and not text, while text1 is the name
  // of the entry.
  auto* package = reinterpret_cast<zipstorage*>(c->text2);
  const char* entry = c->text1;
  if (!package || !entry) return 0;
  // The first pass only counts, because the second must tell the package which piece is the last.
  // If the header states 5 segments and 3 are found, the last-piece flag goes with index 2;
  // relying on the stated 5 would never set it.
  const uint32_t found = ForEachSegment(from, n, [](const cdrecord_info*, uint32_t) { return true; });
  plat::STATUS status = 0;
  ForEachSegment(from, found, [&](const cdrecord_info* segment, uint32_t i) {
    const uint32_t stated = NodeWord(segment, image_segment::kDataSize);
    const uint32_t room = segment->record_length > image_segment::kHead ? segment->record_length - image_segment::kHead : 0;
    // The smaller of the stated size and the bytes really behind the head is used, so a segment
    // that states 120 bytes but holds 100 adds 100. A record no longer than its head adds 0.
    const uint32_t size = stated < room ? stated : room;
    if (package->AddDataToZip(entry, segment->data + image_segment::kHead, size, i == 0, i + 1 == found, 0))
      status = kStatusBadInput;
    // Returning false after a refusal ends the walk, so no further pieces are offered to the
    // package.
    return status == 0;
  });
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS ReadGraphicSize(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  // Records arrive in order, so the first one that gives a size wins: a size set on the graphic
  // comes before the image's own size in the headers after it.
  if (c->done) return 0;
  const uint16_t code = c->action_code;
  AnswerText* slot = &c->answer->third;
  if (s == kSigGraphic) {
    // A graphic that was not resized, or whose wanted side is 0, leaves done unset, so that a
    // later header or segment can answer with the image's own size.
    if (!RecordWord(record, length, graphic::kResized)) return 0;
    const uint32_t value = RecordWord(record, length, IsHeight(code) ? graphic::kDestHeight : graphic::kDestWidth);
    if (!value) return 0;
    // A size stored in pixels is answered as it is, whichever code asks. Otherwise it is in twips:
    // 2160 gives 144 for a pixel code and "1.500" in inches for the others. The pixel division
    // drops the remainder, so 100 twips give 6.
    if (RecordByte(record, length, graphic::kFlags) & graphic::kInPixels)
      AnswerFormatted(slot, "%ld", long(value));
    else if (InPixels(code))
      AnswerFormatted(slot, "%ld", long(value / kTwipsPerPixel));
    else
      AnswerFormatted(slot, "%5.3f", value / kTwipsPerInch);
    c->done = 1;
    return 0;
  }
  uint32_t value = 0;
  if (s == kSigBitmapHeader) {
    value = RecordWord(record, length, IsHeight(code) ? bitmap_header::kHeight : bitmap_header::kWidth);
  } else if (s == kSigImageHeader) {
    value = RecordWord(record, length, IsHeight(code) ? image_header::kHeight : image_header::kWidth);
  } else if (s == kSigImageSegment) {
    // The segment is the last resort, so it settles the answer even when the size is 0, whereas a
    // header with 0 leaves the question open.
    uint16_t width = 0, height = 0;
    (void)GetGraphicSize(c->node, &width, &height);  // an image whose size cannot be read answers 0
    value = IsHeight(code) ? height : width;
    AnswerFormatted(slot, "%ld", long(value));
    c->done = 1;
    return 0;
  } else {
    return 0;
  }
  if (!value) return 0;
  AnswerFormatted(slot, "%ld", long(value));
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS SetGraphicSize(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  // The flags byte is overwritten in place below, so a graphic record too short to hold it is left
  // as it stands.
  if (s != kSigGraphic || length < graphic::kFlags + 1) return 0;
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  if (plat::STATUS status = RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)) return status;
  out->length = length;
  // Negative numbers become 0, and 0 takes the set size away: the resized word and the pixel flag
  // are cleared with it, so ReadGraphicSize goes back to the image's own size.
  const uint32_t value = c->number2 > 0 ? uint32_t(c->number2) : 0;
  // The unit comes from the chunk's context; without one the flag stays clear and readers take the
  // number as twips.
  const bool pixels = c->chunk->Context && c->chunk->Context->ImageInPixels;
  WriteWord(rebuilt + (IsHeight(c->action_code) ? graphic::kDestHeight : graphic::kDestWidth), uint16_t(value));
  rebuilt[graphic::kFlags] = value && pixels ? graphic::kInPixels : 0;
  rebuilt[graphic::kVersion] = graphic::kVersion2;
  WriteWord(rebuilt + graphic::kResized, value ? 1 : 0);
  MarkValueModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS ReadImageInPixels(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigGraphic) return 0;
  const bool pixels = RecordByte(record, length, graphic::kFlags) & graphic::kInPixels;
  c->answer->first.Put(pixels ? "TRUE" : "FALSE");
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS SetImageInPixels(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                              ReemitRecord* out) {
  if (s != kSigGraphic || length < graphic::kFlags + 1) return 0;
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  if (plat::STATUS status = RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)) return status;
  out->length = length;
  // Only the unit flag changes and the stored sizes are not converted: a width of 1440 that read
  // as 1.000 inch reads as 1440 pixels afterwards.
  if (c->number2)
    rebuilt[graphic::kFlags] |= graphic::kInPixels;
  else
    rebuilt[graphic::kFlags] &= uint8_t(~graphic::kInPixels);
  MarkValueModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS ReadGraphicFormat(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  AnswerText* slot = &c->answer->first;
  if (s == kSigBitmapHeader) {
    slot->Put("Notes Bitmap");
  } else if (s == kSigStorageLink && RecordWord(record, length, storage_link::kKind) == storage_link::kURL) {
    slot->Put("URL reference");
  } else if (s == kSigImageHeader) {
    // The names stand in the order of ImageKind, whose value is the index; a new kind needs its
    // name at the same place here and in kExtensions.
    static const char* const kNames[] = {"GIF", "JPEG", "PNG"};
    const char* name = kNames[int(KindOfHeader(c->node))];
    if (const cdrecord_info* resource = ImageResourceAfterHeader(c->node, true))
      AnswerFormatted(slot, "%s Image Resource%s", name, ResourceIsFormula(resource) ? " (formula)" : "");
    else
      slot->Put(name);
  } else {
    // This answer is provisional: done stays unset, so a later bitmap header, URL link or image
    // header replaces it, and it stands only when none comes.
    slot->Put("Undetermined");
    return 0;
  }
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS ReadGraphicOffset(const uint8_t*, uint16_t s, uint32_t, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigGraphic || !c->node || !SideBlockOf(c->node)) return 0;
  c->done = 1;
  const cdrecord_info* resource = ImageResourceOfGraphic(c->node);
  // A resource with a plain name is answered by that name; one named by a formula falls through to
  // the position.
  if (resource && !ResourceIsFormula(resource)) {
    c->answer->first.Put(ResourceNameText(resource));
    return 0;
  }
  uint16_t segment = 0;
  uint32_t offset = 0;
  // The result can be ignored: the graphic was checked for a side block above, and PositionedNode
  // returns another node only when that has one.
  PositionOf(PositionedNode(c->node), &segment, &offset);
  // The segment is decimal and the offset hexadecimal without padding: segment 2 and offset 420
  // give "2.1a4".
  AnswerFormatted(&c->answer->first, "%d.%x", int(segment), unsigned(offset));
  return 0;
}

[[nodiscard]] plat::STATUS ReadGraphicRatio(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  uint32_t width = 0, height = 0;
  if (s == kSigBitmapHeader) {
    width = RecordWord(record, length, bitmap_header::kWidth);
    height = RecordWord(record, length, bitmap_header::kHeight);
  } else if (s == kSigImageHeader) {
    width = RecordWord(record, length, image_header::kWidth);
    height = RecordWord(record, length, image_header::kHeight);
  } else if (s == kSigImageSegment) {
    uint16_t w = 0, h = 0;
    (void)GetGraphicSize(c->node, &w, &h);  // an image whose size cannot be read is 0 by 0
    width = w;
    height = h;
  }
  // A side of 0 would make the ratio meaningless or divide by zero. Records of other types also
  // leave here, with both sides still 0, and the next record gets its turn.
  if (!width || !height) return 0;
  // Width over height, so 640 by 480 gives "1.3333".
  AnswerFormatted(&c->answer->third, "%5.4f", double(width) / height);
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS ReadGraphicUnit(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  const bool word = c->action_code == kActionGraphicUnit;
  // Sizes from bitmap headers, image headers and segments are in pixels; only a resized graphic
  // can turn the answer to inches.
  bool pixels = true;
  if (s == kSigGraphic) {
    if (!RecordWord(record, length, graphic::kResized) || !RecordWord(record, length, graphic::kDestHeight)) return 0;
    pixels = RecordByte(record, length, graphic::kFlags) & graphic::kInPixels;
  } else if (s == kSigBitmapHeader) {
    if (!RecordWord(record, length, bitmap_header::kHeight)) return 0;
  } else if (s == kSigImageHeader) {
    if (!RecordWord(record, length, image_header::kHeight)) return 0;
  } else if (s != kSigImageSegment) {
    return 0;
  }
  c->answer->third.Put(pixels ? (word ? "pixels" : "px") : (word ? "inches" : "in"));
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS ReadGraphicContentId(const uint8_t*, uint16_t s, uint32_t, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigGraphic || !c->node || !SideBlockOf(c->node)) return 0;
  c->done = 1;
  const cdrecord_info* resource = ImageResourceOfGraphic(c->node);
  if (resource && !ResourceIsFormula(resource)) {
    c->answer->first.Put(ResourceNameText(resource));
    return 0;
  }
  uint16_t type = image_header::kGif;
  const cdrecord_info* positioned = c->node;
  for (const cdrecord_info* n = NextNode(c->node); n; n = NextNode(n)) {
    if (IsTextSignature(n->record_type)) break;
    if (n->record_type == kSigBitmapHeader) {
      if (SideBlockOf(n)) positioned = n;
      break;
    }
    // The last image header before the bitmap header or text record sets the type; without any,
    // the type stays GIF.
    if (n->record_type == kSigImageHeader) type = NodeWord(n, image_header::kType);
  }
  uint16_t segment = 0;
  uint32_t offset = 0;
  PositionOf(positioned, &segment, &offset);
  plat::ORIGINATORID oid{};
  if (plat::STATUS status = plat::NoteGetHeader(c->chunk->Item->Handle, plat::NOTE_OID, &oid)) return status;
  const int kind = type == image_header::kJpeg ? 2 : type == image_header::kGif ? 1 : 3;
  AnswerText* slot = &c->answer->first;
  // The kind, then the segment in six decimal digits and the offset in six hexadecimal ones, then
  // two words of the note's ID, the second first. GIF in segment 2 at offset 420 starts
  // "_1_0000020001A4" once in upper case.
  AnswerFormatted(slot, "_%d_%.6d%.6x%08lX%08lX", kind, int(segment), unsigned(offset),
                  static_cast<unsigned long>(oid.Note.Innards[1]), static_cast<unsigned long>(oid.Note.Innards[0]));
  // The offset is printed with lower-case hexadecimal digits and the note's words with upper-case
  // ones; this makes them alike.
  for (char& ch : slot->text) ch = AsciiUpper(ch);
  return 0;
}

[[nodiscard]] plat::STATUS ReadGraphicStorage(const uint8_t*, uint16_t s, uint32_t, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigGraphic || !c->node) return 0;
  const std::string_view answer = StorageAnswer(StorageRecordAfter(c->node, false));
  AnswerShortText(&c->answer->first, answer.data(), uint32_t(answer.size()));
  c->done = 1;
  return 0;
}

namespace {

// The attachments the edit made and emptied, kept until its outcome is known.
StorageAttachments& StorageFiles(rtaction_info* c) {
  // The lists are made on first use and belong to the context until SettleGraphicStorage deletes
  // them.
  if (!c->storage_attachments) c->storage_attachments = new StorageAttachments;
  return *c->storage_attachments;
}

// "storage": the image data after the graphic moves into an attachment.
// The graphic and its whole run of image records are dropped once the
// graphic has been written anew; the new form brings the bitmap header
// itself (after the storage link), so keeping the run's own would store it
// twice. When the move fails the action fails and nothing changes.
[[nodiscard]] plat::STATUS StoreGraphic(rtaction_info* c, ReemitRecord* out) {
  const cdrecord_info* where = StorageRecordAfter(c->node, true);
  if (!where) return 0;
  const uint16_t ws = where->record_type;
  // Only image data lying in the records can move. A picture already behind a storage link, or one
  // from a resource, is left alone with status 0.
  if (ws != kSigImageSegment && ws != kSigBitmapSegment && ws != kSigImageExtension) return 0;
  cdrecord_info* last = nullptr;
  // The run must follow the graphic without a gap; the first record of another type ends it, so
  // nothing beyond the picture is dropped.
  for (cdrecord_info* n = c->node->next; n && n->record_length && IsImageRunRecord(n->record_type); n = n->next)
    last = n;
  if (!last) return 0;
  std::string attachment;
  // This comes before any drop mark is set, so a failure returns with the walk still keeping all
  // the picture's records.
  if (plat::STATUS status = StoreGraphicAsAttachment(c, c->node, last, &attachment)) return status;
  StorageFiles(c).made.push_back(attachment);
  // The range is kept by record number, both ends included; DroppedByStorage tests it when the
  // walk reaches those records.
  c->drop_first = c->node->next->record_number;
  c->drop_last = last->record_number;
  out->length = 0;
  MarkValueModified(c);
  return 0;
}

// "inline": the records of the attachment that a storage link names come
// back after the link; the graphic, the link and a bitmap header right
// after the link are dropped. The attachment goes only once the edit is
// saved, and only when nothing else names it then: another copy of the
// picture may, and a failed edit keeps the link.
[[nodiscard]] plat::STATUS InlineGraphic(rtaction_info* c, ReemitRecord* out) {
  cdrecord_info* link = const_cast<cdrecord_info*>(StorageRecordAfter(c->node, true));
  if (!link || link->record_type != kSigStorageLink || NodeWord(link, storage_link::kKind) != storage_link::kAttachment)
    return 0;
  vr::Bytes name{};
  uint32_t at = storage_link::kText;
  name = vr::Take(link->data, link->record_length, &at, NodeWord(link, storage_link::kTextLength));
  const std::string attachment = ShortText(name.data, name.length);
  // Only a bitmap header directly after the link goes with it. Otherwise this is null, which
  // DroppedByStorage never matches.
  cdrecord_info* bitmap = link->next && link->next->record_type == kSigBitmapHeader ? link->next : nullptr;
  if (plat::STATUS status = InsertRecordsFromAttachment(c, attachment.c_str())) return status;
  StorageFiles(c).emptied.push_back(attachment);
  c->drop_node[0] = link;
  c->drop_node[1] = bitmap;
  out->length = 0;
  MarkValueModified(c);
  return 0;
}

bool DroppedByStorage(const rtaction_info* c) {
  const cdrecord_info* node = c->node;
  // Null must leave before the comparisons below, since an unset drop_node is null too and would
  // match.
  if (!node) return false;
  if (node == c->drop_node[0] || node == c->drop_node[1]) return true;
  // A drop_first of 0 means that no range is set.
  return c->drop_first && node->record_number >= c->drop_first && node->record_number <= c->drop_last;
}

}  // namespace

[[nodiscard]] plat::STATUS SetGraphicStorage(const uint8_t*, uint16_t s, uint32_t, rtaction_info* c, ReemitRecord* out) {
  // This test comes before the signature test because the records to drop are image records and
  // links, not graphics.
  if (DroppedByStorage(c)) {
    out->length = 0;
    MarkValueModified(c);
    return 0;
  }
  if (s != kSigGraphic || !c->node || !c->text1) return 0;
  if (CompareAsciiNoCase(c->text1, "storage") == 0) return StoreGraphic(c, out);
  if (CompareAsciiNoCase(c->text1, "inline") == 0) return InlineGraphic(c, out);
  return 0;
}

void SettleGraphicStorage(rtaction_info* c, plat::STATUS status) {
  // The status decides what becomes of the attachments listed as made and emptied. Without a list
  // there is nothing to settle, and the pointer is cleared below so that a second call does
  // nothing.
  if (!c->storage_attachments) return;
  SettleStorageAttachments(c->chunk->Item, status == 0, *c->storage_attachments);
  delete c->storage_attachments;
  c->storage_attachments = nullptr;
}

[[nodiscard]] plat::STATUS AddImageToZip(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  // A bitmap ends the action without writing an entry, since only image segments are added to the
  // package.
  if (s == kSigBitmapHeader) {
    c->done = 1;
    return 0;
  }
  if (s != kSigImageHeader || !c->node) return 0;
  const uint32_t count = RecordDword(record, length, image_header::kSegmentCount);
  if (count) {
    c->done = 1;
    return AddSegmentsToZip(c, c->node, count);
  }
  // With a count of 0 in the image header, the count may stand in a PNG header right after it.
  // Without that, done stays unset and a later image can still be written.
  const cdrecord_info* png = NextNode(c->node);
  if (!png || png->record_type != kSigImageExtension) return 0;
  c->done = 1;
  return AddSegmentsToZip(c, png, NodeWord(png, png_header::kSegmentCount));
}

[[nodiscard]] plat::STATUS DigestGraphic(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done) return 0;
  // The digest text answers; empty where there is none.
  char digest[kMD5TextSize] = "";
  plat::STATUS status = 0;
  if (s == kSigBitmapHeader) {
    c->done = 1;
  } else if (s == kSigImageHeader && c->node) {
    c->done = 1;
    if (const cdrecord_info* resource = ImageResourceAfterHeader(c->node, false)) {
      // A resource named by a formula has no fixed image to digest, so the answer is empty and the
      // status 0.
      if (!ResourceIsFormula(resource)) {
        OpenFailureText open_failure;
        status = DigestImageResource(c->session, c->chunk->Item->DatabaseHandle, ResourceNameText(resource).c_str(),
                                     digest, &open_failure);
        AnswerOpenFailure(c, open_failure);
      }
    } else {
      status = DigestImageRecord(c->node, digest);
    }
  } else if (s == kSigStorageLink && RecordWord(record, length, storage_link::kKind) == storage_link::kAttachment &&
             RecordWord(record, length, storage_link::kTextLength)) {
    c->done = 1;
    uint32_t at = storage_link::kText;
    const vr::Bytes name = vr::Take(record, length, &at, RecordWord(record, length, storage_link::kTextLength));
    status = DigestAttachmentRecords(c->chunk->Item->Handle, digest, ShortText(name.data, name.length).c_str());
  } else {
    // Other records must leave before the answer is written; done is still unset, so the walk goes
    // on to the next one.
    return 0;
  }
  c->answer->first.Put(digest);
  return status;
}

[[nodiscard]] plat::STATUS AddGraphicLength(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  // TargetFirstRecord serves as the running total here. There is no test of done, because a
  // picture's length is the sum over several records, and nothing here sets the total back to 0.
  SessionGlobals* g = c->session->Globals;
  if (s == kSigImageHeader || s == kSigImageExtension)
    g->TargetFirstRecord += RecordDword(record, length, image_header::kDataSize);
  else if (s == kSigBitmapSegment)
    g->TargetFirstRecord += RecordWord(record, length, bitmap_segment::kSegmentSize);
  return 0;
}

[[nodiscard]] plat::STATUS ReadGraphicExtension(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                  ReemitRecord*) {
  if (c->done) return 0;
  AnswerText* slot = &c->answer->first;
  if (s == kSigBitmapHeader) {
    slot->Put("bmp");
  } else if (s == kSigStorageLink && RecordWord(record, length, storage_link::kKind) == storage_link::kURL) {
    // A URL reference settles the question with an empty answer, whereas the other records below
    // clear the slot but let a later one answer.
    slot->Clear();
  } else if (s == kSigImageHeader && c->node) {
    static const char* const kExtensions[] = {"gif", "jpg", "png"};
    slot->Put(kExtensions[int(KindOfHeader(c->node))]);
  } else {
    slot->Clear();
    return 0;
  }
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS ReadGraphicAltText(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                ReemitRecord*) {
  if (c->done) return 0;
  // The end of the graphic settles the answer without text, so that the alternate text of a later
  // graphic is not taken for this one's.
  if (IsEndRecord(s) && BegunSignature(record, length) == kSigGraphic) {
    c->done = 1;
    return 0;
  }
  if (s != kSigAltText || length < alt_text::kHead) return 0;
  uint32_t at = alt_text::kHead;
  vr::Bytes text = vr::Take(record, length, &at, RecordWord(record, length, alt_text::kLength));
  // LMBCS characters can take more than one byte, so the limit of 255 is applied by whole
  // characters and the text may end up slightly shorter.
  text.length = uint32_t(plat::WholeCharacterLength(
      plat::CS_LMBCS, std::string_view(reinterpret_cast<const char*>(text.data), text.length), kLongestAltText));
  c->answer->third.Put(std::string_view(reinterpret_cast<const char*>(text.data), text.length));
  c->done = 1;
  return 0;
}
