// Field values of a form's rich text: fields turned into their values for a
// rendered copy of a document, rich text fields switched to the HTML editor,
// and a rich text field no longer stored as MIME.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "richtext/engine/group_end.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// Field record (0xFF8A): flags, data type, font, the lengths of the
// variable parts, which follow the 36-byte fixed part in this order.
namespace field {
constexpr uint32_t kFlags = 4;
constexpr uint32_t kDataType = 6;
constexpr uint32_t kFont = 18;
constexpr uint32_t kDefaultLength = 22;
constexpr uint32_t kTranslationLength = 24;
constexpr uint32_t kValidationLength = 28;
constexpr uint32_t kNameLength = 30;
constexpr uint32_t kDescriptionLength = 32;
constexpr uint32_t kChoicesLength = 34;
constexpr uint32_t kFixed = 36;
constexpr uint16_t kKeywords = 0x0200;
constexpr uint16_t kCheckBoxes = 0x4000;
constexpr uint16_t kRadioButtons = 0x8000;
constexpr uint16_t kRichText = 1;
constexpr uint16_t kMimePart = 25;
constexpr uint16_t kText = 1280;
constexpr uint16_t kTextList = 1281;
}  // namespace field

// Field extension (0xFFB0).
namespace extension {
constexpr uint32_t kFlags = 4;
constexpr uint32_t kFlags2 = 8;
// Tested in the first flag value (offset 4). These are its two top bits, and kFrameStyle is the
// lower of them.
constexpr uint32_t kStyleBits = 0xC0000000;
constexpr uint32_t kFrameStyle = 0x40000000;
// This bit and the three after it are tested in the second flag value (offset 8), not in the one
// that holds the style bits.
constexpr uint32_t kTimeZone = 0x800;
constexpr uint32_t kColour = 0x100000;
constexpr uint32_t kHTMLEditor = 0x10000;
constexpr uint32_t kHTMLEditorCleared = 0x40;
}  // namespace extension

// Embedded control (0xFFF7).
constexpr uint32_t kControlWidth = 10;
constexpr uint32_t kControlHeight = 12;

// Keyword record (0xFF8F).
constexpr uint32_t kKeywordFont = 4;
constexpr uint32_t kKeywordCount = 8;
constexpr uint32_t kKeywordStyle = 10;
// One byte for each choice, '0' or '1', starts here. The list itself follows the marks: its count,
// its lengths and its texts.
constexpr uint32_t kKeywordMarks = 12;

constexpr const char kFieldClass[] = "domino-field";
constexpr uint16_t kEditorSuffixLength = 3;  // "_EF"

uint16_t FieldWord(const cdrecord_info* node, uint32_t at) { return RecordWord(node->data, node->record_length, at); }

// The parts of a field record, each held to the record.
struct FieldParts {
  uint16_t flags;
  uint16_t type;
  // Offsets count from the start of the record, so they hold for any copy that keeps the bytes
  // before them unchanged.
  uint32_t name_at;
  uint32_t name_length;
  uint32_t choices_at;
  uint32_t choices_length;
};

// Finds the variable parts by adding up the lengths before them. With default 10, translation 0,
// validation 4, name 6, description 5 and choices 8, the name is at 36 + 14 = 50 and the choices
// at 50 + 6 + 5 = 61, so the record must have at least 69 bytes. On false the parts may be partly
// filled and must not be used.
bool ReadFieldParts(const uint8_t* record, uint32_t length, FieldParts* p) {
  if (length < field::kFixed) return false;
  p->flags = RecordWord(record, length, field::kFlags);
  p->type = RecordWord(record, length, field::kDataType);
  const uint32_t before = RecordWord(record, length, field::kDefaultLength) +
                          RecordWord(record, length, field::kTranslationLength) +
                          RecordWord(record, length, field::kValidationLength);
  p->name_at = field::kFixed + before;
  p->name_length = RecordWord(record, length, field::kNameLength);
  p->choices_at = p->name_at + p->name_length + RecordWord(record, length, field::kDescriptionLength);
  p->choices_length = RecordWord(record, length, field::kChoicesLength);
  return p->choices_at + p->choices_length <= length;
}

