/*
 * Turns the event slots of a chunk into what a field stores: one script text for Entering and
 * Exiting, and a list of JavaScript events. ReadFieldEvents sorts the slots by prefix into a
 * FieldEvents; WriteFieldJavaScript then writes the JavaScript part as records, and
 * StoreFieldScript puts the script text into a note item. The JavaScript entries point into the
 * chunk's slots, so these must stay unchanged until the records are written. WriteTakenEvents
 * stands apart from this path and copies records the action context already holds.
 */
#include "richtext/construct/field_events.h"

#include <cstring>

#include "KavelRTChunk.h"
#include "platform/item.h"
#include "platform/status.h"
#include "richtext/construct/event_records.h"
#include "richtext/construct/property_values.h"
#include "richtext/model/action_context.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace construct_detail {
namespace {

constexpr const char* kEnteringPrefix = "VezuzScript:Entering:";
constexpr const char* kExitingPrefix = "VezuzScript:Exiting:";
constexpr const char* kJavaScriptPrefix = "Javascript:";
constexpr uint16_t kFieldBlobMaximum = 16000;
constexpr int kSlots = 6;

struct EventName {
  const char* name;
  uint16_t type;
};
// FieldEventType takes the first entry that starts the text. No name here begins with another; a
// new one that did would have to stand before the shorter name.
constexpr EventName kEventNames[] = {
    {"OnClick", 1},     {"OnDblClick", 2}, {"OnMouseDown", 3}, {"OnMouseUp", 4},  {"OnMouseOver", 5},
    {"OnMouseMove", 6}, {"OnMouseOut", 7}, {"OnKeyPress", 8},  {"OnKeyDown", 9},  {"OnKeyUp", 10},
    {"OnFocus", 11},    {"OnBlur", 12},    {"OnLoad", 13},     {"OnUnload", 14},  {"Header", 15},
    {"OnSubmit", 16},   {"OnReset", 17},   {"OnChange", 18},   {"OnError", 19},   {"OnHelp", 20},
    {"OnSelect", 21},
};

// The script after the event name and one separator character.
[[nodiscard]] plat::STATUS ReadJavaScript(const char* text, FieldEvents* events) {
  size_t name_length = 0;
  const uint16_t type = FieldEventType(text, &name_length);
  if (!type) return kStatusBadInput;
  // For "OnClick:go()" the name length is 7, the colon is skipped whatever character it is, and
  // the script is "go()" with length 4. A text that ends with the name gives an empty script, as
  // the end of the string is not stepped over.
  const char* script = text + name_length;
  if (*script) ++script;
  events->javascript.push_back({type, script, uint32_t(std::strlen(script))});
  return 0;
}

// The line break goes before a line, not after it, so the text neither starts nor ends with one
// added here. An empty line added to existing text leaves a blank line.
void AddLine(std::string& text, const char* line) {
  if (!text.empty()) text += '\n';
  text += line;
}

// The handler of one event, the script taken as it is when it holds its own
// Sub line.
void AddHandler(std::string& text, const char* event, const std::string& script) {
  AddLine(text, "");
  AddLine(text, (std::string("'++VezuzScript Development Environment:2:2:") + event + ":1:12").c_str());
  const std::string sub = std::string("Sub ") + event;
  // The search covers the whole script, in any case. A script of just "x = 1" is wrapped between
  // "Sub Entering(Source As Field)" and "End Sub"; one that holds "Sub Entering" must bring its
  // own ending.
  if (FindNoCase(script.c_str(), sub.c_str())) {
    AddLine(text, script.c_str());
    return;
  }
  AddLine(text, (sub + "(Source As Field)").c_str());
  AddLine(text, script.c_str());
  AddLine(text, "End Sub");
}

// A null pointer means no handler for that event: both its On Event line and its Sub are left out.
// An empty script still gets both.
std::string ScriptText(const std::string* entering, const std::string* exiting) {
  std::string text;
  AddLine(text, "'++VezuzScript Development Environment:2:5:(Options):0:66");
  AddLine(text, "");
  AddLine(text, "'++VezuzScript Development Environment:2:5:(Forward):0:1");
  AddLine(text, "Declare Sub Entering(Source As Field)");
  AddLine(text, "");
  AddLine(text, "'++VezuzScript Development Environment:2:5:(Declarations):0:2");
  AddLine(text, "");
  AddLine(text, "'++VezuzScript Development Environment:2:2:BindEvents:1:129");
  AddLine(text, "Private Sub BindEvents(Byval Objectname_ As String)");
  AddLine(text, "  Static Source As FIELD");
  AddLine(text, "  Set Source = Bind(Objectname_)");
  if (entering) AddLine(text, "  On Event Entering From Source Call Entering");
  if (exiting) AddLine(text, "  On Event Exiting From Source Call Exiting");
  AddLine(text, "End Sub");
  if (entering) AddHandler(text, "Entering", *entering);
  if (exiting) AddHandler(text, "Exiting", *exiting);
  return text;
}

// An item of the field's script goes before the new script is stored; one
// that is missing needs nothing, one that stays would sit beside the new.
[[nodiscard]] plat::STATUS DeleteScriptItem(plat::NOTEHANDLE note, const std::string& name) {
  const plat::STATUS status = plat::ItemDelete(note, name.data(), uint16_t(name.size()));
  return status == plat::ERR_ITEM_NOT_FOUND ? 0 : status;
}

}  // namespace

