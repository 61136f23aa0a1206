// A picture of the rich text the page was rendered from: the renderer's
// image URL names the item, the segment and the offset of the graphic, so
// its records are copied from the source item's loaded records (copies
// edited, the loaded records untouched) with the element's new size, alt
// text, border and alignment.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/note.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "html/import/borders.h"
#include "html/import/image_attributes.h"
#include "html/import/import_context.h"
#include "html/import/import_sink.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Finds the source graphic a renderer URL points at and writes an edited copy of its record group.
// Each record from the group's start passes through an editor that may change, replace or drop it,
// and a shared set of flags notes which attributes were dealt with. What the flags leave open is
// then added before the group is closed, so the additions fall inside it. A graphic without a
// surrounding group gets a new one. If the URL names another item, its records stay loaded until
// the copying is over.
constexpr uint16_t kGraphicBeginVersion = 1;
constexpr uint32_t kDestWidth = 6;
constexpr uint32_t kDestHeight = 8;
constexpr uint32_t kResized = 22;
constexpr uint32_t kVersion = 24;
constexpr uint32_t kFlags = 25;
constexpr uint8_t kInPixels = 0x01;
constexpr uint8_t kVersion2 = 2;
constexpr uint32_t kAltHead = 12;
constexpr uint32_t kAltCut = 256;
constexpr uint32_t kIdNameHead = 26;

// Set while records are copied and read afterwards to decide which ones to add. A flag also limits
// an edit to the first record of its kind; later ones of that kind pass unchanged, except
// alternate texts, which are dropped.
struct CopyState {
  bool alt_written = false;
  bool border_handled = false;
  bool valign_handled = false;
  bool float_handled = false;
  bool attributes_handled = false;
};

// Serves begin and end records alike, since both hold the element's signature in the word at
// offset 4; the length test keeps that read inside the record.
bool BeginNaming(const cdrecord_info* r, uint16_t kind, uint16_t element) {
  return r && r->record_type == kind && r->record_length >= 6 && ReadWord(r->data + 4) == element;
}

// The vertical alignment word of align: 2 top, 1 middle, 5 bottom, 0
// baseline; -1 when none fits.
int VerticalOf(const std::string& align) {
  // The words are searched for anywhere in the value and the first hit wins, so "absmiddle" counts
  // as middle and "texttop" as top.
  if (FindNoCase(align.c_str(), "TOP")) return 2;
  if (FindNoCase(align.c_str(), "middle")) return 1;
  if (FindNoCase(align.c_str(), "bottom")) return 5;
  if (FindNoCase(align.c_str(), "baseline")) return 0;
  return -1;
}
// Answers 1 for left, 2 for right and 0 for no float, which callers take as a reason to write no
// record.
int FloatOf(const std::string& align) {
  if (FindNoCase(align.c_str(), "left")) return 1;
  if (FindNoCase(align.c_str(), "right")) return 2;
  return 0;
}

[[nodiscard]] plat::STATUS Append(rtaction_info* context, uint16_t signature, const std::vector<uint8_t>& bytes) {
  return AppendCDRecord(bytes.data(), signature, uint32_t(bytes.size()), ActionWriter(context));
}

// The alternate text record; with `cut`, of at most 256 bytes, ending
// between two characters of the Notes character set the text is in.
[[nodiscard]] plat::STATUS AppendAlt(rtaction_info* context, const std::string& alt, bool cut) {
  // A 300-byte text of single-byte characters is cut to 256, which makes a record of 268 bytes
  // with its 12-byte head.
  const size_t n = cut ? plat::WholeCharacterLength(plat::CS_LMBCS, alt, kAltCut) : alt.size();
  std::vector<uint8_t> record(kAltHead + n);
  WriteWord(record.data(), kSigAltText);
  WriteWord(record.data() + 2, uint16_t(record.size()));
  WriteWord(record.data() + 4, uint16_t(n));
  std::memcpy(record.data() + kAltHead, alt.data(), n);
  return Append(context, kSigAltText, record);
}

