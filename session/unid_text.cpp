// Universal IDs as text: 32 hexadecimal digits, File high and low word, then
// Note high and low word.
#include <cjson/cJSON.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/note.h"
#include "session/notes_lookup.h"
#include "session/options.h"
#include "session/text_nocase.h"

namespace {

constexpr size_t kDigits = 32;
constexpr char kZeroUNID[] = "00000000000000000000000000000000";

uint32_t HexWord(const char* digits) {
  char group[9];
  std::memcpy(group, digits, 8);
  group[8] = '\0';
  return uint32_t(std::strtoul(group, nullptr, 16));
}

// The "@unid" member of a JSON object (any case) into source, and whether
// the object has one that holds a text (an empty text too); false when the
// text does not parse.
bool UNIDFromJSON(const char* text, char* source, bool* has_member) {
  cJSON* json = cJSON_Parse(text);
  if (!json) return false;
  const cJSON* member = cJSON_GetObjectItem(json, "@unid");
  source[0] = '\0';
  *has_member = cJSON_IsString(member) && member->valuestring;
  if (*has_member) std::snprintf(source, kDigits + 1, "%s", member->valuestring);
  cJSON_Delete(json);
  return true;
}

// The text to read, chosen by the accepted forms; false when there is none.
bool ChooseSource(const char* text, int accept_empty, int accept_none, int accept_json,
                  char* source) {
  if (!text || !*text) {
    if (!accept_empty) return false;
    std::memcpy(source, kZeroUNID, sizeof kZeroUNID);
    return true;
  }
  if (accept_none && StartsWithNoCase(text, nullptr, "*NONE*")) {
    std::memcpy(source, kZeroUNID, sizeof kZeroUNID);
    return true;
  }
  if (accept_json && text[0] == '{') {
    bool has_member = false;
    if (!UNIDFromJSON(text, source, &has_member)) return false;
    if (has_member) return true;
    if (!accept_empty) return false;
    std::memcpy(source, kZeroUNID, sizeof kZeroUNID);
    return true;
  }
  std::snprintf(source, kDigits + 1, "%s", text);
  return true;
}

}  // namespace

int ParseUNIDText(plat::UNIVERSALNOTEID* unid, const char* text, int accept_empty,
                  int accept_none, int accept_json) {
  if (!unid) return 0;
  char source[kDigits + 1];
  if (!ChooseSource(text, accept_empty, accept_none, accept_json, source)) return 0;
  if (std::strlen(source) != kDigits || !IsHexText(source, kDigits)) return 0;
  unid->File.Innards[1] = HexWord(source);
  unid->File.Innards[0] = HexWord(source + 8);
  unid->Note.Innards[1] = HexWord(source + 16);
  unid->Note.Innards[0] = HexWord(source + 24);
  return 1;
}

char* FormatUNID(const plat::UNIVERSALNOTEID* unid, char* text) {
  if (!text) return nullptr;
  if (!unid) {
    std::memcpy(text, kZeroUNID, sizeof kZeroUNID);
    return text;
  }
  std::snprintf(text, kUNIDTextSize, "%08X%08X%08X%08X", unsigned(unid->File.Innards[1]),
                unsigned(unid->File.Innards[0]), unsigned(unid->Note.Innards[1]),
                unsigned(unid->Note.Innards[0]));
  return text;
}

char* FormatNoteUNID(plat::NOTEHANDLE note, char* text) {
  if (!text) return nullptr;
  std::memcpy(text, kZeroUNID, sizeof kZeroUNID);
  plat::ORIGINATORID oid{};
  if (note && plat::NoteGetHeader(note, plat::NOTE_OID, &oid) == 0) {
    plat::UNIVERSALNOTEID unid{oid.File, oid.Note};
    FormatUNID(&unid, text);
  }
  return text;
}
