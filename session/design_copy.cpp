// Copies of design notes: the copy gets a new identity, a name no other design
// element has, and design flags that say where it is shown.
#include "session/design_copy.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "session/charsets.h"
#include "session/globals.h"
#include "session/notes_lookup.h"
#include "session/options.h"
#include "session/text_nocase.h"
#include "session/value_text.h"

namespace {

constexpr uint32_t kFlagsMax = 0xFFFF;  // the longest text item

const char* CurrentOptions(RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->GlobalProperties : nullptr;
}

// "DesignToHTML=" is given with a value other than "No" (empty counts as on).
bool DesignToHTML(const char* options) {
  char value[11];
  if (!GetOptionValueN(options, "DesignToHTML=", value, 10)) return false;
  return CompareAsciiNoCase(value, "No") != 0;
}

std::string Candidate(const char* copy_name, uint16_t index) {
  std::string name(copy_name);
  if (index > 0) name += std::to_string(index);
  return FirstCharacters(std::move(name), kDesignNameMax);
}

// The first candidate name no class-4 design note with the pattern has.
[[nodiscard]] plat::STATUS FindFreeName(plat::DBHANDLE db, const char* pattern, const char* copy_name,
                          std::string* name) {
  std::string previous;
  for (uint16_t index = 0; index < kFreeNameCandidates; ++index) {
    *name = Candidate(copy_name, index);
    if (index > 0 && *name == previous) continue;  // cut to the same name
    plat::NOTEID found = 0;
    if (LookUpDesignByName(db, plat::NOTE_CLASS_FORM, pattern, name->c_str(), &found) != 0) return 0;
    previous = *name;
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

// The flags are read whole: every letter of the source's flags but the old
// mark stays.
[[nodiscard]] plat::STATUS MarkDesignFlags(plat::NOTEHANDLE copy, char letter) {
  if (!letter) return 0;
  std::string marked;
  for (const char c : ItemTextWhole(copy, "$Flags", kFlagsMax - 1)) {
    if (c != 'w' && c != 'n') marked += c;
  }
  marked += letter;
  return plat::ItemSetText(copy, "$Flags", marked.c_str(), uint16_t(marked.size()));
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
                        const char* copy_name, std::string* name) {
  if (DesignToHTML(CurrentOptions(session))) {
    *name = FirstCharacters(copy_name, kDesignNameMax);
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
  std::string name;
  status = GiveNewIdentity(db, duplicate);
  if (status == 0) status = ChooseName(session, db, pattern, copy_name, &name);
  if (status) {
    plat::NoteClose(duplicate);
    return status;
  }
  const char* options = CurrentOptions(session);
  const uint16_t name_length = uint16_t(name.size());
  status = MarkDesignFlags(duplicate, FlagLetter(options, DesignToHTML(options)));
  if (!status) status = plat::ItemSetText(duplicate, "$TITLE", name.c_str(), name_length);
  if (!status) status = plat::ItemSetText(duplicate, "$$ScriptName", name.c_str(), name_length);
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
