// GetTargetProperties and SetTargetProperties on the records of a target,
// element type by element type: the properties written as key=value text,
// and the records changed from a property text. The records a target lacks
// are added at its end (action_edge_properties.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edge_work.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_properties.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

// Signature of the innermost group still open at this record, or 0 when none is open. The callers
// use it to tell whose attributes, resource or graphic a record is.
uint16_t Innermost(const rtaction_info* c) { return c->begin_depth > 0 ? c->begin_stack[c->begin_depth - 1] : 0; }

// ---- GetTargetProperties

// "Fieldname=" and the name of the first field record of the target.
void WriteFieldName(const uint8_t* r, uint32_t length, rtaction_info* c) {
  // The name starts no earlier than byte 36. A shorter record leaves done unset, so a later field
  // record of the target can still give the answer.
  if (c->done || length < 36) return;
  c->done = 1;
  // The name lies behind three stretches of data whose lengths stand at 22, 24 and 28; its own
  // length is at 30. With lengths 4, 0 and 10 the name starts at 50, and in a record of 60 bytes a
  // stated 20 is cut to 10.
  const uint32_t at = 36u + RecordWord(r, length, 22) + RecordWord(r, length, 24) + RecordWord(r, length, 28);
  uint32_t n = RecordWord(r, length, 30);
  // This test has to come before the subtraction below: the numbers are unsigned, so length - at
  // would wrap to a huge count. The answer is then the key with an empty name.
  if (at >= length) n = 0;
  else if (n > length - at) n = length - at;
  // Ten characters go to "Fieldname=", and one more byte of the return area is kept over.
  if (n > kReturnAreaSize - 11) n = kReturnAreaSize - 11;
  std::string answer = "Fieldname=";
  if (n > 0) answer.append(reinterpret_cast<const char*>(r + at), n);
  c->answer->returned.Put(answer);
}

void WriteTargetFrame(const uint8_t* r, uint32_t length, rtaction_info* c) {
  uint32_t n = RecordWord(r, length, 4);
  // Bytes 0 to 11 are the head. Without this return the unsigned length - 12 below would wrap for
  // a shorter record.
  if (length < 12) return;
  if (n > length - 12) n = length - 12;
  const char* name = reinterpret_cast<const char*>(r + 12);
  // The name ends at its first zero byte or after n characters, whichever comes first, so neither
  // a missing terminator nor a padded name matters.
  c->answer->returned.Put("Target=" + std::string(name, strnlen(name, n)));
}

// Describes a table from several records, one per call. What has already been written is kept in
// c->property_written, which outlives the call, while each formatter picks out the properties that
// `code` asks for.
[[nodiscard]] plat::STATUS GetTableProperty(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c, uint16_t code,
                                            LongAnswerWriter* out) {
  uint32_t* w = c->property_written;
  // Only the first table of the target is described: a later table's
  // extension adds nothing, as with GetTableProperties.
  if (s == kSigPreTable && !c->done) return plat::STATUS(FormatTableProperties(r, length, out->output(), code, w, 0));
  // The table's begin record sets done, not its extension: were done set at the extension, a begin
  // record met after it would be passed over and the basic properties would be lost.
  if (IsTableBeginSignature(s) && !c->done) {
    c->done = 1;
    return plat::STATUS(FormatBasicTableProperties(r, length, out->output(), code, w, 0));
  }
  if (s == kSigRowCycle) return plat::STATUS(FormatRowCycleProperty(r, length, out->output(), code, w, 0));
  // Attributes directly inside the extension's group are the table's own. Those met with another
  // group innermost belong to something else and are skipped.
  if (s == kSigHtmlAttributes && Innermost(c) == kSigPreTable)
    return plat::STATUS(FormatHTMLAttributeProperties(r, length, out->output(), "Table", code, kTablePropertyHTMLId,
                                                      kTablePropertyAll, w, 0));
  return 0;
}

}  // namespace

