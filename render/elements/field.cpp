// Fields of forms and subforms: a field record with its companion records,
// alone or in a BEGIN/END group, rendered as the value of the field-values
// note: plain text by default, or a disabled form control ("OpenFormElement="
// or a field of an embedded control); keyword fields as their choices with
// the stored values chosen. While a design is rendered into rich text the
// field's own records are copied instead. Names, choices and values come
// from documents and are escaped.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "format/field_layout.h"
#include "platform/item.h"
#include "render/elements/elements.h"
#include "render/elements/table_internal.h"
#include "render/render_parts.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint16_t kEmbeddedControlHotspot = 28;  // V4 hotspot type of an embedded control
constexpr uint16_t kStoredValueMax = 0xFFFF;      // bytes of a stored value read (a text list entry's most)

bool IsFieldPart(uint16_t s) {
  return s == kSigFieldFFF7 || s == kSigField || s == kSigFieldFFB0 || s == kSigFieldFFFE ||
         s == kSigHtmlAttributes || s == kSigFieldHint || s == kSigColourMarker;
}

// The records of one field and where rendering goes on.
struct field_records {
  std::vector<cdrecord_info*> all;  // in order, with the group's BEGIN and END
  cdrecord_info* field = nullptr;
  cdrecord_info* extension = nullptr;
  cdrecord_info* extension2 = nullptr;
  cdrecord_info* hint = nullptr;
  cdrecord_info* control = nullptr;
  cdrecord_info* resume = nullptr;  // CurrentRecord afterwards
};

void Note(field_records& f, cdrecord_info* r) {
  f.all.push_back(r);
  switch (r->record_type) {
    case kSigField: f.field = r; break;
    case kSigFieldFFB0: f.extension = r; break;
    case kSigFieldFFFE: f.extension2 = r; break;
    case kSigFieldHint: f.hint = r; break;
    case kSigFieldFFF7: f.control = r; break;
    default: break;
  }
}

// The field's own records from `first` on, up to the first record that is
// none of them; the last one, or null when `first` is none.
cdrecord_info* NoteParts(field_records& f, cdrecord_info* first) {
  cdrecord_info* last = nullptr;
  for (cdrecord_info* r = first; r && IsFieldPart(r->record_type); r = r->next) {
    Note(f, r);
    last = r;
  }
  return last;
}

// A group is walked to its END and left behind it; a group without an END
// ends at the first record that is not the field's. A call at one of the
// field's records leaves CurrentRecord on the last of them.
field_records Gather(cdrecord_info* start) {
  field_records f;
  if (start->record_type == kSigBegin) {
    cdrecord_info* end = start->next;
    while (end && end->record_type != kSigEnd) end = end->next;
    if (end) {
      f.all.push_back(start);
      for (cdrecord_info* r = start->next; r != end; r = r->next) Note(f, r);
      f.all.push_back(end);
      f.resume = end->next;
      return f;
    }
    cdrecord_info* last = NoteParts(f, start->next);
    f.resume = last ? last->next : start->next;
    return f;
  }
  cdrecord_info* last = NoteParts(f, start);
  f.resume = last ? last : start;
  return f;
}

bool InEmbeddedControl(const cdrecord_info* start, const field_records& f) {
  const cdrecord_info* before = start->prev;
  if (before && before->record_type == kSigHotspotBeginV4 &&
      RecordWord(before, kHotspotKind) == kEmbeddedControlHotspot)
    return true;
  if (start->record_type == kSigBegin && RecordWord(start, kGroupSignature) == kSigHotspotBeginV4) return true;
  return f.control != nullptr;
}

