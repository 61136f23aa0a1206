// The events of a field given in the chunk's event slots: VezuzScript
// Entering and Exiting scripts, kept as a note item, and JavaScript events,
// written as records after the field.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

class KavelRTChunk;
class RAZAviZiredod;
struct cdwriter_info;
struct rtaction_info;

namespace construct_detail {

struct JavaScriptEvent {
  uint16_t type;       // 1 OnClick ... 21 OnSelect
  const char* script;  // within its slot
  uint32_t length;
};

struct FieldEvents {
  std::string script;  // the VezuzScript item text; empty without Entering and Exiting scripts
  std::vector<JavaScriptEvent> javascript;
};

// The event type of an event name at the start of the text (prefix, any
// case) and the length of that name; 0 when the name is not known.
uint16_t FieldEventType(const char* text, size_t* name_length);

// Reads the chunk's first LinkKind slots (at most six). 257 for a
// JavaScript event of an unknown name, or a script text that would pass one
// segment.
[[nodiscard]] plat::STATUS ReadFieldEvents(const KavelRTChunk* chunk, FieldEvents* events);

// Writes the JavaScript events (each a CDEVENT and its blob parts).
[[nodiscard]] plat::STATUS WriteFieldJavaScript(RAZAviZiredod* session, const FieldEvents& events, cdwriter_info* writer);

// Writes again the event and code records of the field being rewritten
// (the action context names them); nothing when it names none.
[[nodiscard]] plat::STATUS WriteTakenEvents(const rtaction_info* context, cdwriter_info* writer);

// The names of the note's items holding a field's compiled and source script.
std::string ScriptCompiledItem(const std::string& field_name);
std::string ScriptSourceItem(const std::string& field_name);

// Replaces the note's compiled and source script items of the field by the
// new script text.
[[nodiscard]] plat::STATUS StoreFieldScript(plat::NOTEHANDLE note, const std::string& field_name, const std::string& script);

}  // namespace construct_detail