[[nodiscard]] plat::STATUS AppendByteRecord(rtaction_info* context, uint16_t signature, int value) {
  // A short record: signature and length take one byte each, and the value sits at offset 2, where
  // the editing of copied records writes it too.
  const std::vector<uint8_t> record = {uint8_t(signature), 4, uint8_t(value), 0};
  return Append(context, signature, record);
}

void SetBorder(uint8_t* record, const image_attributes& image) {
  const uint16_t style = ReadWord(record + border::kStyle);
  // A zero border clears the style. Any other border keeps the style the source had, or takes
  // style 1 if it had none, since a width without a style would say nothing.
  WriteWord(record + border::kStyle, image.border == 0 ? 0 : style == 0 ? 1 : style);
  // The fourth width has no name of its own here and lies six bytes after the first.
  for (uint32_t at : {border::kWidthTop, border::kWidthLeft, border::kWidthBottom, border::kWidthTop + 6})
    WriteWord(record + at, image.border);
}

// The element's spacing as the attribute text may hold it: a number or a
// word, with nothing that would end its quotes, the element or a word of
// the text (null: none that can be written).
const char* PlainSpacing(const std::optional<std::string>& value) {
  // The pointer returned refers into the attribute's own string, so it is good only while the
  // image attributes live.
  if (!value || value->empty()) return nullptr;
  for (const char c : *value)
    if (!IsAsciiAlnum(c) && !std::strchr(" .%+-", c)) return nullptr;
  return value->c_str();
}

// The extra text of a copied HTML-attributes record with the element's
// spacing: a value there that the element lacks, or gives otherwise (any
// case), is removed; the element's value is added as key="value".
std::string SpacingText(const std::string& extra, const image_attributes& image) {
  // The option helpers work on a zero-terminated buffer and removal edits it in place, hence the
  // private copy.
  std::vector<char> text(extra.begin(), extra.end());
  text.push_back('\0');
  std::string added;
  const std::pair<const char*, const char*> keys[] = {{"hspace=", PlainSpacing(image.hspace)},
                                                      {"vspace=", PlainSpacing(image.vspace)}};
  for (const auto& [key, wanted] : keys) {
    std::vector<char> value(kOptionValueMax + 1, '\0');
    const bool there = GetOptionValue(text.data(), key, value.data()) != 0;
    // With hspace 5 in the record, an element giving 8 or giving none makes this true; an equal
    // value leaves the text untouched.
    const bool differs = there && (!wanted || CompareAsciiNoCase(value.data(), wanted) != 0);
    if (differs) (void)RemoveOption(text.data(), key);  // present, as the look-up just found
    // Added values are gathered apart and joined at the end, so the look-up for the second key
    // sees only the record's own text.
    if (wanted && (!there || differs)) added += std::string(key) + "\"" + wanted + "\" ";
  }
  return std::string(text.data()) + added;
}

// The copied HTML-attributes record with the element's spacing: edited in
// place when its extra text keeps its length (true: the copy is appended),
// else replaced by a new record with the id, class, style and title texts
// before the new extra text and the name text after it (false).
bool EditSpacing(rtaction_info* context, const image_attributes& image, std::vector<uint8_t>* copy,
                 plat::STATUS* status) {
  uint8_t* r = copy->data();
  // Too short to hold the fixed head, so its length words cannot be read and the copy is appended
  // as it is.
  if (copy->size() < kIdNameHead) return true;
  uint32_t lengths[6];
  uint32_t total = kIdNameHead;
  // Six length words start at offset 4, one for each text, and the texts follow the 26-byte head
  // in the same order. The fifth, at offset 12, is the extra text.
  for (uint32_t i = 0; i < 6; ++i) total += (lengths[i] = ReadWord(r + 4 + 2 * i));
  if (total > copy->size()) return true;  // texts past the record's end: left as they are
  const uint32_t extra_at = kIdNameHead + lengths[0] + lengths[1] + lengths[2] + lengths[3];
  const std::string extra(reinterpret_cast<const char*>(r) + extra_at, lengths[4]);
  const std::string edited = SpacingText(extra, image);
  if (edited.size() == extra.size()) {
    std::memcpy(r + extra_at, edited.data(), edited.size());
    return true;
  }
  // With lengths 4, 0, 0, 0, 11 and 3 the total is 44 and the extra text starts at 30; an edited
  // text of 12 bytes gives a record of 45.
  const uint32_t length = total - lengths[4] + uint32_t(edited.size());
  if (length > 0xFFFF) return true;  // no longer than a record can say: the old one stays
  // The head and first four texts are taken over unchanged, so only the record length and the
  // extra text's length need correcting below.
  std::vector<uint8_t> record(r, r + extra_at);
  record.insert(record.end(), edited.begin(), edited.end());
  record.insert(record.end(), r + extra_at + lengths[4], r + total);
  WriteWord(record.data() + 2, uint16_t(length));
  WriteWord(record.data() + 12, uint16_t(edited.size()));
  *status = Append(context, kSigHtmlAttributes, record);
  return false;
}