// The design's field copied into the rich text being written: the text
// rendered so far goes first.
uint16_t CopyFieldRecords(render_info* c, const field_records& f) {
  if (MainTextLength(c) > 0) {
    if (const uint16_t status = RunFlushSteps(c, 0, 0)) return status;
    ResetOutputBuffer(c, kMainOutput, 0);
  }
  if (c->RecordOutput != 2 || !c->ActionContext) return 0;
  for (const cdrecord_info* r : f.all) {
    const auto status = static_cast<uint16_t>(
        AppendCDRecord(r->data, r->record_type, r->record_length, ActionWriter(c->ActionContext)));
    if (status) return status;
  }
  return 0;
}

struct text_part {
  const char* text = "";
  uint16_t length = 0;
};

// The field record's texts: its name and its keyword list.
struct field_texts {
  text_part name;
  const uint8_t* list = nullptr;
  uint32_t list_length = 0;
};

field_texts FieldTexts(const cdrecord_info* field) {
  field_texts t;
  const uint32_t name_at = cdfield::kFixed + RecordWord(field, cdfield::kDefaultLength) +
                           RecordWord(field, cdfield::kTranslationLength) +
                           RecordWord(field, cdfield::kValidationLength);
  const uint16_t name_length = RecordWord(field, cdfield::kNameLength);
  if (uint64_t{name_at} + name_length > field->record_length) return t;
  t.name = {reinterpret_cast<const char*>(field->data + name_at), name_length};
  const uint32_t list_at = name_at + name_length + RecordWord(field, cdfield::kDescriptionLength);
  const uint32_t list_length = RecordWord(field, cdfield::kChoicesLength);
  if (uint64_t{list_at} + list_length > field->record_length) return t;
  t.list = field->data + list_at;
  t.list_length = list_length;
  return t;
}

void OutText(render_info* c, text_part p) { OutEscaped(c, p.text, p.length); }

// The stored values of the field on the field-values note.
std::vector<std::string> StoredValues(render_info* c, const std::string& name) {
  std::vector<std::string> values;
  const plat::NOTEHANDLE note = c->Session->Globals ? c->Session->Globals->lookup_note : 0;
  if (!note || name.empty()) return values;
  const uint16_t count = plat::ItemTextListCount(note, name.c_str());
  // Read whole: a value cut short could equal an entry it is not.
  std::vector<char> value(kStoredValueMax);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t n = plat::ItemGetTextListEntry(note, name.c_str(), i, value.data(), kStoredValueMax);
    values.emplace_back(value.data(), std::min<size_t>(n, kStoredValueMax));
  }
  return values;
}

bool Chosen(const std::vector<std::string>& stored, text_part value) {
  if (value.length == 0) return false;
  for (const std::string& s : stored)
    if (EqualsNoCase(s.data(), s.size(), value.text, value.length)) return true;
  return false;
}

// One entry of a keyword list: its shown part and its value (both the
// whole entry without a "|").
struct keyword_entry {
  text_part shown;
  text_part value;
  bool aliased = false;  // holds a "|"
};

// The number of entries the keyword list holds; 0 when its lengths do not fit.
uint16_t KeywordCount(const field_texts& t) {
  const uint16_t count = t.list_length >= 2 ? ReadWord(t.list) : 0;
  return 2u + 2u * count > t.list_length ? 0 : count;
}

// The entries of the keyword list, up to the first that overruns it.
std::vector<keyword_entry> KeywordEntries(const field_texts& t) {
  std::vector<keyword_entry> entries;
  const uint16_t count = KeywordCount(t);
  uint32_t text_at = 2u + 2u * count;
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t length = ReadWord(t.list + 2 + 2 * i);
    if (uint64_t{text_at} + length > t.list_length) break;
    const text_part entry{reinterpret_cast<const char*>(t.list + text_at), length};
    text_at += length;
    const auto* bar = static_cast<const char*>(std::memchr(entry.text, '|', entry.length));
    if (!bar) {
      entries.push_back({entry, entry, false});
      continue;
    }
    entries.push_back({{entry.text, static_cast<uint16_t>(bar - entry.text)},
                       {bar + 1, static_cast<uint16_t>(entry.text + entry.length - bar - 1)},
                       true});
  }
  return entries;
}