// A BEGIN or END of whatever kind counts as a member here; CollectGroup relies on ClosesField to
// tell which END finishes the field.
bool IsGroupMember(uint16_t s) {
  return s == kSigField || s == kSigFieldFFB0 || s == kSigFieldFFFE || s == kSigFieldFFF7 || IsBeginRecord(s) ||
         IsEndRecord(s);
}

// Accepts the same two signatures that StartsFieldGroup accepts in a BEGIN, so a group begun for
// the embedded control (0xFFF7) is closed like one begun for the field.
bool ClosesField(const cdrecord_info* n) {
  if (!IsEndRecord(n->record_type)) return false;
  const uint16_t closed = FieldWord(n, kGroupSignature);
  return closed == kSigField || closed == kSigFieldFFF7;
}

// The records of a field's group from the node on.
struct FieldGroup {
  // The pointers refer to nodes of the record list being walked; the group owns none of them.
  cdrecord_info* field;
  cdrecord_info* extension;
  cdrecord_info* extension2;
  cdrecord_info* control;
  cdrecord_info* end;   // the END that closes it, or null
  // Set whenever `field` is set, because CollectGroup advances it before it looks at the
  // signature.
  cdrecord_info* last;  // its last record
};

bool EndsFieldGroup(uint16_t s) { return IsTextSignature(s) || s == kSigParagraph; }

// The END that closes the field's BEGIN at `begin`; null when a text or
// paragraph comes first, or the END closes no field.
const cdrecord_info* FieldGroupEnd(const cdrecord_info* begin) {
  const cdrecord_info* end = ClosingEnd(begin, EndsFieldGroup);
  return end && ClosesField(end) ? end : nullptr;
}

// A field begun by a BEGIN runs to its END, whatever stands inside (HTML
// attributes, field data of other kinds): it is taken whole. Without one,
// the field's own records make the group.
FieldGroup CollectGroup(cdrecord_info* from) {
  FieldGroup g{};
  // Null for a field that starts without a BEGIN, and also for a BEGIN whose END is not found;
  // both then go by the stricter member test in the loop.
  const cdrecord_info* closing = IsBeginRecord(from->record_type) ? FieldGroupEnd(from) : nullptr;
  // A node with a record length of 0 ends the walk like the end of the list.
  for (cdrecord_info* n = from; n && n->record_length; n = n->next) {
    const uint16_t s = n->record_type;
    if (!closing && (EndsFieldGroup(s) || !IsGroupMember(s))) break;
    g.last = n;
    // The first record of each kind wins; a later one inside the same group does not replace it.
    if (s == kSigField && !g.field) g.field = n;
    if (s == kSigFieldFFB0 && !g.extension) g.extension = n;
    if (s == kSigFieldFFFE && !g.extension2) g.extension2 = n;
    if (s == kSigFieldFFF7 && !g.control) g.control = n;
    // With a known closing END, just that node finishes the group, so the ENDs of groups nested
    // inside are passed over. Without one, the first END that closes a field does.
    if (closing ? n == closing : ClosesField(n)) {
      g.end = n;
      break;
    }
  }
  return g;
}

// An embedded control record (0xFFF7) on its own does not start a group, although a BEGIN naming
// it does and CollectGroup takes it as a member.
bool StartsFieldGroup(const uint8_t* record, uint16_t s, uint32_t length) {
  if (s == kSigField || s == kSigFieldFFB0 || s == kSigFieldFFFE) return true;
  if (!IsBeginRecord(s)) return false;
  const uint16_t begun = BegunSignature(record, length);
  return begun == kSigField || begun == kSigFieldFFF7;
}

// Looks at the record directly before the node and no further; anything between the section's END
// and the field makes this false.
bool FollowsSectionEnd(const cdrecord_info* node) {
  const cdrecord_info* prev = node ? node->prev : nullptr;
  return prev && IsEndRecord(prev->record_type) && FieldWord(prev, kGroupSignature) == kSigSectionTitle;
}

// A choice of a keyword list: the text after its first "|", blanks trimmed,
// as an item of the field's value.
bool ChoiceInValue(const cdrecord_info* field, const char* choice, uint32_t length, const char* value,
                   uint16_t value_length) {
  // For "Red | R " the text after the bar is " R ", which is trimmed to "R" and looked up in the
  // value. Without a bar the whole choice is trimmed and looked up.
  const void* bar = std::memchr(choice, '|', length);
  if (bar) {
    const auto* after = static_cast<const char*>(bar) + 1;
    length -= uint32_t(after - choice);
    choice = after;
  }
  while (length && (*choice == ' ' || *choice == '\t')) ++choice, --length;
  while (length && (choice[length - 1] == ' ' || choice[length - 1] == '\t')) --length;
  return IsItemOfFieldValue(field, value, value_length, choice, uint16_t(length)) != 0;
}