// Handles one record of the target: number1 is the property code and number2 the element type. A
// field or link puts its answer straight into the returned text. The other types add to a long
// answer piece by piece, so the first switch lets only them reach the writer.
[[nodiscard]] plat::STATUS PerformGetTargetProperties(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c) {
  const uint16_t code = uint16_t(c->number1);
  switch (c->number2) {
    case CHUNK_FIELD:
      if (s == kSigField) WriteFieldName(r, length, c);
      return 0;
    case CHUNK_URLLINK:
      if (s == kSigTargetFrame) WriteTargetFrame(r, length, c);
      return 0;
    case CHUNK_TABLE: case CHUNK_SECTION: case CHUNK_GRAPHIC: case CHUNK_HR: case CHUNK_LAYER: case CHUNK_IMAGEMAP:
    case CHUNK_GRAPHICHOTSPOT:
      break;
    default: return 0;
  }
  LongAnswerWriter out(c);
  uint32_t* w = c->property_written;
  plat::STATUS status = 0;
  switch (c->number2) {
    case CHUNK_TABLE: status = GetTableProperty(r, s, length, c, code, &out); break;
    case CHUNK_SECTION:
      // A section's attributes count only directly inside its hotspot group; those of a graphic or
      // table within the section have another innermost group.
      if (s == kSigHtmlAttributes && Innermost(c) == kSigHotspotBeginV4)
        status = plat::STATUS(FormatHTMLAttributeProperties(r, length, out.output(), "Section", code,
                                                            kSectionPropertyHTMLId, kSectionPropertyAll, w, 0));
      break;
    case CHUNK_GRAPHIC:
      // The properties of a graphic are spread over three kinds of record. Each call adds the part
      // its record holds, and property_written carries over to the next call.
      if (s == kSigAltText) status = plat::STATUS(FormatAltTextProperty(r, length, out.output(), code, w));
      if (s == kSigCaption) status = plat::STATUS(FormatCaptionProperty(r, length, out.output(), code, w));
      if (s == kSigHtmlAttributes)
        status = plat::STATUS(FormatHTMLAttributeProperties(r, length, out.output(), "Graphic", code,
                                                            kGraphicPropertyHTMLId, kGraphicPropertyAll, w, 0));
      break;
    case CHUNK_HR:
      // The formatter works from the node rather than from r and length, so c->node must be the
      // record being handled.
      if (s == kSigHorizontalRule) status = plat::STATUS(FormatGraphicProperties(c->node, out.output(), code, w));
      break;
    case CHUNK_LAYER:
      if (s == kSigPosition) status = plat::STATUS(FormatLayerPosition(r, length, out.output(), code, w));
      if (s == kSigHtmlAttributes)
        status = plat::STATUS(FormatHTMLAttributeProperties(r, length, out.output(), "Layer", code, kLayerPropertyHTMLId,
                                                            kLayerPropertyAll, w, 0));
      break;
    // There is no signature test here or for the hotspot below: the formatter is called for each
    // record of the target and gets the node to work from.
    case CHUNK_IMAGEMAP: status = plat::STATUS(FormatMapName(c->node, out.output(), code)); break;
    case CHUNK_GRAPHICHOTSPOT: status = plat::STATUS(FormatHotspotShape(c->node, out.output(), code)); break;
    default: break;
  }
  // Properties that the return area has no room for are not answered as
  // the whole text.
  if (!status && out.full()) status = kStatusValueTooLarge;
  return status;
}

// ---- SetTargetProperties

namespace {

// The order is that of the length words and texts in an HTML attributes record: index i picks the
// key here, the length word at kLengths + 2 * i and the i-th text. Reordering this list would
// store values under the wrong attribute.
const char* const kHtmlKeys[html_attributes::kCount] = {"ID=", "Class=", "Style=", "Title=", "Other=", "Name="};

// The whole value of the key in the property text (the records that take
// it refuse one they cannot hold): false when the key is absent.
bool ReadValue(const char* properties, const std::string& key, std::string* value) {
  return GetOptionValueWhole(properties, key.c_str(), value);
}

// Only the presence of a key counts; its value is read and dropped.
bool HoldsAnyHtmlKey(const char* properties) {
  std::string ignored;
  for (const char* key : kHtmlKeys)
    if (ReadValue(properties, key, &ignored)) return true;
  return false;
}

// A zeroed pool block the routine re-emits and then gives back.
uint8_t* Replacement(rtaction_info* c, ReemitRecord* out, uint32_t size) {
  // The new block is taken before the old one is given back, so a failed allocation leaves `out`
  // as it was. The routine sets the data but not the length: out->length is for the caller to set.
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(c->session, size + 1, 1));
  if (!block) return nullptr;
  if (out->replacement) TARNO_FREE(c->session, out->replacement);
  out->replacement = block;
  out->data = block;
  return block;
}