// The edited copy of one record; false when the copy is dropped.
bool EditCopy(rtaction_info* context, html_import_context* import, const image_attributes& image, bool framed,
              const cdrecord_info* node, std::vector<uint8_t>* copy, CopyState* state, plat::STATUS* status) {
  // All edits go to this copy, because the loaded records belong to the source item.
  copy->assign(node->data, node->data + node->record_length);
  uint8_t* r = copy->data();
  switch (node->record_type) {
    case kSigGraphic:
      // Needs both dimensions positive unless the import allows zero, and a record long enough to
      // reach the flags byte. Otherwise the source's size stays.
      if (copy->size() > kFlags && ((image.width > 0 && image.height > 0) || import->allow_zero)) {
        r[kFlags] |= kInPixels;
        r[kVersion] = kVersion2;
        WriteWord(r + kDestWidth, image.width);
        WriteWord(r + kDestHeight, image.height);
        // Marked as resized only when both dimensions are set; with zeros allowed, a missing one
        // leaves the mark off.
        WriteWord(r + kResized, image.width && image.height ? 1 : 0);
        if (!framed && import->debug_level > kImageTraceLevel)
          LogText(0, "Looking for graphic record #4 width=%ld height=%ld", long(image.width), long(image.height));
      }
      return true;
    case kSigAltText:
      if (!image.alt) return true;
      // The new text is appended here and the old record dropped. An empty alt drops it without a
      // replacement, and the flag is set all the same so that none is added later.
      if (!state->alt_written && !image.alt->empty()) *status = AppendAlt(context, *image.alt, framed);
      state->alt_written = true;
      return false;
    case kSigBorder:
      if (image.border_text && !state->border_handled && copy->size() >= border::kLength) {
        SetBorder(r, image);
        state->border_handled = true;
      }
      return true;
    case kSigVerticalAlign:
      if (!image.align || state->valign_handled || copy->size() < 4) return true;
      state->valign_handled = true;
      // An align that says nothing about vertical placement, such as "left", removes the source's
      // vertical alignment.
      if (VerticalOf(*image.align) < 0) return false;
      WriteWord(r + 2, uint16_t(VerticalOf(*image.align)));
      return true;
    case kSigFloatPosition:
      if (!image.align || state->float_handled || copy->size() < 4) return true;
      state->float_handled = true;
      WriteWord(r + 2, uint16_t(FloatOf(*image.align)));
      // An align without left or right drops the source's float record.
      return FloatOf(*image.align) != 0;
    case kSigHtmlAttributes:
      if (!framed || state->attributes_handled) return true;  // an unframed copy keeps it as it stands
      state->attributes_handled = true;
      // When this answers false, the longer or shorter replacement has already been appended, so
      // the caller must not append the copy too.
      return EditSpacing(context, image, copy, status);
    default:
      return true;
  }
}