// Marks the choices of a list (count, lengths, texts) found in the value.
void MarkChoices(const cdrecord_info* field, const uint8_t* list, uint32_t list_length, uint8_t* marks,
                 const char* value, uint16_t value_length) {
  // The count word must be inside the list before it can be read.
  if (list_length < 2) return;
  const uint16_t n = ReadWord(list);
  // The texts stand end to end after the count and the length words. For the choices "Yes" and
  // "No" the lengths are at 2 and 4, and the texts at 2 + 4 = 6 and 6 + 3 = 9.
  uint32_t text_at = 2 + 2u * n;
  for (uint16_t i = 0; i < n && 2 + 2u * i + 2 <= list_length; ++i) {
    const uint16_t choice_length = ReadWord(list + 2 + 2 * i);
    // A text that runs past the list ends the marking; the choices from there on keep the mark
    // they had. Marks are set here but not cleared, so the caller fills them with '0' first.
    if (text_at + choice_length > list_length) break;
    if (ChoiceInValue(field, reinterpret_cast<const char*>(list + text_at), choice_length, value, value_length))
      marks[i] = '1';
    text_at += choice_length;
  }
}

// What the rendering steps share for one field. RenderFieldValues fills it and owns the work
// buffer, in which the keyword record and later the attributes record are built, one after the
// other.
struct RenderWork {
  rtaction_info* c;
  FieldGroup group;
  FieldParts parts;
  const uint8_t* field;
  uint32_t x;  // the first flag value of the field extension
  // kSegmentSize bytes. Its content is overwritten by the next record built, so a record must be
  // appended before another is started.
  uint8_t* work;
  std::string value;  // the field's value as text, until choice marks or a control take it
};

// The value text is also the operation's long answer: the last field's
// value stays for the caller unless its marks or control took it.
void SetValueText(RenderWork& w, std::string text) {
  w.value = std::move(text);
  AnswerActionText(w.c, w.value);
}
// Empties the long answer along with the text, since both go through SetValueText.
void ClearValueText(RenderWork& w) { SetValueText(w, {}); }

uint16_t KeywordStyle(const RenderWork& w) {
  uint16_t style = (w.parts.flags & field::kRadioButtons) ? 1 : 0;
  style |= int32_t(w.x) < 0 ? 16 : uint16_t(((w.x >> 28) & 3) * 16);
  style |= uint16_t(((w.x >> 25) & 7) * 2);
  return style;
}

// Writes the part before the marks. The record's length is left at zero here and filled in by
// RenderKeywords, once the whole size is known.
void KeywordHead(const RenderWork& w, uint16_t count) {
  std::memset(w.work, 0, kKeywordMarks);
  WriteWord(w.work, kSigKeywordChoices);
  std::memcpy(w.work + kKeywordFont, w.field + field::kFont, 4);
  WriteWord(w.work + kKeywordCount, count);
  WriteWord(w.work + kKeywordStyle, KeywordStyle(w));
}

// The keyword record of choices listed in the field.
uint32_t ListedKeywords(const RenderWork& w, uint16_t n) {
  const uint8_t* choices = w.field + w.parts.choices_at;
  const uint32_t length = n + w.parts.choices_length + 14;
  // 0 tells the caller that the record would be too long; a length that fits is at least 14, so
  // the two cannot be confused.
  if (length > kLongestConvertible) return 0;
  KeywordHead(w, n);
  // All choices start unmarked, and MarkChoices then sets those found in the value. The list is
  // copied with its own count word in front, and the marking reads the field's original list
  // rather than the copy.
  std::memset(w.work + kKeywordMarks, '0', n);
  std::memcpy(w.work + kKeywordMarks + n, choices, w.parts.choices_length);
  MarkChoices(w.group.field, choices, w.parts.choices_length, w.work + kKeywordMarks, w.value.data(),
              uint16_t(w.value.size()));
  return length;
}