// A copy of the record to change, re-emitted in its place.
uint8_t* EditableCopy(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  // Returns null when there is no memory, with out->length untouched. Callers change the copy and
  // never r itself, which is const input.
  uint8_t* copy = Replacement(c, out, length);
  if (copy) {
    std::memcpy(copy, r, length);
    out->length = length;
  }
  return copy;
}

// Rebuilds an HTML attributes record from the keys `prefix` + "ID=" ...
// "Name=": a given value replaces the present text, the others stay. An odd
// record gets a zero pad byte; `padded_length_field` puts the padded length
// in its length field too. Records that would pass 65,535 bytes are refused.
[[nodiscard]] plat::STATUS RebuildHtmlAttributes(const uint8_t* r, uint32_t length, const std::string& prefix,
                                   bool padded_length_field, rtaction_info* c, ReemitRecord* out) {
  // Too short to hold the six length words and the rest of the head: the record goes out
  // unchanged.
  if (length < html_attributes::kHead) return 0;
  std::string texts[html_attributes::kCount];
  uint32_t at = html_attributes::kHead;
  size_t total = html_attributes::kHead;
  for (int i = 0; i < html_attributes::kCount; ++i) {
    uint32_t n = RecordWord(r, length, html_attributes::kLengths + 2u * i);
    if (at > length) at = length;
    // A stated length that runs past the record is cut to what is left, and the texts after it
    // become empty. With 30 bytes behind the head and stated lengths of 20, 25 and 5, the texts
    // get 20, 10 and 0 bytes.
    if (n > length - at) n = length - at;
    if (!ReadValue(c->text1, prefix + kHtmlKeys[i], &texts[i])) texts[i].assign(reinterpret_cast<const char*>(r + at), n);
    // The read position moves by the old length even when a new value was given, because the texts
    // that follow still lie where the old record has them. The total counts the new length.
    at += n;
    total += texts[i].size();
  }
  // A total of exactly 65,535 is refused too: it is odd, and its pad byte would make 65,536, which
  // no 16-bit length can hold. The largest total is 65,534.
  if (total + 1 > 0xFFFF) return kStatusBadInput;
  const uint32_t padded = uint32_t(total + (total & 1));
  uint8_t* record = Replacement(c, out, padded);
  if (!record) return kStatusOutOfMemory;
  // The head is copied first for the signature and its other fields; the six length words and the
  // record length are then overwritten.
  std::memcpy(record, r, html_attributes::kHead);
  uint32_t to = html_attributes::kHead;
  for (int i = 0; i < html_attributes::kCount; ++i) {
    WriteWord(record + html_attributes::kLengths + 2 * i, uint16_t(texts[i].size()));
    std::memcpy(record + to, texts[i].data(), texts[i].size());
    to += uint32_t(texts[i].size());
  }
  // A total of 57 is emitted as 58 bytes in both cases; the length field says 58 with
  // padded_length_field and 57 without it.
  WriteWord(record + kRecordLengthField, uint16_t(padded_length_field ? padded : total));
  out->length = padded;
  MarkItemModified(c);
  return 0;
}