// A page that holds no form controls (an EPUB 2 book's) takes the chosen
// entries' shown parts as text.
void WriteChosenKeywords(render_info* c, const field_texts& t) {
  const std::vector<std::string> stored = StoredValues(c, std::string(t.name.text, t.name.length));
  bool first = true;
  for (const keyword_entry& e : KeywordEntries(t))
    if (Chosen(stored, e.value)) OutChosenText(c, e.shown.text, e.shown.length, &first);
}

// Keyword fields: a select list, or check boxes or radio buttons in a
// fieldset, in a table of the field's columns.
void WriteKeywords(render_info* c, const field_records& f, const field_texts& t) {
  if (IsEpub2BookPage(c)) {
    WriteChosenKeywords(c, t);
    return;
  }
  const uint16_t flags = RecordWord(f.field, cdfield::kFlags);
  const uint32_t style = RecordDword(f.extension, cdextfield::kFlags1);
  const uint32_t columns = f.extension ? ((style & cdextfield::kColumnMask) >> cdextfield::kColumnShift) + 1 : 1;
  const bool boxes = (flags & cdfield::kCheckBox) || (flags & cdfield::kRadio);
  // A select holds options only: its choices take no table and no breaks.
  const bool table = boxes && columns >= 2;
  const bool open_form = c->OptionFlagsB & OpenFormElement;
  const std::string name(t.name.text, t.name.length);
  const char* element = boxes ? "fieldset" : "select";
  const char* type = (flags & cdfield::kCheckBox) ? "checkbox" : "radio";
  const char* class_text = open_form ? " class=\"domino-field\"" : "";
  const char* end = c->EmptyTagEnd ? c->EmptyTagEnd : "";
  if (open_form) {
    Out(c, "<input name=\"%Surrogate_");
    OutText(c, t.name);
    OutFormat(c, "\" type=\"hidden\" value=\"1\"%s>", end);
  }
  const uint16_t count = KeywordCount(t);
  if (count == 0) return;
  if (boxes && WritesXhtml(c)) {
    // XHTML's fieldset takes neither a name nor disabled: its inputs carry both.
    OutFormat(c, "<%s style=\"display:inline-block;\"%s>", element, class_text);
  } else {
    OutFormat(c, "<%s name=\"", element);
    OutText(c, t.name);
    OutFormat(c, "\" style=\"display:inline-block;\" disabled=\"disabled\"%s%s>", class_text,
              (style & cdextfield::kListInterface) ? " multiple=\"multiple\"" : "");
  }
  if (table) Out(c, BorderlessTableStart(c));
  const std::vector<std::string> stored = StoredValues(c, name);
  const std::vector<keyword_entry> entries = KeywordEntries(t);
  for (uint16_t i = 0; i < entries.size(); ++i) {
    const keyword_entry& e = entries[i];
    const bool chosen = Chosen(stored, e.value);
    if (!boxes) {
      Out(c, "<option");
      if (e.aliased) {
        Out(c, " value=\"");
        OutText(c, e.value);
        Out(c, "\"");
      }
      OutFormat(c, "%s>", chosen ? " selected=\"selected\"" : "");
      OutText(c, e.shown);
      Out(c, "</option>");
    } else {
      OutFormat(c, "%s<label><input disabled=\"disabled\"%s%s type=\"%s\" name=\"", table ? "<td>" : "",
                chosen ? " checked=\"checked\"" : "", class_text, type);
      OutText(c, t.name);
      Out(c, "\" value=\"");
      OutText(c, e.value);
      OutFormat(c, "\"%s>", end);
      OutText(c, e.shown);
      OutFormat(c, "</label>%s", table ? "</td>" : "");
    }
    if (!boxes) continue;
    if (!table) {
      WriteLineBreak(c, 0, 0);
      CatchUpMainCursor(c);
    } else if ((i + 1) % columns == 0 && i + 1 < count) {
      Out(c, "</tr><tr>");  // a full row: the next entries start a row of their own
    }
  }
  if (table) Out(c, "</tr></table>");
  OutFormat(c, "</%s>", element);
}