// The keyword record of choices a formula computes on the rendered note;
// 1033 when they do not fit one record.
[[nodiscard]] plat::STATUS ComputedKeywords(const RenderWork& w, uint32_t* length) {
  RAZAviZiredod* session = w.c->session;
  // The formula stands behind the zero count word, hence the 2 bytes skipped here and taken off
  // the length. RenderKeywords has checked that the choices have at least those 2 bytes.
  const uint8_t* formula = w.field + w.parts.choices_at + 2;
  const uint32_t formula_length = w.parts.choices_length - 2;
  plat::FORMULAHANDLE compute = 0;
  if (plat::STATUS status = plat::FormulaComputeStart(formula, formula_length, &compute)) return status;
  plat::FormulaResult result{};
  plat::STATUS status = plat::FormulaComputeEvaluate(compute, session->Globals->lookup_note, &result);
  // Ended before the status is tested, so the computation is released after a failed evaluation
  // too.
  plat::FormulaComputeEnd(compute);
  if (status) return status;
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  // The value begins with a type word and then the list's count, so 4 bytes are needed before the
  // count is read. Anything else, a computed error included, goes to the single choice below.
  if (value && result.type == plat::TYPE_TEXT_LIST && !result.is_error && result.length >= 4) {
    // The size is the 12-byte head, the marks, and the value without its type word. For a value of
    // 20 bytes with 3 choices that is 12 + 3 + 18 = 33, the same as 20 + 3 + 10.
    const uint16_t count = ReadWord(value + 2);
    *length = result.length + count + 10;
    if (*length > kLongestConvertible) {
      // Kept in the status instead of returned at once, so that the value is still unlocked and
      // freed below.
      status = kStatusBufferTooSmall;
    } else {
      KeywordHead(w, count);
      std::memset(w.work + kKeywordMarks, '0', count);
      std::memcpy(w.work + kKeywordMarks + count, value + 2, result.length - 2);
      MarkChoices(w.group.field, value + 2, result.length - 2, w.work + kKeywordMarks, w.value.data(),
                  uint16_t(w.value.size()));
    }
  } else {
    // With no usable list, the field's own value becomes the one choice, already marked. The 17
    // bytes are the head (12), one mark, the count word and the length word; the value "Open"
    // gives 21.
    const uint16_t n = uint16_t(w.value.size());
    *length = n + 17u;
    KeywordHead(w, 1);
    w.work[kKeywordMarks] = '1';
    WriteWord(w.work + kKeywordMarks + 1, 1);
    WriteWord(w.work + kKeywordMarks + 3, n);
    std::memcpy(w.work + kKeywordMarks + 5, w.value.data(), n);
  }
  if (value) plat::MemUnlock(result.value);
  if (result.value) plat::MemFree(result.value);
  return status;
}

[[nodiscard]] plat::STATUS WriteKeywordFrame(const RenderWork& w) {
  // Reached with at least one of the two style bits set, so 2 means that just the higher one is;
  // with both set the style is 1.
  const uint16_t style = (w.x & extension::kFrameStyle) ? 1 : 2;
  return AppendKeywordFrameEnd(w.c, w.group.control, placeholder::kFieldValueKeywordFrameFlags, style);
}

[[nodiscard]] plat::STATUS RenderKeywords(RenderWork& w) {
  cdwriter_info* writer = &w.c->writer;
  // As an unsigned comparison this is true exactly when one or both of the top two bits are set,
  // the same test as against kStyleBits.
  const bool framed = w.x >= extension::kFrameStyle;
  if (framed)
    if (plat::STATUS status = AppendKeywordFrameBegin(writer)) return status;
  // The 2 bytes cover the count word read next, and keep the formula's length in ComputedKeywords
  // from wrapping below zero.
  if ((w.parts.flags & field::kKeywords) && w.parts.choices_length >= 2) {
    // A count of 0 means that no choices are listed and that a formula follows in their place.
    const uint16_t n = ReadWord(w.field + w.parts.choices_at);
    uint32_t length = 0;
    if (n) {
      length = ListedKeywords(w, n);
      if (!length) return kStatusBufferTooSmall;
    } else if (plat::STATUS status = ComputedKeywords(w, &length)) {
      return status;
    }
    // The marks now show the value, so the text written after the keywords must not repeat it.
    // This has to wait until the record is built, because both ways of building it read the value.
    ClearValueText(w);
    // The length field takes the exact size while the writer is given an even one: a record of 33
    // bytes says 33 and is appended as 34.
    WriteWord(w.work + kRecordLengthField, uint16_t(length));
    if (plat::STATUS status = AppendCDRecord(w.work, kSigKeywordChoices, length + (length & 1), writer)) return status;
  }
  return framed ? WriteKeywordFrame(w) : 0;
}

