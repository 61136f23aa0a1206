// Choice fields: the choices of a keyword record written as read-only form
// controls, radio buttons or check boxes in a frame, or the options of a
// combo box or list box; on a page that holds no form controls (an EPUB 2
// book's) the selected choices as text. Only the record is read: its choices
// and which of them are selected. Choice texts come from documents and are
// escaped.
#include <cstring>
#include <string>

#include "format/field_layout.h"
#include "render/elements/elements.h"
#include "render/elements/table_internal.h"
#include "render/render_parts.h"

namespace {

constexpr uint16_t kComboBox = 1, kListBox = 2;
constexpr uint16_t kSelectedOnly = 0, kSingleSelection = 1, kMultipleSelection = 2;
constexpr int kFrameHeightCut = 60;   // twips the control's height gives to its frame
constexpr int kListRowTwips = 360;    // the height of one row of a list box
constexpr uint32_t kColourValueEnd = 7;  // a colour record up to its blue byte

int Pixels(int twips) { return static_cast<int>(twips * 96.0 / 1440.0); }

struct part {
  const char* text = "";
  uint16_t length = 0;
};

// The shown part of a choice: before its first "|", blanks at the end cut;
// the whole choice without a "|" or when the "|" comes first.
part DisplayPart(part whole) {
  const auto* bar = static_cast<const char*>(std::memchr(whole.text, '|', whole.length));
  if (!bar || bar == whole.text) return whole;
  auto n = static_cast<uint16_t>(bar - whole.text);
  while (n && whole.text[n - 1] == ' ') --n;
  return {whole.text, n};
}

// The value part: after the first "|", blanks at its start skipped; the
// whole choice when nothing is left, without a "|" or when it comes first.
part ValuePart(part whole) {
  const auto* bar = static_cast<const char*>(std::memchr(whole.text, '|', whole.length));
  if (!bar || bar == whole.text) return whole;
  const char* end = whole.text + whole.length;
  const char* value = bar + 1;
  while (value < end && *value == ' ') ++value;
  if (value == end) return whole;
  return {value, static_cast<uint16_t>(end - value)};
}

// One call: the record, what the caller asked for and what the record says.
struct choice_call {
  render_info* c = nullptr;
  cdrecord_info* record = nullptr;
  uint16_t control = 0;
  uint16_t kind = 0;
  bool from_loop = false;  // the record loop's call: no record given
  bool alone = true;
  const cdrecord_info* size = nullptr;
  uint16_t flags = 0;
  uint16_t count = 0;
  uint16_t columns = 1;
  bool radio_table = false;
  const uint8_t* colour = nullptr;
  const uint8_t* background = nullptr;
  const char* class_text = "";
  bool frame_open = false;
  const char* container = nullptr;
  uint16_t row = 0;
};

bool Is(const cdrecord_info* r, uint16_t signature) { return r && r->record_type == signature; }

const uint8_t* ColourValue(const cdrecord_info* r, uint16_t signature) {
  return Is(r, signature) && r->record_length >= kColourValueEnd ? r->data + 2 : nullptr;
}

// The size record next to the keyword record, or among the three after it
// when the record belongs to a control.
void FindPlace(choice_call& k) {
  cdrecord_info* next = k.record->next;
  if (Is(next, kSigKeywordLayout)) k.size = next;
  k.alone = !k.size && !Is(k.record->prev, kSigHotspotBeginV4);
  if (k.alone || k.size) return;
  int steps = 0;
  for (const cdrecord_info* r = next; r && steps < 3; r = r->next, ++steps) {
    if (Is(r, kSigKeywordLayout)) {
      k.size = r;
      return;
    }
  }
}

// The colours of the choice texts: the last of each kind in a text group
// that follows, else the records right after the keyword record.
void FindColours(choice_call& k) {
  const cdrecord_info* next = k.record->next;
  const bool text_group = Is(next, kSigBegin) && (IsGroupOf(next, kSigBegin, kSigText) ||
                                                  IsGroupOf(next, kSigBegin, kSigTextRtl));
  if (text_group) {
    for (const cdrecord_info* r = next->next; r && !Is(r, kSigEnd); r = r->next) {
      if (const uint8_t* v = ColourValue(r, kSigColourMarker)) k.colour = v;
      if (const uint8_t* v = ColourValue(r, kSigBackgroundColour)) k.background = v;
    }
    return;
  }
  k.colour = ColourValue(next, kSigColourMarker);
  k.background = ColourValue(next, kSigBackgroundColour);
  if (!k.background && next) k.background = ColourValue(next->next, kSigBackgroundColour);
}

const char* FieldsetOrSelect(const choice_call& k) {
  return (k.flags & cdkeyword::kFieldsetBits) ? "fieldset" : "select";
}

// The container's disabled attribute: XHTML's fieldset takes none (its
// inputs are disabled each).
const char* ContainerDisabled(const choice_call& k) {
  const bool fieldset = std::strcmp(k.container, "fieldset") == 0;
  return fieldset && WritesXhtml(k.c) ? "" : " disabled=\"disabled\"";
}

int SizeWidth(const choice_call& k) { return Pixels(RecordWord(k.size, cdkeywordframe::kWidth)); }
int SizeHeight(const choice_call& k) {
  const int height = RecordWord(k.size, cdkeywordframe::kHeight) - kFrameHeightCut;
  return height > 0 ? Pixels(height) : 0;
}

void OpenContainer(choice_call& k) {
  render_info* c = k.c;
  if (!k.count || (k.control != kComboBox && k.control != kListBox)) return;
  if (!k.size) {
    k.container = FieldsetOrSelect(k);
    OutFormat(c, "<%s style=\"display:inline-block;\"%s%s>", k.container, ContainerDisabled(k), k.class_text);
  } else if (k.control == kListBox) {
    k.container = "select";
    const int rows = (RecordWord(k.size, cdkeywordframe::kHeight) + kFrameHeightCut) / kListRowTwips;
    OutFormat(c,
              "<select style=\"display:inline-block;width:%dpx;\" size=\"%d\" disabled=\"disabled\" "
              "multiple=\"multiple\"%s>",
              SizeWidth(k), rows, k.class_text);
  } else {
    k.container = FieldsetOrSelect(k);
    OutFormat(c, "<%s style=\"display:inline-block;width:%dpx;height:%dpx;\"%s%s>", k.container, SizeWidth(k),
              SizeHeight(k), ContainerDisabled(k), k.class_text);
  }
}

void OpenFrame(choice_call& k) {
  if (k.frame_open) return;
  k.frame_open = true;
  const uint16_t frame = k.flags & cdkeyword::kFrameMask;
  OutFormat(k.c,
            "<div style=\"display:inline-block;vertical-align:text-top;%s;position:relative;"
            "text-indent:0;top:auto;left:auto;width:auto;padding:2px;%s\">",
            frame == 0 ? "background:#f0f0f0" : "background:transparent",
            frame == cdkeyword::kFrameNone ? "border:none" : "border:1px solid #a0a0a0");
  if (k.radio_table) Out(k.c, BorderlessTableStart(k.c));
}

// The choices are the options of a select list (as WriteChoice decides).
bool WritesOptions(const choice_call& k) {
  return !k.alone && !k.from_loop && (k.control == kListBox || (k.control == kComboBox && k.kind == kSelectedOnly));
}

// A row holds as many choices as the record has columns: a full row ends
// before the next choice. Options stand in their select without breaks.
void RowRule(choice_call& k) {
  if (k.columns >= k.count || k.row < k.columns || WritesOptions(k)) return;
  if (k.radio_table) Out(k.c, "</tr><tr>");
  else WriteLineBreak(k.c, 0, 0);
  k.row = 0;
}

void OutValue(render_info* c, part p) { OutEscaped(c, p.text, p.length); }

// The text a written choice shows: its value in a text input and in the
// options that show their value, else its shown part.
part TextShown(const choice_call& k, part whole) {
  const bool shows_value = !k.alone && !k.from_loop &&
                           (k.kind == kSelectedOnly || (k.control == kListBox && k.kind == kSingleSelection));
  return shows_value ? ValuePart(whole) : DisplayPart(whole);
}

void EndInput(const choice_call& k) {
  if (k.size) OutFormat(k.c, " style=\"width:%dpx;height:%dpx;\" />", SizeWidth(k), SizeHeight(k));
  else Out(k.c, " />");
}

void WriteInput(const choice_call& k, const char* type, const std::string& name, part value, bool checked) {
  render_info* c = k.c;
  OutFormat(c, "%s<label><input disabled=\"disabled\"%s type=\"%s\" name=\"%s\" value=\"",
            k.radio_table ? "<td>" : "", k.class_text, type, name.c_str());
  OutValue(c, value);
  Out(c, checked ? "\" checked=\"checked\"" : "\"");
  EndInput(k);
}

void WriteOption(const choice_call& k, bool selected, part value, part text) {
  Out(k.c, selected ? "<option selected=\"selected\" value=\"" : "<option value=\"");
  OutValue(k.c, value);
  Out(k.c, "\">");
  OutValue(k.c, text);
  Out(k.c, "</option>");
}

// The record's font for its choice texts (closed by CloseRecordFont).
void OpenRecordFont(const choice_call& k) {
  if (k.record->record_length >= cdkeyword::kFontId + 4)
    (void)WriteFontTags(k.record->data + cdkeyword::kFontId, k.colour, k.background, k.c, 0, 0, 0, 0);  // always 0
}

void CloseRecordFont(render_info* c, const open_element_info* before) {
  while (c->ElementStack && c->ElementStack != before)
    CloseOpenElements(c, 0, nullptr, 1, 0, nullptr, nullptr, 0, 0, 0);
}

// The shown text after a labelled input, in the record's font; the font
// markup is closed before the label.
void WriteLabelText(choice_call& k, uint16_t index, part shown) {
  render_info* c = k.c;
  const open_element_info* before = c->ElementStack;
  OpenRecordFont(k);
  OutValue(c, shown);
  CloseRecordFont(c, before);
  Out(c, "</label>");
  if (k.radio_table) Out(c, "</td>");
  if (k.kind == kMultipleSelection && k.count > 1 && index + 1 < k.count) {
    Out(c, k.radio_table ? "</tr><tr>" : "<br />");  // a row holds cells only
    k.row = 0;
  }
}

// One choice by the first case that fits; false when nothing was written.
bool WriteChoice(choice_call& k, uint16_t index, part whole, bool selected) {
  const part value = ValuePart(whole), shown = DisplayPart(whole);
  const bool radio = k.flags & cdkeyword::kRadio;
  if (k.alone) {
    OpenFrame(k);
    RowRule(k);
    WriteInput(k, radio ? "radio" : "checkbox", "grp" + std::to_string(k.record->record_number), value, selected);
    WriteLabelText(k, index, shown);
    return true;
  }
  const bool every = k.kind == kMultipleSelection && !k.from_loop;
  if (!selected && !every) return false;
  RowRule(k);
  if (k.from_loop) {
    WriteInput(k, "text", "option" + std::to_string(index + 1), value, false);
    WriteLabelText(k, index, shown);
  } else if (k.kind == kSelectedOnly) {
    if (k.control == kComboBox || k.control == kListBox) {
      WriteOption(k, true, value, TextShown(k, whole));
    } else {
      OutFormat(k.c, "<input disabled=\"disabled\"%s type=\"text\" name=\"option%d\" value=\"", k.class_text,
                index + 1);
      OutValue(k.c, value);
      Out(k.c, "\"");
      EndInput(k);
    }
  } else if (k.control == kListBox) {
    WriteOption(k, selected, value, TextShown(k, whole));
  } else {
    WriteInput(k, "checkbox", "option" + std::to_string(index + 1), value, selected);
    WriteLabelText(k, index, shown);
  }
  return true;
}

// Calls `each(index, whole, selected)` for every choice that is not empty,
// up to the first that overruns the record.
template <typename Each>
void ForEachChoice(const choice_call& k, Each each) {
  const cdrecord_info* r = k.record;
  const uint32_t lengths_at = cdkeyword::kStates + k.count + 2u;
  uint32_t text_at = lengths_at + 2u * k.count;
  if (text_at > r->record_length) return;
  for (uint16_t i = 0; i < k.count; ++i) {
    const uint16_t length = RecordWord(r, lengths_at + 2u * i);
    if (uint64_t{text_at} + length > r->record_length) return;
    const part whole{reinterpret_cast<const char*>(r->data + text_at), length};
    text_at += length;
    if (length == 0) continue;
    each(i, whole, RecordByte(r, cdkeyword::kStates + i) == cdkeyword::kSelected);
  }
}

void WriteChoices(choice_call& k) {
  ForEachChoice(k, [&k](uint16_t i, part whole, bool selected) {
    if (WriteChoice(k, i, whole, selected)) ++k.row;
  });
}

// The selected choices as text, each as its control shows it, in the
// record's font.
void WriteSelectedAsText(choice_call& k) {
  const open_element_info* before = k.c->ElementStack;
  bool first = true;
  ForEachChoice(k, [&](uint16_t, part whole, bool selected) {
    if (!selected) return;
    if (first) OpenRecordFont(k);
    const part shown = TextShown(k, whole);
    OutChosenText(k.c, shown.text, shown.length, &first);
  });
  CloseRecordFont(k.c, before);
}

void Close(choice_call& k) {
  if (k.frame_open) Out(k.c, k.radio_table ? "</tr></table></div>" : "</div>");
  if (k.container) OutFormat(k.c, "</%s>", k.container);
}

}  // namespace