// `name_length` is set only when a name is found; on 0 it keeps the caller's value.
uint16_t FieldEventType(const char* text, size_t* name_length) {
  for (const EventName& e : kEventNames)
    if (StartsNoCase(text, e.name)) {
      *name_length = std::strlen(e.name);
      return e.type;
    }
  return 0;
}

[[nodiscard]] plat::STATUS ReadFieldEvents(const KavelRTChunk* chunk, FieldEvents* events) {
  // LinkKind serves as the number of slots in use; it is capped so that the loop stays within the
  // six slots.
  const int count = chunk->LinkKind > kSlots ? kSlots : chunk->LinkKind;
  std::string entering, exiting;
  bool has_entering = false, has_exiting = false;
  for (int i = 0; i < count; ++i) {
    const char* text = chunk->EventRetString[i];
    if (!text || !*text) continue;
    // A later slot for the same event replaces the earlier script. The flags, not the strings,
    // record that a slot was seen, so a prefix with nothing behind it still makes a handler. Text
    // with none of the three prefixes is passed over without an error.
    if (StartsNoCase(text, kEnteringPrefix)) {
      entering = text + std::strlen(kEnteringPrefix);
      has_entering = true;
    } else if (StartsNoCase(text, kExitingPrefix)) {
      exiting = text + std::strlen(kExitingPrefix);
      has_exiting = true;
    } else if (StartsNoCase(text, kJavaScriptPrefix)) {
      if (plat::STATUS status = ReadJavaScript(text + std::strlen(kJavaScriptPrefix), events)) return status;
    }
  }
  if (has_entering || has_exiting)
    events->script = ScriptText(has_entering ? &entering : nullptr, has_exiting ? &exiting : nullptr);
  if (events->script.size() > kSegmentSize) return kStatusBadInput;
  return 0;
}

[[nodiscard]] plat::STATUS WriteFieldJavaScript(RAZAviZiredod* session, const FieldEvents& events, cdwriter_info* writer) {
  for (const JavaScriptEvent& e : events.javascript) {
    // The length is given twice: the script's characters alone, and one more to count its
    // terminating zero.
    const ScriptEvent event{kSigScriptEvent, kSigBlobPart, e.type, e.script, e.length, e.length + 1, kFieldBlobMaximum};
    if (plat::STATUS status = WriteScriptEvent(session, event, writer)) return status;
  }
  return 0;
}

[[nodiscard]] plat::STATUS WriteTakenEvents(const rtaction_info* c, cdwriter_info* writer) {
  // The last record is part of the run, so the test for it comes after the append. Without that
  // stop the walk would go on into whatever records follow in the chain.
  for (const cdrecord_info* n = c->field_events_first; n; n = n->next) {
    if (plat::STATUS status = AppendCDRecord(n->data, n->record_type, n->record_length, writer)) return status;
    if (n == c->field_events_last) break;
  }
  return 0;
}

// For a field "Total" the compiled item is "$Total_O" and the source item "$$Total".
std::string ScriptCompiledItem(const std::string& field_name) { return "$" + field_name + "_O"; }
std::string ScriptSourceItem(const std::string& field_name) { return "$$" + field_name; }

// Both items are deleted before the source is appended, so a compiled form of the old script
// cannot remain beside the new source. A failure on the way may leave one or both already gone;
// FieldNameIndex::StoreScript therefore drops its names after a failure and reads them again.
[[nodiscard]] plat::STATUS StoreFieldScript(plat::NOTEHANDLE note, const std::string& field_name, const std::string& script) {
  const std::string compiled = ScriptCompiledItem(field_name);
  const std::string source = ScriptSourceItem(field_name);
  if (plat::STATUS status = DeleteScriptItem(note, compiled)) return status;
  if (plat::STATUS status = DeleteScriptItem(note, source)) return status;
  return plat::ItemAppend(note, plat::ITEM_SIGN, source.data(), uint16_t(source.size()), plat::TYPE_TEXT,
                          script.data(), uint32_t(script.size()));
}

}  // namespace construct_detail