// Chooses the options by the first case that applies: colour, then time zone, then text. Colour
// and time zone need a field without keywords, check boxes or radio buttons; text needs a control
// record to take its size from. A colour control without such a record gets a fixed size.
[[nodiscard]] plat::STATUS RenderControl(RenderWork& w) {
  const cdrecord_info* control = w.group.control;
  const uint32_t flags2 = w.group.extension ? RecordDword(w.group.extension->data, w.group.extension->record_length,
                                                          extension::kFlags2)
                                            : 0;
  const bool plain = !(w.parts.flags & (field::kKeywords | field::kCheckBoxes | field::kRadioButtons));
  uint32_t width = control ? FieldWord(control, kControlWidth) : 0;
  uint32_t height = control ? FieldWord(control, kControlHeight) : 0;
  // Heights above 360 are reduced by 60, so 420 becomes 360; the reduced height is what the
  // options carry.
  if (height > 360) height -= 60;
  char options[128] = "";
  if (plain && (flags2 & extension::kColour)) {
    if (control)
      std::snprintf(options, sizeof options, "ColorCtl='yes' CtlWidth='%d' CtlHeight='%d'", int(width), int(height));
    else
      std::strcpy(options, "ColorCtl='yes' CtlWidth='1440' CtlHeight='360'");
  } else if (plain && (flags2 & extension::kTimeZone)) {
    std::strcpy(options, "TimeZoneCtl='yes'");
  } else if ((w.parts.type == field::kText || w.parts.type == field::kTextList) && control) {
    std::snprintf(options, sizeof options, "TextCtl='yes' CtlWidth='%d' CtlHeight='%d'", int(width), int(height));
  }
  // No control applies: the value is left in place for WriteValueText to write as ordinary text.
  if (!options[0]) return 0;
  const plat::STATUS status = CreateButton(35, 8, w.value.data(), uint16_t(w.value.size()), options,
                                           uint16_t(std::strlen(options)), w.value, w.c);
  // The value was handed to the control, so it is taken out of the text and the long answer,
  // whether or not the button was created.
  ClearValueText(w);
  return status;
}

// The value text in the field's font, with the field's class and name.
[[nodiscard]] plat::STATUS WriteValueText(RenderWork& w) {
  cdwriter_info* writer = &w.c->writer;
  rtbackend_info* backend = w.c->chunk->Item->Backend;
  // The BEGIN and END enclose the text together with the attributes record, which ties the class
  // and name to this text.
  if (plat::STATUS status = AppendCDBegin(kSigText, 0, writer)) return status;
  if (plat::STATUS status = AppendCDText(w.value.data(), uint16_t(w.value.size()), backend->TextTemplate, writer))
    return status;
  const uint32_t class_length = sizeof kFieldClass - 1;
  // The class and the name follow the head without a separator; their two lengths tell them apart.
  // One byte more than this is cleared, so that the padding of an odd record is zero. Unlike the
  // keyword record, this one states its padded length.
  const uint32_t exact = html_attributes::kHead + class_length + w.parts.name_length;
  std::memset(w.work, 0, exact + 1);
  WriteWord(w.work, kSigHtmlAttributes);
  WriteWord(w.work + kRecordLengthField, uint16_t(exact + (exact & 1)));
  WriteWord(w.work + html_attributes::kClassLength, uint16_t(class_length));
  WriteWord(w.work + html_attributes::kNameLength, uint16_t(w.parts.name_length));
  std::memcpy(w.work + html_attributes::kHead, kFieldClass, class_length);
  std::memcpy(w.work + html_attributes::kHead + class_length, w.field + w.parts.name_at, w.parts.name_length);
  if (plat::STATUS status = AppendCDRecord(w.work, kSigHtmlAttributes, exact + (exact & 1), writer)) return status;
  return AppendCDEnd(kSigText, 0, writer);
}

