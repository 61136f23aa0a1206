// Compound text (layout in compound_text.h).
#include "platform/compound_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "format/record_signatures.h"
#include "platform/charset.h"
#include "platform/composite.h"
#include "platform/form_fields.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/note_internal.h"
#include "platform/small_handles.h"
#include "platform/status.h"

namespace plat {
namespace {

constexpr uint16_t kPabDefinitionSize = 70;
constexpr uint32_t kMaxTextBytes = 16000;
constexpr size_t kMaxItemBytes = 40000;
constexpr uint16_t kRichText = 0x0001;
// How deep rich text fields may sit inside each other's rich text.
constexpr size_t kMaxRichTextDepth = 16;

void PutWord(std::string* out, size_t at, uint16_t v) {
  (*out)[at] = static_cast<char>(v & 0xFF);
  (*out)[at + 1] = static_cast<char>(v >> 8);
}
uint16_t GetWord(const char* p) {
  return static_cast<uint16_t>(static_cast<uint8_t>(p[0]) | static_cast<uint8_t>(p[1]) << 8);
}

// Records start at even offsets. The pad byte is not counted in the record's own length, so
// readers must add it again, as WriteItems does.
void AppendRecord(std::string* out, const char* record, uint32_t length) {
  out->append(record, length);
  if (length & 1) out->push_back('\0');
}

// The state behind one handle: records grow in memory, and the note is not written before
// WriteItems. max_pab must stay at or above each paragraph definition ID in records, since new IDs
// are taken from just past it.
struct CompoundText {
  NOTEHANDLE note = 0;
  std::string item;
  std::string records;
  uint16_t max_pab = 0;
  uint16_t own_pab = 0;  // the definition of added text, once written
  // Set once records holds a paragraph that text can go into; until then CompoundTextAddText
  // starts one itself.
  bool in_paragraph = false;

  void Paragraph() {
    // The definition is written once, and later paragraphs refer to it. With max_pab at 4 from a
    // rendered note, it gets ID 5 and max_pab follows.
    if (own_pab == 0) {
      own_pab = static_cast<uint16_t>(max_pab + 1);
      max_pab = own_pab;
      std::string def(kPabDefinitionSize, '\0');
      PutWord(&def, 0, kSigPabDefinition);
      PutWord(&def, 2, kPabDefinitionSize);
      PutWord(&def, 4, own_pab);
      PutWord(&def, 14, 1440);
      PutWord(&def, 18, 1440);
      PutWord(&def, 22, 720);
      records += def;
    }
    // The braces build a string of exactly two bytes, the signature and the length 2. Parentheses
    // would select the constructor that repeats one character.
    records += std::string{static_cast<char>(kSigParagraph), 2};
    std::string reference{static_cast<char>(kSigPabReference), 4, 0, 0};
    PutWord(&reference, 2, own_pab);
    records += reference;
    in_paragraph = true;
  }

