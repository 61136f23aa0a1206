// Text properties of the database and document objects.
#include "collection/object_properties.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "session/session.h"

namespace {

// Looks up property rows by name, copies a property's text out to the caller and answers attempts
// to set one. These steps share the session's buffers: ReturnArea carries both answers and
// refusals, so a refusal overwrites an answer not yet copied.
constexpr int kMaxRows = 999;

void ShowRefusal(RAZAviZiredod* session, const char* format, const char* name) {
  // The format must hold exactly two %s, the product name first and the property name second.
  snprintf(session->ReturnArea, kReturnAreaSize, format, session->ProductName, name);
  ShowStatusMessage(session->ReturnArea);
}

}  // namespace

const object_property* FindObjectProperty(const object_property* table, const char* name) {
  if (!name) return nullptr;
  // The row limit ends the search even in a table without its null row.
  for (int i = 0; i < kMaxRows && table[i].name; ++i)
    if (CompareAsciiNoCase(table[i].name, name) == 0) return &table[i];
  return nullptr;
}

uint16_t AnswerPropertyText(RAZAviZiredod* session, char* buffer, uint16_t size) {
  const char* area = session->ReturnArea;
  size_t length = strnlen(area, kReturnAreaSize - 1);
  if (!buffer || size == 0) return 0;
  // A cut to the caller's size ends between two characters.
  if (length >= size) length = plat::WholeCharacterLength(plat::CS_LMBCS, std::string_view(area, length), size - 1u);
  // The buffer may be the return area itself; then the text is already in place and only the
  // terminator is written.
  if (buffer != area) memcpy(buffer, area, length);
  // With size 8 and a 10-byte text at most 7 bytes are kept, fewer when the cut would split a
  // character.
  buffer[length] = '\0';
  return static_cast<uint16_t>(length);
}

int SetObjectPropertyText(RAZAviZiredod* session, const object_property* table, const char* name,
                          const char* value) {
  if (!value) {
    if (!name || !strchr(name, '=')) return 0;
    // The first row settable from a list whose "name=" occurs gives 0, without a message.
    for (int i = 0; i < kMaxRows && table[i].name; ++i) {
      if (!table[i].from_list) continue;
      snprintf(session->ScratchText2, kScratchTextSize, "%s=", table[i].name);
      if (GetOptionValue(name, session->ScratchText2, session->ScratchText1)) return 0;
    }
    return 1;
  }
  const object_property* row = FindObjectProperty(table, name);
  if (!row) return 0;
  if (row->read_only) {
    ShowRefusal(session, "%s: Unable to set read-only property '%s'", row->name);
  } else if (!row->handler && !row->from_list) {
    ShowRefusal(session, "%s: No handler enabled to set property '%s'", row->name);
  }
  return 0;
}