[[nodiscard]] plat::STATUS RenderGroup(RenderWork& w) {
  RAZAviZiredod* session = w.c->session;
  rtbackend_info* backend = w.c->chunk->Item->Backend;
  // Must come before the text is written, because WriteValueText passes this template to the
  // writer. The template belongs to the backend and keeps the font afterwards.
  std::memcpy(backend->TextTemplate + kTextFont, w.field + field::kFont, 4);
  std::string value;
  const plat::STATUS status =
      FormatItemValue(session, 0, session->Globals->lookup_note, w.group.field, w.group.extension, 0, &value);
  // Done before the status is tested, so the long answer is replaced even when formatting fails.
  SetValueText(w, std::move(value));
  if (status) return status;
  // Besides the keyword flag and an extension, this needs a style bit or exactly one of check
  // boxes and radio buttons. Without style bits, flags of 0x4200 qualify, while 0x0200 (neither)
  // and 0xC200 (both) go to RenderControl.
  const bool keyword = (w.parts.flags & field::kKeywords) && w.group.extension &&
                       ((w.x & extension::kStyleBits) ||
                        (!(w.parts.flags & field::kCheckBoxes) != !(w.parts.flags & field::kRadioButtons)));
  if (plat::STATUS status = keyword ? RenderKeywords(w) : RenderControl(w)) return status;
  // Also runs when keywords or a control took the value: the text is then empty, but the field's
  // class and name are still written.
  return WriteValueText(w);
}

}  // namespace

// Handles a whole field at its first record: collects the group, writes the rendered form through
// the context's writer, then drops the current record and notes how far the group reaches. Records
// that start no field, and fields whose record cannot be read, return 0 with the output untouched.
[[nodiscard]] plat::STATUS RenderFieldValues(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                               ReemitRecord* out) {
  if (!StartsFieldGroup(record, s, length) || !c->node || c->node->record_number <= c->field_kept_through) return 0;
  RAZAviZiredod* session = c->session;
  RenderWork w{};
  w.c = c;
  w.group = CollectGroup(c->node);
  // Removes the value of an earlier field from the long answer, even if this group turns out to
  // hold no field record.
  ClearValueText(w);
  if (!w.group.field) return 0;
  w.field = w.group.field->data;
  if (!ReadFieldParts(w.field, w.group.field->record_length, &w.parts)) return 0;
  // The name is answered before the field's type is looked at, so fields that are left as they are
  // report theirs too.
  AnswerShortText(&c->answer->third, w.field + w.parts.name_at, w.parts.name_length);
  // A field right after a section's END, and a rich text field, stay as
  // they are, whole.
  if (FollowsSectionEnd(c->node) || w.parts.type == field::kRichText || w.parts.type == field::kMimePart) {
    // The extension or field record inside a kept group would pass StartsFieldGroup by itself;
    // this number stops it from being rendered when the walk gets there.
    c->field_kept_through = w.group.last->record_number;
    return 0;
  }
  // Without an extension the flags stay 0, which means no frame and no style bits.
  if (w.group.extension)
    w.x = RecordDword(w.group.extension->data, w.group.extension->record_length, extension::kFlags);
  w.work = static_cast<uint8_t*>(TARNO_ALLOC(session, kSegmentSize, 1));
  if (!w.work) return kStatusOutOfMemory;
  const plat::STATUS status = RenderGroup(w);
  // Freed before the status is tested, so a failed rendering gives the buffer back as well.
  TARNO_FREE(session, w.work);
  if (status) return status;
  // The rendered records stand for the group up to its last record, so the number is set only
  // after rendering has succeeded.
  c->skip_through = w.group.last->record_number;
  out->length = 0;
  MarkValueModified(c);
  return 0;
}

namespace {

// The field record renamed to its name and "_EF".
[[nodiscard]] plat::STATUS RenameForEditor(const uint8_t* record, uint32_t length, const FieldParts& p, rtaction_info* c,
                             ReemitRecord* out) {
  // ReadFieldParts has held the name, description and choices to the record, so this is at most
  // `length` and the rest computed below cannot go negative.
  const uint32_t name_end = p.name_at + p.name_length;
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  // The new record is made in two steps: everything through the name plus the suffix, then that
  // plus the rest. With 60 bytes and a name ending at 44, the first gives 47 and the second 47 +
  // 16 = 63.
  if (plat::STATUS status = RebuildRecord(c, out, record, name_end, "_EF", kEditorSuffixLength, false, &rebuilt,
                                          &exact))
    return status;
  const uint32_t rest = length - name_end;
  // The description and choices after the new name.
  uint8_t* whole = nullptr;
  uint32_t whole_exact = 0;
  if (plat::STATUS status = RebuildRecord(c, out, rebuilt, exact, record + name_end, rest, false, &whole,
                                          &whole_exact))
    return status;
  WriteWord(whole + kRecordLengthField, uint16_t(out->length));
  // The description and choices are located by adding up lengths, so the longer name length is
  // enough to move them by 3; no stored offset needs changing.
  WriteWord(whole + field::kNameLength, uint16_t(p.name_length + kEditorSuffixLength));
  MarkValueModified(c);
  return 0;
}

}  // namespace