  // Text records of at most kMaxTextBytes, cut between characters.
  void Text(const char* data, size_t length, uint32_t font_id) {
    NlsInfo* lmbcs = NlsProcessInfo();
    size_t at = 0;
    while (at < length) {
      size_t end = at;
      while (end < length) {
        const size_t step = NlsCharBytes(lmbcs, data + end, static_cast<uint32_t>(length - end));
        // Checked before the character is taken, so one of several bytes that would cross the
        // limit moves whole into the next record.
        if (end - at + step > kMaxTextBytes) break;
        end += step;
      }
      if (end == at) end = at + 1;  // one character longer than a record: never
      std::string record(8, '\0');
      PutWord(&record, 0, kSigText);
      // The length covers the 8-byte header and the text without the pad byte: 3 bytes of text
      // give 11, stored as 12. The limit of 16000 keeps it well inside 16 bits.
      PutWord(&record, 2, static_cast<uint16_t>(8 + end - at));
      std::memcpy(record.data() + 4, &font_id, 4);
      record.append(data + at, end - at);
      AppendRecord(&records, record.data(), static_cast<uint32_t>(record.size()));
      at = end;
    }
  }
};

detail::SmallHandleTable<CompoundText>& Texts() {
  static detail::SmallHandleTable<CompoundText> table;
  return table;
}

// ---- a note rendered with a form

[[nodiscard]] STATUS MaxPab(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  auto* max = static_cast<uint16_t*>(ctx);
  // Six bytes are the least that hold the ID word at offset 4.
  if (signature == kSigPabDefinition && length >= 6 && GetWord(record + 4) > *max) *max = GetWord(record + 4);
  return NOERROR;
}

// Gives 0 when there is no definition, so such records reserve no IDs. References are not counted
// here.
uint16_t HighestPab(const std::string& records) {
  uint16_t max = 0;
  // a damaged stream ends the count where it stops: the highest id seen so far stands
  (void)CompositeEnumerate(records.data(), static_cast<uint32_t>(records.size()), MaxPab, &max);
  return max;
}

const char* DisplaySeparator(uint16_t list_delimiters) {
  // Only the top four bits choose the separator: 0x2004 gives a comma. Any value not listed, 0
  // included, gives a semicolon.
  switch (list_delimiters & 0xF000) {
    case 0x1000: return " ";
    case 0x2000: return ",";
    case 0x4000: return "\n";
    case 0x5000: return "\n\n";
    default: return ";";
  }
}

// State of one rendering, shared by CopyRecord and the functions it calls for fields. Output
// gathers in out rather than in the target text, so a failed rendering can be dropped whole.
struct Render {
  NOTEHANDLE note;
  std::string out;
  uint16_t offset;      // added to the IDs of the records being copied
  uint16_t next_free;   // the first ID no copied record uses yet
  uint16_t max_used;
  std::vector<std::string> inserting;  // the rich text items being inserted, outermost first
};

[[nodiscard]] STATUS CopyRecord(void* ctx, const char* record, uint16_t signature, uint32_t length);

bool BeingInserted(const Render& r, const std::string& name) {
  return std::any_of(r.inserting.begin(), r.inserting.end(),
                     [&](const std::string& outer) { return store::SameName(outer, name); });
}

// The records of a rich text field, their IDs moved past all used so far.
// A field naming an item already being inserted (the item itself or one that
// holds it), or nested deeper than kMaxRichTextDepth, adds nothing.
void InsertRichText(Render& r, const std::string& name) {
  // CopyRecord calls back into this function for fields inside the inserted records; this test is
  // what ends that recursion.
  if (r.inserting.size() >= kMaxRichTextDepth || BeingInserted(r, name)) return;
  std::string records;
  // Leaves before the offset or the list of names is touched, so a missing or unreadable item
  // changes nothing.
  if (form::CompositeRecords(r.note, name.c_str(), &records) != NOERROR) return;
  // The enclosing records go on after this field and still need their own offset.
  const uint16_t saved = r.offset;
  r.offset = r.next_free;
  // The whole range is reserved before the records are copied, so a field nested in them starts
  // past it. With next_free at 4 and a highest ID of 2, these records become 5 and 6 and a nested
  // field begins at 7.
  r.next_free = static_cast<uint16_t>(r.next_free + HighestPab(records));
  r.inserting.push_back(name);
  if (CompositeEnumerate(records.data(), static_cast<uint32_t>(records.size()), CopyRecord, &r) != NOERROR) {
    // The records before the damage stay; the rest of the field is dropped.
  }
  r.inserting.pop_back();
  r.offset = saved;
}

void InsertValue(Render& r, const form::Field& field) {
  std::string text(65536, '\0');
  const uint32_t n = ItemConvertToText(r.note, field.name.c_str(), text.data(),
                                       static_cast<uint32_t>(text.size()), DisplaySeparator(field.list_delimiters));
  if (n == 0) return;
  // Borrowed only for its splitting into text records. No paragraph is started, so the value
  // continues the paragraph in which the field stood.
  CompoundText piece;
  piece.Text(text.data(), n, field.font_id ? field.font_id : COMPOUND_TEXT_DEFAULT_FONT);
  r.out += piece.records;
}

// Called for each record of the form's body and, through InsertRichText, of inserted items. Fields
// are replaced by the note's values, their companion records dropped, and everything else copied
// with its paragraph ID moved.
[[nodiscard]] STATUS CopyRecord(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  auto& r = *static_cast<Render*>(ctx);
  uint32_t header = 0;
  ReadRecordHeaderRaw(record, length, nullptr, nullptr, &header);
  if (signature == kSigField) {
    form::Field field;
    // A field record that does not parse is left out, and the rendering goes on.
    if (!form::ParseField(record, length, &field)) return NOERROR;
    if (field.data_type == kRichText)
      InsertRichText(r, field.name);
    else
      InsertValue(r, field);
    return NOERROR;
  }
  if (signature == kSigFieldFFB0 || signature == kSigFieldFFFE || signature == kSigFieldFFF7) return NOERROR;
  std::string copy(record, length);
  // The ID stands at offset 4 in a definition and right after the header in a reference; 0 means
  // the record carries none.
  const size_t id_at = signature == kSigPabDefinition ? 4 : signature == kSigPabReference ? header : 0;
  if (id_at && length >= id_at + 2) {
    const uint16_t id = static_cast<uint16_t>(GetWord(copy.data() + id_at) + r.offset);
    PutWord(&copy, id_at, id);
    // References count too, so an ID that is referred to but never defined is also kept out of
    // later use.
    if (id > r.max_used) r.max_used = id;
  }
  AppendRecord(&r.out, copy.data(), static_cast<uint32_t>(copy.size()));
  return NOERROR;
}

[[nodiscard]] STATUS WriteItems(const CompoundText& t) {
  std::string records = t.records;
  // A text to which nothing was added still produces an item, holding one empty paragraph.
  if (records.empty()) {
    CompoundText blank;
    blank.Paragraph();
    records = blank.records;
  }
  const uint16_t name_length = static_cast<uint16_t>(t.item.size());
  STATUS status = ItemDelete(t.note, t.item.data(), name_length);
  // Not finding an old item is the usual case for a new name.
  if (status != NOERROR && status != ERR_ITEM_NOT_FOUND) return status;
  size_t start = 0;
  while (start < records.size()) {
    // Whole records up to kMaxItemBytes (a longer record stands alone).
    size_t end = start;
    while (end < records.size()) {
      uint32_t length = 0;
      ReadRecordHeaderRaw(records.data() + end, static_cast<uint32_t>(records.size() - end), nullptr, &length, nullptr);
      // The pad byte of an odd record belongs to the step; without it the next header would be
      // read one byte early.
      const size_t step = length + (length & 1);
      // Full text records take 16008 bytes: two make 32016, a third would make 48024, so it opens
      // the next item.
      if (end > start && end - start + step > kMaxItemBytes) break;
      end += step;
    }
    status = ItemAppend(t.note, 0, t.item.data(), name_length, TYPE_COMPOSITE, records.data() + start,
                        static_cast<uint32_t>(end - start));
    if (status != NOERROR) return status;
    start = end;
  }
  return NOERROR;
}

}  // namespace

// The note is only remembered here. It must still be open at CompoundTextClose, which checks its
// handle again.
[[nodiscard]] STATUS CompoundTextCreate(NOTEHANDLE note, const char* item_name, HCOMPOUNDTEXT* text) {
  if (text == nullptr || item_name == nullptr || *item_name == '\0') return ERR_BAD_ARGUMENT;
  *text = 0;
  if (!NoteHandleValid(note)) return ERR_INVALID_HANDLE;
  auto t = std::make_unique<CompoundText>();
  t->note = note;
  t->item = item_name;
  *text = Texts().Add(std::move(t));
  return *text ? NOERROR : ERR_NO_MEMORY;
}

[[nodiscard]] STATUS CompoundTextAddText(HCOMPOUNDTEXT text, const char* data, uint32_t length, uint32_t font_id) {
  CompoundText* t = Texts().Get(text);
  if (t == nullptr) return ERR_INVALID_HANDLE;
  // Null data with length 0 is accepted; it still starts a paragraph if there is none yet.
  if (data == nullptr && length) return ERR_BAD_ARGUMENT;
  if (font_id == 0) font_id = COMPOUND_TEXT_DEFAULT_FONT;
  if (!t->in_paragraph) t->Paragraph();
  size_t start = 0;
  for (size_t i = 0; i < length; ++i) {
    if (data[i] != '\n') continue;
    // Testing i > start first keeps data[i - 1] within the current line. For "a\r\nb" the break is
    // at 2, the line ends at 1 and the next starts at 3. A CR without LF stays in the text.
    const size_t end = i > start && data[i - 1] == '\r' ? i - 1 : i;
    t->Text(data + start, end - start, font_id);
    t->Paragraph();
    start = i + 1;
  }
  // The rest after the last break. When the data ends in a break this adds no text, but the
  // paragraph opened for it remains.
  t->Text(data + start, length - start, font_id);
  return NOERROR;
}

[[nodiscard]] STATUS CompoundTextAddParagraph(HCOMPOUNDTEXT text) {
  CompoundText* t = Texts().Get(text);
  if (t == nullptr) return ERR_INVALID_HANDLE;
  t->Paragraph();
  return NOERROR;
}

[[nodiscard]] STATUS CompoundTextAddRenderedNote(HCOMPOUNDTEXT text, NOTEHANDLE note, NOTEHANDLE form_note,
                                   uint32_t /*flags*/) {
  CompoundText* t = Texts().Get(text);
  if (t == nullptr || !NoteHandleValid(note)) return ERR_INVALID_HANDLE;
  // Stays 0 when the caller gave the form, so only a form opened here is closed here.
  NOTEHANDLE opened = 0;
  if (form_note == 0) {
    STATUS status = form::OpenFormOf(note, &opened);
    if (status != NOERROR) return status;
    form_note = opened;
  }
  std::string body;
  STATUS status = form::CompositeRecords(form_note, "$Body", &body);
  // The body is held in a string of its own, so the form is no longer needed.
  if (opened) NoteClose(opened);
  if (status == ERR_ITEM_NOT_FOUND) return ERR_NOT_RENDERABLE;
  if (status != NOERROR) return status;
  Render r{note, {}, t->max_pab, 0, t->max_pab, {}};
  // With max_pab 1 and a body whose highest ID is 3, the body's IDs become 2 to 4 and next_free is
  // 4; ID 1 of the first inserted field then becomes 5.
  r.next_free = static_cast<uint16_t>(t->max_pab + HighestPab(body));
  if (CompositeEnumerate(body.data(), static_cast<uint32_t>(body.size()), CopyRecord, &r) != NOERROR)
    return ERR_NOT_RENDERABLE;
  t->records += r.out;
  // Either can be larger: next_free covers reserved ranges, max_used a reference to an ID that has
  // no definition.
  t->max_pab = std::max(r.max_used, r.next_free);
  // Text added next continues in the rendered note's last paragraph unless a new one is asked for.
  t->in_paragraph = true;
  return NOERROR;
}

[[nodiscard]] STATUS CompoundTextClose(HCOMPOUNDTEXT text) {
  CompoundText* t = Texts().Get(text);
  if (t == nullptr) return ERR_INVALID_HANDLE;
  if (!NoteHandleValid(t->note)) return ERR_INVALID_HANDLE;
  STATUS status = WriteItems(*t);
  if (status != NOERROR) return status;
  // Removed only after all items are written, since a failure must leave the handle valid.
  Texts().Remove(text);
  return NOERROR;
}

// Does not look at the note, so it also works after the note was closed.
[[nodiscard]] STATUS CompoundTextDiscard(HCOMPOUNDTEXT text) {
  return Texts().Remove(text) ? NOERROR : ERR_INVALID_HANDLE;
}

}  // namespace plat