// A record of a fixed head and a text (alternative text, target frame):
// text length at 4, the text at `head`, an even record.
[[nodiscard]] plat::STATUS RebuildHeadAndText(const uint8_t* r, uint32_t length, uint32_t head, const std::string& text,
                                rtaction_info* c, ReemitRecord* out) {
  // The limit of 65,534 leaves room for the pad byte of an odd record.
  if (head + text.size() > 0xFFFF - 1) return kStatusBadInput;
  const uint32_t total = head + uint32_t(text.size());
  uint8_t* record = Replacement(c, out, total + (total & 1));
  if (!record) return kStatusOutOfMemory;
  // A present record shorter than the head gives what it has, and the rest of the head stays zero.
  // Old bytes behind the head, the former text included, are not carried over.
  std::memcpy(record, r, length < head ? length : head);
  WriteWord(record + kRecordLengthField, uint16_t(total));
  WriteWord(record + 4, uint16_t(text.size()));
  std::memcpy(record + head, text.data(), text.size());
  // The length field keeps the exact total while the emitted length is rounded up to even: a total
  // of 25 is stored as 25 and goes out as 26 bytes.
  out->length = total + (total & 1);
  MarkItemModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS SetCaption(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (c->caption_done || length < caption::kHead) return 0;
  // Set before the text is looked at, so a second caption record passes through unchanged for as
  // long as the flag stands.
  c->caption_done = 1;
  std::string text;
  const bool given = ReadValue(c->text1, "Caption=", &text);
  // A text of the same length is written over the old one and keeps whatever follows it in the
  // record. Another length needs a rebuild, which keeps the head and the new text alone. The
  // length test guards against a stated length that the record does not hold.
  const bool in_place = !given || (text.size() == RecordWord(r, length, 4) && caption::kHead + text.size() <= length);
  // The local name hides the namespace only where it stands alone: before :: the compiler looks up
  // namespaces and types, so caption::kHead still means the constant. The same holds for `border`
  // and `rule` further down.
  uint8_t* caption = nullptr;
  if (in_place) {
    caption = EditableCopy(r, length, c, out);
    if (!caption) return kStatusOutOfMemory;
    if (given) std::memcpy(caption + caption::kHead, text.data(), text.size());
  } else {
    if (plat::STATUS status = RebuildHeadAndText(r, length, caption::kHead, text, c, out)) return status;
    caption = static_cast<uint8_t*>(out->replacement);
  }
  std::string value;
  if (ReadValue(c->text1, "CaptionPosition=", &value)) {
    // The word has to stand at the very start of the value, in any case of letters. Any other
    // value leaves byte 6 as it was.
    if (FindNoCase(value.c_str(), "Center") == value.c_str()) caption[6] = 1;
    if (FindNoCase(value.c_str(), "Bottom") == value.c_str()) caption[6] = 0;
  }
  if (ReadValue(c->text1, "CaptionFont=", &value)) ApplyCaptionFont(c, caption, value.c_str());
  MarkItemModified(c);
  return 0;
}

// A border record shorter than its layout is left as it stands.
[[nodiscard]] plat::STATUS SetBorder(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (length < border::kLength) return 0;
  uint8_t* border = EditableCopy(r, length, c, out);
  if (!border) return kStatusOutOfMemory;
  MarkItemModified(c);
  // The last argument is 0 for a border that exists, whose present values are in the copy, and 1
  // for the new border made in SetParagraphProperty.
  return ParseBorderProperties(c->session, kSigBorder, border, c->text1, 0);
}

// Follows each graphic through its records: the graphic record opens the work, the caption,
// attribute, text and border records are changed as they pass and noted in flags, and the end of
// the group has FinishGraphicProperties complete it.
[[nodiscard]] plat::STATUS SetGraphicProperty(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c,
                                ReemitRecord* out) {
  switch (s) {
    case kSigGraphic:
      // The graphic before this one may still be pending if no group end closed it. It is finished
      // first, before the flags are used for the new graphic.
      if (plat::STATUS status = FinishGraphicProperties(c)) return status;
      c->graphic_pending = 1;
      // A text without "=" holds no key=value pair, so nothing can need a group. A graphic already
      // inside a graphic group needs no second one.
      if (!std::strchr(c->text1, '=') || Innermost(c) == kSigGraphic) return 0;
      // The begin record goes out ahead of the graphic record, and the flag notes that this group
      // still needs its end.
      c->group_153_open = 1;
      MarkItemModified(c);
      return AppendCDBegin(kSigGraphic, 1, &c->writer);
    case kSigCaption: return SetCaption(r, length, c, out);
    case kSigHtmlAttributes:
      // Set whether or not the text changes anything: the flag says that the graphic has an
      // attributes record, as border_done does for a border.
      c->graphic_html_done = 1;
      // The keys are "GraphicHTML" joined with the six names, such as "GraphicHTMLID=". Without
      // the prefix in the text a rebuild would change nothing.
      if (!FindNoCase(c->text1, "GraphicHTML")) return 0;
      return RebuildHtmlAttributes(r, length, "GraphicHTML", true, c, out);
    case kSigAltText: {
      if (c->alt_text_done) return 0;
      c->alt_text_done = 1;
      std::string text;
      if (!ReadValue(c->text1, "AltText=", &text)) return 0;
      return RebuildHeadAndText(r, length, alt_text::kHead, text, c, out);
    }
    case kSigBorder:
      c->border_done = 1;
      return SetBorder(r, length, c, out);
    case kSigEnd:
      // What the graphic lacks goes inside its own group.
      if (BegunSignature(r, length) != kSigGraphic) return 0;
      return FinishGraphicProperties(c);
    default: return 0;
  }
}

// Asked only before a new border is made; a border that is already there goes through SetBorder
// whatever keys the text holds.
bool AsksForBorder(const char* text) {
  return FindNoCase(text, "BorderStyle=") || FindNoCase(text, "BorderColor=") ||
         FindNoCase(text, "BorderEffects=") || FindNoCase(text, "BorderThickness");
}

[[nodiscard]] plat::STATUS SetParagraphProperty(uint16_t s, const uint8_t* r, uint32_t length, rtaction_info* c,
                                  ReemitRecord* out) {
  if (s == kSigBorder) return SetBorder(r, length, c, out);
  if (s != kSigPabReference || !c->node || !c->node->next) return 0;
  // Looks one record ahead for a border, either bare or opening its own group. When there is one,
  // nothing is added here: SetBorder changes it when the walk gets there, and a paragraph does not
  // end up with two.
  const cdrecord_info* next = c->node->next;
  if (next->record_type == kSigBorder) return 0;
  if (next->record_type == kSigBegin && BegunSignature(next->data, next->record_length) == kSigBorder) return 0;
  if (!AsksForBorder(c->text1)) return 0;
  // The new border starts as zeros with just the signature and length filled in; the parser
  // supplies the rest from the property text.
  uint8_t border[border::kLength] = {};
  WriteWord(border, kSigBorder);
  WriteWord(border + kRecordLengthField, border::kLength);
  if (plat::STATUS status = ParseBorderProperties(c->session, kSigBorder, border, c->text1, 1)) return status;
  MarkItemModified(c);
  return AppendCDRecord(border, kSigBorder, border::kLength, &c->writer);
}

[[nodiscard]] plat::STATUS SetRuleProperty(uint16_t s, const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  if (s == kSigHorizontalRule) {
    if (length < rule::kLength) return 0;
    uint8_t* rule = EditableCopy(r, length, c, out);
    if (!rule) return kStatusOutOfMemory;
    return ParseGraphicProperties(c->session, s, rule, c->text1, 0);
  }
  if (s == kSigHtmlAttributes && FindNoCase(c->text1, "HRHTML"))
    return RebuildHtmlAttributes(r, length, "HRHTML", false, c, out);
  return 0;
}

void SetCSSLength(uint8_t* at, const std::string& text) {
  CSSLength value;
  // The value goes through a local because a field in the record's bytes need not be aligned for a
  // CSSLength. Loading the present value first keeps whatever the parser does not set.
  std::memcpy(&value, at, sizeof value);
  ParseCSSLength(&value, text.c_str(), 0);
  std::memcpy(at, &value, sizeof value);
}

void SetDouble(uint8_t* at, const std::string& text) {
  // Reads the leading number: "12.5px" gives 12.5, and a text that starts with no number gives 0.
  const double value = std::atof(text.c_str());
  std::memcpy(at, &value, sizeof value);
}

// The end of the last field written, the right offset: a double at 64 takes bytes 64 to 71.
constexpr uint32_t kPositionLength = 72;
// The width at 2 and the height at 14 lie 12 bytes apart, so the height's room ends at 26.
constexpr uint32_t kBoxSizeLength = 26;

void SetLayerPosition(uint8_t* r, uint32_t length, const char* properties) {
  if (length < kPositionLength) return;
  std::string v;
  // A negative index keeps its two's complement form: "-1" is stored as 0xFFFFFFFF.
  if (ReadValue(properties, "ZIndex=", &v)) WriteDword(r + 4, uint32_t(std::atol(v.c_str())));
  if (ReadValue(properties, "Top=", &v)) SetCSSLength(r + 8, v);
  if (ReadValue(properties, "Left=", &v)) SetCSSLength(r + 20, v);
  if (ReadValue(properties, "Scheme=", &v)) {
    static const struct { const char* word; uint8_t scheme; } schemes[] = {
        {"absolute", 1}, {"static", 0}, {"relative", 2}, {"fixed", 3}};
    // A word that is not in the table leaves the scheme byte as it was.
    for (const auto& s : schemes)
      if (CompareAsciiNoCase(v.c_str(), s.word) == 0) r[2] = s.scheme;
  }
  if (ReadValue(properties, "BrowserLeftOffset=", &v)) SetDouble(r + 56, v);
  if (ReadValue(properties, "BrowserRightOffset=", &v)) SetDouble(r + 64, v);
}

void SetLayerSize(uint8_t* r, uint32_t length, const char* properties) {
  if (length < kBoxSizeLength) return;
  std::string v;
  if (ReadValue(properties, "Width=", &v)) SetCSSLength(r + 2, v);
  if (ReadValue(properties, "Height=", &v)) SetCSSLength(r + 14, v);
}

void SetBackgroundRepeat(uint8_t* r, uint32_t length, const char* properties) {
  std::string v;
  // The length test protects the write to r[2] below.
  if (length < 3 || !ReadValue(properties, "BackgroundRepeat=", &v)) return;
  const char* t = v.c_str();
  // "once" and "tile" must match whole, the others by their beginning, so "vertical" and "vert"
  // both give 2. An unknown word changes nothing.
  if (CompareAsciiNoCase(t, "once") == 0) r[2] = 1;
  else if (CompareAsciiNoCase(t, "tile") == 0) r[2] = 4;
  else if (FindNoCase(t, "vert") == t) r[2] = 2;
  else if (FindNoCase(t, "horiz") == t) r[2] = 3;
  else if (FindNoCase(t, "cente") == t) r[2] = 6;
  else if (FindNoCase(t, "size") == t) r[2] = 5;
}

constexpr uint32_t kResourceHead = 26;

// The background picture's resource: its name (after the two hints) replaced.
[[nodiscard]] plat::STATUS SetBackgroundImage(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  std::string name;
  // Resource records serve other purposes too, so only one directly inside the kSigLayer99 group
  // with exactly these three values is taken for the picture; any other passes unchanged.
  if (length < kResourceHead || Innermost(c) != kSigLayer99 || RecordDword(r, length, 4) != 0 ||
      RecordWord(r, length, 8) != 3 || RecordWord(r, length, 10) != 19)
    return 0;
  if (!ReadValue(c->text1, "BackgroundImage=", &name)) return 0;
  // The two hint lengths are added in 32 bits, since the sum of two words can pass 65,535. Hints
  // that overrun the record leave it unchanged.
  const uint32_t hints = uint32_t(RecordWord(r, length, 14)) + RecordWord(r, length, 16);
  if (kResourceHead + hints > length) return 0;
  const size_t total = kResourceHead + hints + name.size();
  if (total + 1 > 0xFFFF) return kStatusBadInput;
  const uint32_t padded = uint32_t(total + (total & 1));
  uint8_t* record = Replacement(c, out, padded);
  if (!record) return kStatusOutOfMemory;
  // The head and hints stay and the new name follows them; anything behind the hints in the old
  // record is dropped. With hints of 4 and 0 bytes and a name of 9 the total is 26 + 4 + 9 = 39,
  // stored as 39 and emitted as 40.
  std::memcpy(record, r, kResourceHead + hints);
  std::memcpy(record + kResourceHead + hints, name.data(), name.size());
  WriteWord(record + 12, uint16_t(name.size()));
  WriteWord(record + kRecordLengthField, uint16_t(total));
  out->length = padded;
  MarkItemModified(c);
  return 0;
}

// The node of the layer's own HTML attributes record, or none: the records
// after the layer record up to the group of the next layer or the layer's end.
const cdrecord_info* LayerAttributes(const cdrecord_info* layer) {
  for (const cdrecord_info* n = layer ? layer->next : nullptr; n; n = n->next) {
    if (n->record_type == kSigHtmlAttributes) return n;
    if (n->record_type == kSigLayer) return nullptr;
    // Both begin and end records name the signature of their group, so one test covers the next
    // layer's start and this layer's end. Groups of other kinds are walked through.
    if ((n->record_type == kSigBegin || n->record_type == kSigEnd) &&
        BegunSignature(n->data, n->record_length) == kSigLayer)
      return nullptr;
  }
  return nullptr;
}

// A layer without HTML attributes gets them right behind its layer record,
// where a layer keeps them.
[[nodiscard]] plat::STATUS AddLayerHtmlAttributes(const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  // Each layer record starts afresh, so that one layer's attributes do not count for the next.
  c->layer_html_done = 0;
  if (!FindNoCase(c->text1, "LayerHTML") || LayerAttributes(c->node)) return 0;
  c->layer_html_done = 1;
  // Appended records go out ahead of the record being walked. To get the attributes behind the
  // layer record, that record is appended here by hand first, and its own re-emission is then
  // cancelled with a length of 0; otherwise it would appear twice.
  if (plat::STATUS status = AppendCDRecord(r, kSigLayer, length, &c->writer)) return status;
  out->length = 0;
  MarkItemModified(c);
  return WriteLayerHtmlAttributes(c);
}

[[nodiscard]] plat::STATUS SetLayerProperty(uint16_t s, const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  uint8_t* copy = nullptr;
  switch (s) {
    case kSigPosition:
    case kSigBoxSize:
    case kSigLayer99:
      // The three fixed-layout records share one path: copy, then let the matching helper write
      // the given keys. When no key applies, or the record is too short for its helper, the copy
      // goes out equal to the original.
      copy = EditableCopy(r, length, c, out);
      if (!copy) return kStatusOutOfMemory;
      if (s == kSigPosition) SetLayerPosition(copy, length, c->text1);
      if (s == kSigBoxSize) SetLayerSize(copy, length, c->text1);
      if (s == kSigLayer99) SetBackgroundRepeat(copy, length, c->text1);
      return 0;
    case kSigResource: return SetBackgroundImage(r, length, c, out);
    case kSigLayer: return AddLayerHtmlAttributes(r, length, c, out);
    case kSigHtmlAttributes:
      c->layer_html_done = 1;
      if (!FindNoCase(c->text1, "LayerHTML")) return 0;
      return RebuildHtmlAttributes(r, length, "LayerHTML", false, c, out);
    default: return 0;
  }
}

// A new HTML attributes record of the link's given keys, before its end.
[[nodiscard]] plat::STATUS WriteLinkHtmlAttributes(rtaction_info* c) {
  HtmlAttributeTexts texts;
  for (int i = 0; i < html_attributes::kCount; ++i) {
    ReadValue(c->text1, kHtmlKeys[i], &texts.values[i]);
    texts.total += uint32_t(texts.values[i].size());
  }
  const uint32_t total = html_attributes::kHead + texts.total;
  // The same bound as in RebuildHtmlAttributes: the padded length must still fit a word.
  if (total + 1 > 0xFFFF) return kStatusBadInput;
  const uint32_t padded = total + (total & 1);
  auto* record = static_cast<uint8_t*>(TARNO_ALLOC(c->session, padded + 1, 1));
  if (!record) return kStatusOutOfMemory;
  WriteWord(record, kSigHtmlAttributes);
  LayOutHtmlAttributes(record, texts);
  // Written after LayOutHtmlAttributes so that the padded length is the one that stands in the
  // record.
  WriteWord(record + kRecordLengthField, uint16_t(padded));
  const plat::STATUS status = AppendCDRecord(record, kSigHtmlAttributes, padded, &c->writer);
  // The block remains this routine's own and is given back whether or not the append succeeded,
  // which is why the status is kept until the end.
  TARNO_FREE(c->session, record);
  c->link_html_done = 1;
  MarkItemModified(c);
  return status;
}

// Works along the link from begin to end: the begin adds a missing target frame, the records
// between are changed in place, and the end adds the attributes if none were met. link_html_done
// carries that last fact from the begin to the end.
[[nodiscard]] plat::STATUS SetLinkProperty(uint16_t s, const uint8_t* r, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  std::string frame;
  switch (s) {
    case kSigHotspotBeginV4: {
      c->link_html_done = 0;
      const cdrecord_info* next = c->node ? c->node->next : nullptr;
      // A frame right behind the begin is left for the kSigTargetFrame case below, which replaces
      // its text; adding one here would give the link two.
      if ((next && next->record_type == kSigTargetFrame) || !ReadValue(c->text1, "Target=", &frame)) return 0;
      if (alt_text::kHead + frame.size() > 0xFFFF - 1) return kStatusBadInput;
      // The begin is written by hand before the new frame, and out->length = 0 below keeps it from
      // being emitted again, as in AddLayerHtmlAttributes.
      if (plat::STATUS status = AppendCDRecord(r, s, length, &c->writer)) return status;
      const uint32_t total = alt_text::kHead + uint32_t(frame.size());
      // Zeroed room for the total and a pad byte, which the append below includes when the total
      // is odd.
      auto* record = static_cast<uint8_t*>(TARNO_ALLOC(c->session, total + 2, 1));
      if (!record) return kStatusOutOfMemory;
      WriteWord(record, kSigTargetFrame);
      WriteWord(record + kRecordLengthField, uint16_t(total));
      WriteWord(record + 4, uint16_t(frame.size()));
      std::memcpy(record + alt_text::kHead, frame.data(), frame.size());
      const plat::STATUS status = AppendCDRecord(record, kSigTargetFrame, total + (total & 1), &c->writer);
      TARNO_FREE(c->session, record);
      out->length = 0;
      MarkItemModified(c);
      return status;
    }
    case kSigTargetFrame:
      if (!ReadValue(c->text1, "Target=", &frame)) return 0;
      return RebuildHeadAndText(r, length, alt_text::kHead, frame, c, out);
    case kSigHtmlAttributes:
      // Returning without setting the flag does no harm: the end record makes the same key test
      // and adds nothing either.
      if (!HoldsAnyHtmlKey(c->text1)) return 0;
      c->link_html_done = 1;
      return RebuildHtmlAttributes(r, length, "", false, c, out);
    case kSigHotspotEndV4:
      if (c->link_html_done || !HoldsAnyHtmlKey(c->text1)) return 0;
      return WriteLinkHtmlAttributes(c);
    default: return 0;
  }
}

}  // namespace