// Works across two records: the extension (0xFFB0) notes in field_marked whether its field uses
// the editor, and the field record that comes later acts on it. The extension therefore has to
// come first. With number 1 at 0 the flags and the name stay as they are, but the editor is still
// set up for a marked field.
[[nodiscard]] plat::STATUS SwitchFieldsToHTMLEditor(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                      ReemitRecord* out) {
  const bool switching = c->number1 != 0;
  if (s == kSigFieldFFB0 && length >= extension::kFlags2 + 4) {
    uint8_t* rebuilt = nullptr;
    uint32_t exact = 0;
    // Rebuilding with nothing added gives a copy that can be changed, as the record passed in is
    // const.
    if (plat::STATUS status = RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)) return status;
    out->length = length;
    uint32_t flags = ReadDword(rebuilt + extension::kFlags2);
    // Read before the bits are cleared on the next line; in the other order a field being switched
    // would not be marked.
    c->field_marked = (flags & extension::kHTMLEditor) ? 1 : 0;
    if (switching) flags &= ~(extension::kHTMLEditor | extension::kHTMLEditorCleared);
    WriteDword(rebuilt + extension::kFlags2, flags);
    MarkValueModified(c);
    return 0;
  }
  if (s != kSigField || !c->field_marked) return 0;
  // Cleared before the record is read, so one extension marks at most one field, even if that
  // field's parts are invalid.
  c->field_marked = 0;
  FieldParts p{};
  if (!ReadFieldParts(record, length, &p)) return 0;
  if (switching) {
    if (plat::STATUS status = RenameForEditor(record, length, p, c, out)) return status;
    p.name_length += kEditorSuffixLength;
    // The name must now be read from the rebuilt record, which holds the suffix. Its offset is
    // unchanged because nothing before the name moved: "Body" of length 4 becomes "Body_EF" of
    // length 7 at the same place.
    record = out->data;
  }
  const char* name = reinterpret_cast<const char*>(record + p.name_at);
  AnswerText& answer = c->answer->first;
  AnswerShortText(&answer, name, p.name_length);
  KavelRTItem* item = c->chunk->Item;
  if (plat::STATUS status = ItemCalls().SetupAlternateEditor(item, "CKeditor", answer.text.c_str(), uint16_t(p.name_length),
                                                       "RavelmontDefault"))
    return status;
  // The new name is listed only once the editor is set up: a refused switch
  // leaves "$Fields" as it was.
  if (!switching) return 0;
  return plat::ItemAppendTextListEntry(item->Handle, "$Fields", name, uint16_t(p.name_length));
}

// Changes the data type of the one named field from MIME part to rich text; other fields, and a
// missing name, leave the output untouched.
[[nodiscard]] plat::STATUS SwitchFieldFromMIME(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                 ReemitRecord* out) {
  FieldParts p{};
  if (s != kSigField || !ReadFieldParts(record, length, &p) || p.type != field::kMimePart) return 0;
  const char* wanted = c->text1;
  // Number 1 is the length of the wanted name. Requiring equal lengths makes the comparison below
  // cover the whole name: "Body" with 4 matches "BODY" but not "BodyText".
  if (!wanted || c->number1 < 0 || p.name_length != uint32_t(c->number1)) return 0;
  if (CompareAsciiNoCaseUpTo(reinterpret_cast<const char*>(record + p.name_at), wanted, p.name_length) != 0) return 0;
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  if (plat::STATUS status = RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)) return status;
  out->length = length;
  // Overwrites a word in place in the copy, so the record keeps its length and all its other
  // parts.
  WriteWord(rebuilt + field::kDataType, field::kRichText);
  MarkValueModified(c);
  return 0;
}