// Text fields: the value, inside a disabled input for form elements and
// fields of embedded controls.
void WriteTextField(render_info* c, const field_records& f, const field_texts& t, bool in_control) {
  RAZAviZiredod* s = c->Session;
  const plat::NOTEHANDLE note = s->Globals ? s->Globals->lookup_note : 0;
  std::string value;
  if (note) {
    (void)FormatItemValue(s, 0, note, f.field, f.extension, 0, &value);  // a value that cannot be read is empty
  }
  const bool open_form = c->OptionFlagsB & OpenFormElement;
  // A page that holds no form controls (an EPUB 2 book's) takes the value as text.
  const bool input = (open_form || in_control) && !IsEpub2BookPage(c);
  const uint16_t hint_length = RecordWord(f.hint, cdfieldhint::kLength);
  const bool hinted = f.hint && hint_length && uint64_t{cdfieldhint::kText} + hint_length <= f.hint->record_length;
  if (input) {
    Out(c, "<input name=\"");
    OutText(c, t.name);
    if (hinted) {
      Out(c, "\" placeholder=\"");
      OutText(c, {reinterpret_cast<const char*>(f.hint->data + cdfieldhint::kText), hint_length});
    }
    Out(c, "\" value=\"");
  }
  if (!value.empty()) AppendTextAsHTML(c, value.c_str(), uint16_t(value.size()), nullptr, 0, 0, 0, 1, 1);
  if (!input) return;
  const char* class_text = !open_form ? "" : in_control ? " class=\"domino-field\"" : " class=\"domino-field notes-style\"";
  OutFormat(c, "\" disabled=\"disabled\"%s", class_text);
  const char* end = c->EmptyTagEnd ? c->EmptyTagEnd : "";
  const uint16_t width = RecordWord(f.control, cdembeddedctl::kWidth);
  if (f.control && width) {
    const uint16_t height = RecordWord(f.control, cdembeddedctl::kHeight);
    OutFormat(c, " style=\"%swidth:%upx;height:%upx;\"%s>", in_control ? "" : "color:inherit;",
              unsigned(width / 1440.0 * 96), unsigned(height / 1440.0 * 96), end);
  } else {
    OutFormat(c, "%s>", end);
  }
}

}  // namespace

uint16_t ProcessXMLField(render_info* c, uint16_t /*nested_kind*/) {
  if (!c || !c->CurrentRecord) return kStatusBadInput;
  cdrecord_info* start = c->CurrentRecord;
  const field_records f = Gather(start);
  c->CurrentRecord = f.resume;
  if (c->RecordOutput == 1 || c->RecordOutput == 2) {
    const uint16_t status = CopyFieldRecords(c, f);
    if (status && !c->WriteStatus) c->WriteStatus = status;
    if (status || c->RecordOutput == 2) return status;
  }
  ResetOutputBuffer(c, kSideBuffer1, 0);
  ResetOutputBuffer(c, kSideBuffer2, 0);
  CatchUpMainCursor(c);
  if (!f.field) return 0;
  const field_texts t = FieldTexts(f.field);
  const uint16_t type = RecordWord(f.field, cdfield::kDataType);
  const uint16_t flags = RecordWord(f.field, cdfield::kFlags);
  if (type == cdfield::kRichText) {
    AppendOutputFormat(c, kSideBuffer1, "name=\"%.*s\" rows=\"7\" cols=\"50\"", int(t.name.length), t.name.text);
  } else if ((type == cdfield::kText || type == cdfield::kTextList) && (flags & cdfield::kKeywords)) {
    WriteKeywords(c, f, t);
  } else if (type == cdfield::kText || type == cdfield::kTextList) {
    WriteTextField(c, f, t, InEmbeddedControl(start, f));
  }
  c->AtBlockStart = 0;
  return 0;
}