// Without a surrounding group nothing marks where the picture's records stop, so text, a
// paragraph, a hotspot end or the start of an image map is taken as the boundary.
bool EndsUnframedCopy(const cdrecord_info* node) {
  const uint16_t s = node->record_type;
  return IsTextSignature(s) || s == kSigParagraph || s == kSigHotspotEnd || s == kSigHotspotEndV4 ||
         s == kSigImageMap || s == kSigIgnore || BeginNaming(node, kSigBegin, kSigImageMap);
}

[[nodiscard]] plat::STATUS AppendMissing(rtaction_info* context, html_import_context* import, html_node* element,
                                         const image_attributes& image, bool framed, const CopyState& state) {
  plat::STATUS status = 0;
  // The flag is set even for an empty alt met during the copy, so this runs only when the source
  // had no alternate text record.
  if (!state.alt_written && image.alt && !image.alt->empty())
    if ((status = AppendAlt(context, *image.alt, false))) return status;
  const std::string words = CalcBorderSetFromHTML(import, element, 0);
  const char* borders = words.c_str();
  if (!state.border_handled && (image.border_text || *borders)) {
    std::vector<uint8_t> record(border::kLength);
    WriteWord(record.data(), kSigBorder);
    WriteWord(record.data() + 2, uint16_t(border::kLength));
    if (image.border_text) {
      // In effect style 1 for a positive width and 0 otherwise; border words are applied after
      // this and can set their own.
      WriteWord(record.data() + border::kStyle, image.border == 0 && !*borders ? 0 : image.border > 0 ? 1 : 0);
      for (uint32_t at : {border::kWidthTop, border::kWidthLeft, border::kWidthBottom, border::kWidthTop + 6})
        WriteWord(record.data() + at, image.border);
    }
    // Applied on top of the widths from the border attribute, so the order matters when an element
    // has both.
    if (*borders && (status = ParseBorderProperties(import->session, kSigBorder, record.data(), borders, 0))) return status;
    if ((status = Append(context, kSigBorder, record))) return status;
  }
  if (!state.valign_handled && image.align && VerticalOf(*image.align) >= 0)
    if ((status = AppendByteRecord(context, kSigVerticalAlign, VerticalOf(*image.align)))) return status;
  auto append_float = [&]() -> plat::STATUS {
    if (state.float_handled || !image.align || !FloatOf(*image.align)) return 0;
    return AppendByteRecord(context, kSigFloatPosition, FloatOf(*image.align));
  };
  auto append_spacing = [&]() -> plat::STATUS {
    const char* hspace = PlainSpacing(image.hspace);
    const char* vspace = PlainSpacing(image.vspace);
    // The flag is set only for a framed copy, so an unframed one gets this record even if an
    // attributes record was copied as it stood.
    if (state.attributes_handled || (!hspace && !vspace)) return 0;
    std::string extra;
    if (hspace) extra += std::string("hspace='") + hspace + "' ";
    if (vspace) extra += std::string("vspace='") + vspace + "'";
    // The buffer is padded to an even size while the length word keeps the exact one: hspace 5
    // alone makes 11 bytes of text, a buffer of 38 and a stated length of 37.
    std::vector<uint8_t> record(kIdNameHead + extra.size() + (extra.size() & 1));
    WriteWord(record.data(), kSigHtmlAttributes);
    WriteWord(record.data() + 2, uint16_t(kIdNameHead + extra.size()));
    WriteWord(record.data() + 12, uint16_t(extra.size()));
    std::memcpy(record.data() + kIdNameHead, extra.data(), extra.size());
    return Append(context, kSigHtmlAttributes, record);
  };
  // The order of the two differs: in a framed group the float comes before the spacing, in an
  // unframed one after it.
  if (framed) {
    if ((status = append_float())) return status;
    return append_spacing();
  }
  if ((status = append_spacing())) return status;
  return append_float();
}

