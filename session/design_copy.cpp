// Copies of design notes: the copy gets a new identity, a name no other design
// element has, and design flags that say where it is shown.
#include "session/design_copy.h"

#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "session/globals.h"
#include "session/notes_lookup.h"
#include "session/options.h"
#include "session/text_nocase.h"

namespace {

constexpr size_t kNameSize = kDesignNameMax + 1;
constexpr uint16_t kFlagsKept = 64;

const char* CurrentOptions(RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->GlobalProperties : nullptr;
}

// "DesignToHTML=" is given with a value other than "No" (empty counts as on).
bool DesignToHTML(const char* options) {
  char value[11];
  if (!GetOptionValueN(options, "DesignToHTML=", value, 10)) return false;
  return CompareAsciiNoCase(value, "No") != 0;
}

void Candidate(const char* copy_name, uint16_t index, char* name) {
  if (index == 0) std::snprintf(name, kNameSize, "%s", copy_name);
  else std::snprintf(name, kNameSize, "%s%u", copy_name, unsigned(index));
}

// The first candidate name no class-4 design note with the pattern has.
[[nodiscard]] plat::STATUS FindFreeName(plat::DBHANDLE db, const char* pattern, const char* copy_name,
                          char* name) {
  char previous[kNameSize] = "";
  for (uint16_t index = 0; index < kFreeNameCandidates; ++index) {
    Candidate(copy_name, index, name);
    if (index > 0 && std::strcmp(name, previous) == 0) continue;  // cut to the same name
    plat::NOTEID found = 0;
    if (LookUpDesignByName(db, plat::NOTE_CLASS_FORM, pattern, name, &found) != 0) return 0;
    std::memcpy(previous, name, kNameSize);
  }
  return plat::ERR_EXISTS;
}

// The letter that marks the copy's "$Flags": 'n' (hidden from the web) or
// 'w' (hidden from the client); 0 leaves the flags as they are.
char FlagLetter(const char* options, bool to_html) {
  if (!to_html) return 'n';
  char scratch[11];
  if (GetOptionYesNo(options, "HideFromWeb=", scratch, 0)) return 'n';
  if (GetOptionYesNo(options, "HideFromNotes=", scratch, 0)) return 'w';
  return 0;
}

[[nodiscard]] plat::STATUS MarkDesignFlags(plat::NOTEHANDLE copy, char letter) {
  if (!letter) return 0;
  char flags[kFlagsKept + 1] = "";
  plat::ItemGetText(copy, "$Flags", flags, sizeof flags);
  char marked[kFlagsKept + 2];
  size_t length = 0;
  for (const char* p = flags; *p; ++p) {
    if (*p != 'w' && *p != 'n') marked[length++] = *p;
  }
  marked[length++] = letter;
  marked[length] = '\0';
  return plat::ItemSetText(copy, "$Flags", marked, uint16_t(length));
}

// A new originator ID, and note ID 0 so that the copy is stored as a new note.
[[nodiscard]] plat::STATUS GiveNewIdentity(plat::DBHANDLE db, plat::NOTEHANDLE copy) {
  plat::ORIGINATORID oid{};
  plat::STATUS status = plat::DbNewOriginatorID(db, &oid);
  if (status == 0) status = plat::NoteSetHeader(copy, plat::NOTE_OID, &oid);
  const plat::NOTEID no_id = 0;
  if (status == 0) status = plat::NoteSetHeader(copy, plat::NOTE_ID, &no_id);
  return status;
}

[[nodiscard]] plat::STATUS ChooseName(RAZAviZiredod* session, plat::DBHANDLE db, const char* pattern,
                        const char* copy_name, char* name) {
  if (DesignToHTML(CurrentOptions(session))) {
    std::snprintf(name, kNameSize, "%s", copy_name);
    return 0;
  }
  return FindFreeName(db, pattern, copy_name, name);
}

}  // namespace

[[nodiscard]] plat::STATUS CopyDesignNote(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEHANDLE source,
                            const char* pattern, const char* copy_name, plat::NOTEHANDLE* copy) {
  plat::NOTEHANDLE duplicate = 0;
  plat::STATUS status = plat::NoteDuplicate(source, &duplicate);
  plat::NoteClose(source);
  *copy = 0;
  if (status) return status;
  char name[kNameSize];
  status = GiveNewIdentity(db, duplicate);
  if (status == 0) status = ChooseName(session, db, pattern, copy_name, name);
  if (status) {
    plat::NoteClose(duplicate);
    return status;
  }
  const char* options = CurrentOptions(session);
  const uint16_t name_length = uint16_t(std::strlen(name));
  status = MarkDesignFlags(duplicate, FlagLetter(options, DesignToHTML(options)));
  if (!status) status = plat::ItemSetText(duplicate, "$TITLE", name, name_length);
  if (!status) status = plat::ItemSetText(duplicate, "$$ScriptName", name, name_length);
  if (status) {
    plat::NoteClose(duplicate);
    return status;
  }
  *copy = duplicate;
  return 0;
}

DesignReplacement ReplaceDesignNote(plat::DBHANDLE source_db, const plat::TIMEDATE* source_replica_id,
                                    plat::NOTEID source_id, plat::DBHANDLE dest_db, const plat::TIMEDATE* dest_db_id,
                                    const plat::TIMEDATE* dest_replica_id, plat::NOTEID dest_id) {
  plat::NOTEID copied = 0;
  if (plat::STATUS copy = plat::DbCopyNote(source_db, nullptr, source_replica_id, source_id, dest_db, dest_db_id,
                                           dest_replica_id, &copied, nullptr))
    return {copy, true};
  if (copied == dest_id) return {0, false};
  const plat::STATUS deletion = plat::NoteDelete(dest_db, dest_id);
  // The old element stays: the copy goes again, so that one element of the
  // name is left, and the failed deletion is reported.
  if (deletion) (void)plat::NoteDelete(dest_db, copied);  // the deletion's status is the one reported
  return {deletion, false};
}
