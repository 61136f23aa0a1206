/*
 * Runs one element builder on a freshly made note and checks the records it leaves in the output
 * list. CheckElementRun appends the body, binds an item to it and locates a chunk over everything;
 * then one of the Run functions turns the input's texts and numbers into arguments. Missing texts
 * read as empty and missing numbers as 0, so an input of any size can be run. CheckRecord then
 * judges each output record until one fails. The locate has to succeed before the writer is set up
 * and the builder called, and the output list is released while the session and item still live.
 */
#include "tests/support/element_fuzz.h"

#include <cstring>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/globals.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/item_binding.h"
#include "richtext/model/action_context.h"

namespace testsupport {
namespace {

constexpr uint32_t kWorkArea = 4096;

const std::string& TextAt(const ElementInput& in, size_t i) {
  static const std::string kEmpty;
  return i < in.texts.size() ? in.texts[i] : kEmpty;
}
// The text, or null for an empty one when the bit of `mask` asks for it.
const char* TextOrNull(const ElementInput& in, size_t i, uint32_t mask) {
  // Bit i of the mask matters only for an empty text: with mask 4, an empty text 2 becomes null
  // and an empty text 1 stays "", while a text with content is passed whatever its bit says.
  const std::string& text = TextAt(in, i);
  return text.empty() && (mask >> i & 1) ? nullptr : text.c_str();
}
uint32_t NumberAt(const ElementInput& in, size_t i) { return i < in.numbers.size() ? in.numbers[i] : 0; }

std::string CheckRecord(const cdrecord_info* node) {
  const uint32_t length = node->record_length;
  if (length > kLongestConvertible) return "a record longer than the writer passes";
  uint32_t declared = 0;
  uint16_t signature = 0;
  if (ReadRecordHeader(node->data, length, &declared, &signature))
    return "a record whose header cannot be read (signature " + std::to_string(node->record_type) + ")";
  // One byte more than declared is accepted as the pad of an odd record: 7 declared in a node of 8
  // passes, 7 in a node of 9 does not.
  if (declared != length && declared + 1 != length)
    return "record " + std::to_string(signature) + " declares " + std::to_string(declared) + " bytes, holds " +
           std::to_string(length);
  // Text runs, hotspot data and HTML attribute records are as long as what
  // they hold; every other record fits the work area.
  const bool sized_to_content = signature == kSigText || signature == kSigHotspotBegin ||
                                signature == kSigHtmlAttributes || signature == kSigCellHtmlAttributes;
  if (!sized_to_content && length > kWorkArea)
    return "record " + std::to_string(signature) + " of " + std::to_string(length) + " bytes, past the work area";
  return "";
}

// A paragraph, a graphic and, when `map` asks, an image map of one area
// whose map record has the length and counters `map` gives.
CdStream Body(uint32_t map) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(CdStream{BeginRecord(153), GraphicRecord(), ImageHeaderRecord(10, 10), EndRecord(153)});
  if (!map) return body;
  ByteWriter fields;
  fields.U32(0).U16(0);
  // The low 16 bits give four counters of 4 bits each, lowest first, and the bits above choose the
  // length. For 0x1C0021 the counters are 1, 2, 0, 0 and the body has 2 + 28 = 30 bytes, which is
  // all the fields; a smaller choice cuts fields off, a larger one adds zeros.
  for (int i = 0; i < 4; ++i) fields.U16(uint16_t(map >> (4 * i) & 0xF));
  fields.Zeros(16);
  Bytes map_body = fields.Take();
  map_body.resize(2 + (map >> 16) % 40);  // a map record of 4 to 43 bytes
  ByteWriter area;
  area.U32(0).U16(1).U16(0).Zeros(18).U32(1).U32(2).U32(3).U32(4);
  body.Add(CdStream{BeginRecord(kSigImageMap), Record(kSigImageMap, map_body), BeginRecord(kSigImageMapArea),
                    Record(kSigImageMapArea, area.bytes()), EndRecord(kSigImageMapArea), EndRecord(kSigImageMap)});
  return body;
}

// Members are destroyed in reverse order, so the item goes before the session it points to. The
// chunk is a raw pointer that CheckElementRun deletes itself.
struct Harness {
  RAZAviZiredod session;
  std::unique_ptr<KavelRTItem> item;
  KavelRTChunk* chunk = nullptr;
  rtaction_info context{};
  std::string code;  // the code given to the builder
};

// Code of up to the return area's size for the builder.
void LendCode(Harness& h, uint32_t length) { h.code.assign(length % (kReturnAreaSize + 1), '\x5A'); }

// Number 0 is split up: bits 0 and 1 are the two flags, bits 2 and 3 choose the anchor, and bits 4
// to 9 say which of the six texts become null when empty.
[[nodiscard]] plat::STATUS RunMapArea(Harness& h, const ElementInput& in) {
  const uint32_t bits = NumberAt(in, 0);
  h.session.Globals->HotspotCodeKind = uint16_t(NumberAt(in, 2) % 5);
  LendCode(h, NumberAt(in, 3));
  // The anchor: the graphic's END, the map's END, the first record or none.
  const uint32_t anchor = (bits >> 2) % 4;
  cdrecord_info* node = h.item->Backend->records ? h.item->Backend->records->first_record : nullptr;
  // The step counts rest on the record order Body builds, so a change there must be matched here.
  // Without a map, the 12 steps run off the end of the list and the anchor is null, as for choice
  // 3.
  const uint32_t steps = anchor == 0 ? 6 : anchor == 1 ? 12 : 0;
  for (uint32_t i = 0; node && i < steps; ++i) node = node->next;
  h.context.node = anchor == 3 ? nullptr : node;
  return CreateImageMapHotspot(TextOrNull(in, 0, bits >> 4), TextOrNull(in, 1, bits >> 4), TextOrNull(in, 2, bits >> 4),
                               TextOrNull(in, 3, bits >> 4), TextOrNull(in, 4, bits >> 4), bits & 1, bits >> 1 & 1,
                               TextOrNull(in, 5, bits >> 4), 0, h.code, &h.context);
}

// The masks 1 and 2 have the bit of their own text set, so an empty options or position text
// reaches the builder as null, never as "".
[[nodiscard]] plat::STATUS RunLayer(Harness& h, const ElementInput& in) {
  LendCode(h, NumberAt(in, 1));
  return CreateLayer(uint16_t(NumberAt(in, 0)), &h.context, TextOrNull(in, 0, 1), TextOrNull(in, 1, 2), h.code);
}

// Bit 0 of number 2 is the background flag; the bits above it are the null mask of the seven
// texts.
[[nodiscard]] plat::STATUS RunPicture(Harness& h, const ElementInput& in) {
  const uint32_t mask = NumberAt(in, 2) >> 1;
  const uint16_t resource_class = NumberAt(in, 3) & 1 ? 8 : 19;
  return ImportImage(3, resource_class, TextOrNull(in, 0, mask), TextOrNull(in, 1, mask), NumberAt(in, 2) & 1,
                     &h.context, uint16_t(NumberAt(in, 0)), uint16_t(NumberAt(in, 1)), TextOrNull(in, 2, mask),
                     TextOrNull(in, 3, mask), TextOrNull(in, 4, mask), TextOrNull(in, 5, mask),
                     TextOrNull(in, 6, mask));
}

[[nodiscard]] plat::STATUS RunStored(Harness& h, const ElementInput& in) {
  return ApplyImageOptions(uint16_t(NumberAt(in, 0)), TextOrNull(in, 0, NumberAt(in, 1)),
                           TextOrNull(in, 1, NumberAt(in, 1)), &h.context);
}

// Bit 0 chooses the builder, bit 1 reaches only CreatePopupHotspot, and the null mask starts at
// bit 2.
[[nodiscard]] plat::STATUS RunPopup(Harness& h, const ElementInput& in) {
  const uint32_t bits = NumberAt(in, 0);
  const char* text = TextOrNull(in, 0, bits >> 2);
  const char* popup = TextOrNull(in, 1, bits >> 2);
  const char* options = TextOrNull(in, 2, bits >> 2);
  if (bits & 1) return CreatePopupHotspot(text, popup, options, &h.context, bits >> 1 & 1);
  return AppendPopupHotspot(text, popup, options, &h.context);
}

}  // namespace