// The graphic whose place the src names ("item/segment.offset?").
const cdrecord_info* FindNamedGraphic(const rtbody_info* list, const std::string& src) {
  const char* item = list->item_name ? list->item_name : "";
  for (const cdrecord_info* node = list->first_record; node; node = node->next) {
    if (node->record_type != kSigGraphic && node->record_type != kSigBitmapHeader) continue;
    // Records without a side block have no known place in the source and cannot be matched.
    const auto* place = static_cast<const offset_side_block*>(SideBlockOf(node));
    if (!place) continue;
    char numbers[32];
    // The offset is in hexadecimal: item Body, segment 2, offset 420 is looked for as
    // "Body/2.1a4?". The closing question mark keeps offset 1a from matching 1a4.
    std::snprintf(numbers, sizeof numbers, "/%d.%x?", place->segment_index, place->offset);
    if (!FindNoCase(src.c_str(), (item + std::string(numbers)).c_str())) continue;
    while (node->record_type != kSigGraphic && node->prev) node = node->prev;
    // The URL may name the bitmap header, so the walk goes back to the graphic record that
    // precedes it; without one there is nothing to copy.
    return node->record_type == kSigGraphic ? node : nullptr;
  }
  return nullptr;
}

// The records of another document's item that the renderer's URL names
// ("/0/<universal ID>/<item>/..."), loaded for the look-up and released with
// the document after it.
class OtherDocumentRecords {
 public:
  // Every early return leaves the list null, which tells the caller to stay with the records it
  // already has.
  OtherDocumentRecords(rtaction_info* context, KavelRTItem* item, const std::string& src) {
    const char* at = std::strstr(src.c_str(), "/0/");
    // The length test comes first, so the look at the slash after the 32 digits stays within the
    // string.
    if (!item || !at || std::strlen(at) < kUnidEnd || at[kUnidEnd - 1] != '/') return;
    const std::string unid_text(at + 3, kUnidDigits);
    std::string name(at + kUnidEnd);
    const size_t slash = name.find('/');
    if (slash == std::string::npos) return;  // no item name
    name.resize(slash);
    char own[kUNIDTextSize] = {};
    FormatNoteUNID(item->Handle, own);
    plat::UNIVERSALNOTEID unid{};
    // If the URL names the very item being written, nothing is loaded, as the caller already holds
    // that item's source records.
    if (name.empty() || (CompareAsciiNoCase(unid_text.c_str(), own) == 0 &&
                         CompareAsciiNoCase(name.c_str(), item->FieldName ? item->FieldName : "") == 0) ||
        !ParseUNIDText(&unid, unid_text.c_str(), 0, 0, 0))
      return;
    session_ = ActionSession(context);
    // The document is looked up in the database of the item being written.
    if (OpenNoteByUNID(session_, item->DatabaseHandle, &unid, &note_, 0, 0, nullptr)) return;
    other_.reset(ItemCalls().NewItem(session_));
    if (other_ && ItemCalls().ConnectBackend(other_.get(), note_, name.c_str(), 0) == 0)
      list_ = LoadRichTextRecords(other_.get(), nullptr, 0, 0, nullptr);
  }
  // Releases in reverse order of loading: records, then the item connected to the document, then
  // the document. The null checks let it run after a constructor that stopped early.
  ~OtherDocumentRecords() {
    if (list_) {
      (void)FreeRecordList(session_, list_);
      TARNO_FREE(session_, list_);
    }
    other_.reset();
    if (note_) (void)plat::NoteClose(note_);
  }
  // Copying is ruled out because two owners would free the same records and close the same
  // document twice.
  OtherDocumentRecords(const OtherDocumentRecords&) = delete;
  OtherDocumentRecords& operator=(const OtherDocumentRecords&) = delete;
  // Lent, not given: the list and its records are gone once this object is destroyed.
  const rtbody_info* list() const { return list_; }

 private:
  static constexpr size_t kUnidDigits = 32;
  static constexpr size_t kUnidEnd = 36;  // "/0/", the 32 digits, "/"
  RAZAviZiredod* session_ = nullptr;
  plat::NOTEHANDLE note_ = 0;
  OwnedItem other_;
  rtbody_info* list_ = nullptr;
};

}  // namespace

