// The session's property table and the property methods of the session.
#include "session/properties.h"
#include "session/guarded.h"

#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "session/globals.h"
#include "session/messages.h"
#include "session/notes_lookup.h"
#include "session/options.h"
#include "format/script_member_codes.h"
#include "format/statuses.h"
#include "session/text_nocase.h"
#include "session/version.h"

namespace {

// Answers property requests by name from a small constant table, apart from GetProperty, which
// searches the caller's option string, and GetDefaultForm, which asks a database. The table
// methods find the row first, ignoring case, and then let its type, slot and flags decide the
// result. Every row is read-only, so a request to set a known property ends in RefuseSetting with
// a message. The answers share the session's return area, so a later call can overwrite the text
// an earlier one returned.
enum : uint16_t { kPropertyNumber = 768, kPropertyText = 1280 };
enum : uint16_t { kSlotReturnArea = 0, kSlotNone = 0xFFFF };
using namespace script_codes::session;

struct SessionPropertyRow {
  const char* name;
  uint16_t type;
  uint16_t slot;         // 0 return area, 1-3 scratch texts, else none
  uint16_t id;
  uint16_t get_action;
  uint16_t set_action;   // 0 = none
  int32_t read_only;
  int32_t reserved;
  int32_t enabled;
};

constexpr SessionPropertyRow kSessionProperties[] = {
    {"CompiledVersion", kPropertyNumber, kSlotNone, kPropCompiledVersion, 0, 0, 1, 0, 1},
    {"SystemDefinedFaces", kPropertyText, kSlotReturnArea, kPropSystemDefinedFaces, 0, 0, 1, 0, 1},
    {"Version", kPropertyNumber, kSlotNone, kPropVersion, 0, 0, 1, 0, 1},
    {nullptr, 0, 0, 0, 0, 0, 0, 0, 0},
};
constexpr int kMaxPropertyRows = 999;

const SessionPropertyRow* FindPropertyRow(const char* name) {
  if (!name) return nullptr;
  // The row with a null name ends the table; the row limit is only a second stop. A new property
  // must go before that null row.
  for (int i = 0; i < kMaxPropertyRows && kSessionProperties[i].name; ++i) {
    if (CompareAsciiNoCase(kSessionProperties[i].name, name) == 0) return &kSessionProperties[i];
  }
  return nullptr;
}

// The working area a text property answers in, or null.
char* SlotArea(RAZAviZiredod* session, uint16_t slot) {
  switch (slot) {
    case 0: return session->ReturnArea;
    case 1: return session->ScratchText1;
    case 2: return session->ScratchText2;
    case 3: return session->ScratchText3;
    // kSlotNone lands here, which is how number properties come to have no text area.
    default: return nullptr;
  }
}

// Shows (and leaves in the return area) why a row cannot be set; false when
// the row could be set.
bool RefuseSetting(RAZAviZiredod* session, const SessionPropertyRow* row) {
  const char* format = nullptr;
  // Read-only is tested first, so a row that is also disabled and has no set action still gets the
  // read-only message.
  if (row->read_only) {
    format = "%s: Unable to set read-only property '%s'";
  } else if (!row->enabled && !row->set_action) {
    format = "%s: No handler enabled to set property '%s'";
  }
  if (!format) return false;
  std::snprintf(session->ReturnArea, kReturnAreaSize, format, session->ProductName, row->name);
  ShowStatusMessage(session->ReturnArea);
  return true;
}

}  // namespace

void RecordCompiledVersion(RAZAviZiredod* session) {
  // Needs the state block: the constructor calls this after InitializeGlobalVariables, and without
  // the block nothing is recorded.
  if (session && session->Globals) session->Globals->compiled_version = TarnoLibraryVersion();
}
double CompiledVersion(const RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->compiled_version : 0;
}

char* RAZAviZiredod::GetProperty(const char* options, const char* name) {
  return Guarded(this, [&]() -> char* {
    // Cleared before the name is checked, so a refused name also leaves an empty return area.
    std::memset(ReturnArea, 0, 256);
    if (!name) return nullptr;
    const size_t length = std::strlen(name);
    // The limit of 60 keeps the key whole: 60 characters, the equals sign and the terminator take
    // 62 of its 64 bytes. An empty name or one with a space is refused.
    if (length == 0 || length > 60 || std::strchr(name, ' ')) return nullptr;
    char key[64];
    std::snprintf(key, sizeof key, "%s=", name);
    return GetOptionValue(options, key, ReturnArea) ? ReturnArea : nullptr;
  }, nullptr);
}

double RAZAviZiredod::GetPropertyNumber(const char* name) {
  return Guarded(this, [&]() -> double {
    const SessionPropertyRow* row = FindPropertyRow(name);
    // Unknown, disabled and text properties all read as 0, so a caller can't tell them from a
    // number that is 0.
    if (!row || !row->enabled || row->type != kPropertyNumber) return 0;
    if (row->id == kPropVersion) return TarnoLibraryVersion();
    if (row->id == kPropCompiledVersion) return CompiledVersion(this) / 1000;
    return 0;
  }, 0);
}

uint16_t RAZAviZiredod::GetPropertyText(const char* name, char* buffer, uint16_t size) {
  return Guarded(this, [&]() -> uint16_t {
    if (!buffer || size == 0) return 0;
    // Set before the lookup, so the caller has a terminated text on each later return, even for an
    // unknown name.
    buffer[0] = '\0';
    const SessionPropertyRow* row = FindPropertyRow(name);
    if (!row) return 0;
    char* area = SlotArea(this, row->slot);
    if (!area) return 0;
    area[0] = '\0';  // no session property fills its area
    if (row->slot == kSlotReturnArea) ReturnLength = 0;
    size_t length = std::strlen(area);
    if (length >= size) length = size - 1u;
    std::memcpy(buffer, area, length);
    buffer[length] = '\0';
    return static_cast<uint16_t>(length);
  });
}

uint16_t RAZAviZiredod::SetPropertyNumber(const char* name, double value) {
  return Guarded(this, [&]() -> uint16_t {
    (void)value;
    const SessionPropertyRow* row = FindPropertyRow(name);
    if (row) RefuseSetting(this, row);
    // Returned for unknown names too; only a known one also shows a message.
    return kStatusBadArgument;  // no session property can be set
  });
}

int RAZAviZiredod::SetPropertyText(const char* name, const char* value, uint16_t length) {
  return Guarded(this, [&]() -> int {
    (void)length;
    if (value) {
      const SessionPropertyRow* row = FindPropertyRow(name);
      // An unknown name fails silently, while a known one that is refused has its message shown
      // first.
      if (!row || RefuseSetting(this, row)) return 0;
      return 1;
    }
    // Without a value the name is an option string of properties to set.
    if (!name || !std::strchr(name, '=')) return 0;
    for (int i = 0; i < kMaxPropertyRows && kSessionProperties[i].name; ++i) {
      const SessionPropertyRow& row = kSessionProperties[i];
      if (!row.set_action) continue;
      std::snprintf(ScratchText2, kScratchTextSize, "%s=", row.name);
      GetOptionValue(name, ScratchText2, ScratchText1);
    }
    return 1;
  }, 0);
}

char* RAZAviZiredod::GetDefaultForm(const char* server, const char* path) {
  return Guarded(this, [&]() -> char* {
    std::memset(ReturnArea, 0, 256);
    // Only a result of 0 counts as success; any other gives the caller null instead of the area.
    return GetDatabaseDefaultForm(this, server, path, ReturnArea) == 0 ? ReturnArea : nullptr;
  }, nullptr);
}