// The names follow the order of ElementKind. The modulo keeps the index inside the table, so
// kCount gives the first name.
const char* ElementKindName(ElementKind kind) {
  static const char* const kNames[] = {"image map area", "layer", "picture", "stored picture", "popup"};
  return kNames[size_t(kind) % std::size(kNames)];
}

ElementOutcome CheckElementRun(TestDatabase& db, const ElementInput& in) {
  ElementOutcome outcome;
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db.handle(), &note)) {
    outcome.violation = "no note";
    return outcome;
  }
  const uint32_t map = in.kind == ElementKind::kMapArea ? NumberAt(in, 1) : 0;
  const Bytes body = Body(map).ItemValue();
  // The first word of the item value is its type, which is passed separately; the data therefore
  // starts two bytes in.
  if (plat::ItemAppend(note, 0, "Body", 4, ReadWord(body.data()), body.data() + 2, uint32_t(body.size() - 2))) {
    plat::NoteClose(note);
    outcome.violation = "no body";
    return outcome;
  }
  {
    // The inner block ends the harness, and with it the item bound to the note, before the note is
    // closed.
    Harness h;
    h.item = std::make_unique<KavelRTItem>(&h.session);
    BindItem(*h.item, note, "Body");
    h.chunk = new KavelRTChunk(&h.session, h.item.get());
    h.chunk->DefineChunk(nullptr, "Everything");
    // A chunk that cannot be placed is refused input: its status is the outcome.
    outcome.status = ProcessRichTextAction(h.chunk, note, "Body", kActionLocate, 0, 0, 0, 0, nullptr, nullptr,
                                           nullptr, nullptr, nullptr);
    h.context.session = &h.session;
    h.context.chunk = h.chunk;
    h.context.paragraph_record[0] = 129;
    h.context.paragraph_record[1] = 2;
    if (outcome.status == 0 && InitRecordWriter(&h.context.writer, &h.session, h.item.get()) == 0) {
      switch (in.kind) {
        case ElementKind::kMapArea: outcome.status = RunMapArea(h, in); break;
        case ElementKind::kLayer: outcome.status = RunLayer(h, in); break;
        case ElementKind::kPicture: outcome.status = RunPicture(h, in); break;
        case ElementKind::kStored: outcome.status = RunStored(h, in); break;
        default: outcome.status = RunPopup(h, in); break;
      }
      // The list is checked whatever status the builder gave, since a refused call may have
      // written records too. The count includes the failing record: when the third is bad, records
      // is 3.
      for (const cdrecord_info* node = h.item->Backend->OutputRecords ? h.item->Backend->OutputRecords->first_record : nullptr;
           node && outcome.violation.empty(); node = node->next, ++outcome.records)
        outcome.violation = CheckRecord(node);
      ReleaseRecordList(&h.session, h.item->Backend->OutputRecords);
    }
    // The chunk was made with pointers to the session and item, so it is deleted before the
    // harness destroys them.
    delete h.chunk;
  }
  plat::NoteClose(note);
  return outcome;
}

}  // namespace testsupport