// A zero status with found still false means the URL names no graphic here and nothing was
// written. Once found is true, a failure can leave part of the group written.
[[nodiscard]] plat::STATUS CopyRenderedGraphic(rtaction_info* context, html_import_context* import,
                                               html_node* element, const image_attributes& image, bool* found) {
  *found = false;
  KavelRTChunk* chunk = ActionChunk(context);
  KavelRTItem* item = chunk && chunk->Item ? chunk->Item : ActionWriter(context)->item;
  const rtbody_info* list = item && item->Backend ? item->Backend->HtmlSourceRecords : nullptr;
  TraceImage(import, "Resolved another way");
  const bool element_url =
      FindNoCase(image.src.c_str(), "?OpenElement") && FindNoCase(image.src.c_str(), "FieldElemFormat");
  // Declared at this level because the graphic found below may point into its records, which must
  // last until the final append.
  std::optional<OtherDocumentRecords> other;
  if (element_url && *import->base_path && FindNoCase(image.src.c_str(), import->base_path)) {
    TraceImage(import, "Resolved another way #1");
    other.emplace(context, item, image.src);
    // Replaces the item's own source records only if the load succeeded.
    if (other->list()) list = other->list();
  }
  TraceImage(import, "Resolved another way #2");
  const cdrecord_info* graphic = nullptr;
  if (element_url && list) {
    TraceImage(import, "Resolved another way #3");
    graphic = FindNamedGraphic(list, image.src);
  }
  TraceImage(import, graphic ? "Resolved another way #4 found=True" : "Resolved another way #4 found=False");
  TraceImage(import, graphic ? "Resolved another way #7 found=True" : "Resolved another way #7 found=False");
  if (!graphic) return 0;
  *found = true;
  // Framed means the record directly before the graphic is a begin record naming a graphic.
  const bool framed = BeginNaming(graphic->prev, kSigBegin, kSigGraphic);
  TraceImage(import, framed ? "Looking for graphic record #1" : "Looking for graphic record #3");
  plat::STATUS status = 0;
  if (!framed && (status = AppendImportedBegin(kSigGraphic, kGraphicBeginVersion, import))) return status;
  CopyState state;
  const cdrecord_info* end = nullptr;
  std::vector<uint8_t> copy;
  // A framed copy starts at the begin record, so the source's own opening is reused instead of a
  // new one being made.
  for (const cdrecord_info* node = framed ? graphic->prev : graphic; node; node = node->next) {
    if (framed && BeginNaming(node, kSigEnd, kSigGraphic)) {
      // The end record is held back and appended last, after the additions, which would otherwise
      // fall outside the group.
      end = node;
      break;
    }
    // A group whose end is missing ends where the picture's records do.
    if (framed && node != graphic->prev && (EndsUnframedCopy(node) || BeginNaming(node, kSigBegin, kSigGraphic)))
      break;
    // The first record is exempt, so the graphic itself is always copied.
    if (!framed && node != graphic && EndsUnframedCopy(node)) break;
    const bool keep = EditCopy(context, import, image, framed, node, &copy, &state, &status);
    // Checked before the keep answer, since a replacement may have failed to append while the copy
    // was dropped.
    if (status) return status;
    if (keep && (status = Append(context, node->record_type, copy))) return status;
    if (keep && framed && node->record_type == kSigGraphic && copy.size() > kDestHeight + 1 &&
        import->debug_level > kImageTraceLevel)
      LogText(0, "Updating graphic record #2a width=%ld height=%ld", long(ReadWord(copy.data() + kDestWidth)),
              long(ReadWord(copy.data() + kDestHeight)));
  }
  if ((status = AppendMissing(context, import, element, image, framed, state))) return status;
  if (end) return AppendCDRecord(end->data, end->record_type, end->record_length, ActionWriter(context));
  // When the source group had no end, one is made with the version word taken from its begin
  // record, so that the pair agrees.
  const uint16_t version = framed ? ReadWord(graphic->prev->data + 2) : kGraphicBeginVersion;
  return AppendImportedEnd(kSigGraphic, version, import);
}