uint16_t ProcessXMLChoiceField(render_info* context, cdrecord_info* record, uint16_t control_type,
                               uint16_t selection_kind) {
  if (!context || (!record && !context->CurrentRecord)) return kStatusBadInput;
  const uint16_t status_before = context->WriteStatus;
  choice_call k;
  k.c = context;
  k.from_loop = record == nullptr;
  k.record = record ? record : context->CurrentRecord;
  k.control = control_type;
  k.kind = selection_kind;
  k.flags = RecordWord(k.record, cdkeyword::kFlags);
  k.count = RecordWord(k.record, cdkeyword::kCount);
  k.columns = static_cast<uint16_t>(((k.flags & cdkeyword::kColumnMask) >> 1) + 1);
  if (context->OptionFlagsB & genopt::OpenFormElement) k.class_text = " class=\"domino-field\"";
  if (k.count) {
    FindPlace(k);
    k.radio_table = k.alone && (k.flags & cdkeyword::kRadio) && k.columns >= 2 && k.count > k.columns;
    FindColours(k);
    if (IsEpub2BookPage(context)) {
      WriteSelectedAsText(k);
    } else {
      OpenContainer(k);
      WriteChoices(k);
      Close(k);
    }
  }
  context->AtBlockStart = 0;
  // A write that did not fit ends the caller's loop.
  return status_before ? 0 : context->WriteStatus;
}