// Handles one record of the target with text1 as the property text. The element type is in number1
// here, while PerformGetTargetProperties takes it from number2. A record is left alone, changed
// through `out`, or preceded by records appended to the writer.
[[nodiscard]] plat::STATUS PerformSetTargetProperties(const uint8_t* r, uint16_t s, uint32_t length, rtaction_info* c,
                                        ReemitRecord* out) {
  if (!c->text1) return 0;
  switch (c->number1) {
    case CHUNK_GRAPHIC: return SetGraphicProperty(r, s, length, c, out);
    // The paragraph kinds share one routine, which deals with the border alone.
    case CHUNK_PARAGRAPH:
    case CHUNK_PARAGRAPHLIST:
    case CHUNK_TEXTPARAGRAPH:
    case CHUNK_BULLETLIST:
    case CHUNK_NUMBERLIST:
    case CHUNK_PRESECTIONPARAGRAPH:
    case CHUNK_PRETABLEPARAGRAPH:
      return SetParagraphProperty(s, r, length, c, out);
    case CHUNK_HR: return SetRuleProperty(s, r, length, c, out);
    case CHUNK_LAYER: return SetLayerProperty(s, r, length, c, out);
    case CHUNK_URLLINK: return SetLinkProperty(s, r, length, c, out);
    default: return 0;
  }
}
