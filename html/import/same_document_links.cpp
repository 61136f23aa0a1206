// Links to an anchor of the document being written: a Notes link to this
// document (its database's replica, the default view, its own ID) that
// names the anchor, with the link's text written once inside the hotspot.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "format/statuses.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/link_kinds.h"
#include "html/import/walk_memo.h"
#include "platform/database.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

// Builds the IDs that identify the document being written and writes link hotspots from them. The
// replica, view and note IDs are read through the action's item and become zero strings of full
// length when a handle or look-up fails, so a link is still written. ConvertSameDocumentLink
// gathers these fields with the anchor and the link's text, and WriteNotesLink lends them to the
// chunk for the length of one hotspot call.
constexpr uint16_t kLinkWithText = 3;
constexpr uint16_t kDefaultView = 0x8008;
constexpr char kNoId[] = "00000000000000000000000000000000";
constexpr char kNoServer[] = "*NONE*";

// Four groups of eight hex digits, the higher Innards index first in each pair, make 32 characters
// plus the terminator.
std::string UnidOf(const plat::ORIGINATORID& oid) {
  char text[33];
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", oid.File.Innards[1], oid.File.Innards[0],
                oid.Note.Innards[1], oid.Note.Innards[0]);
  return text;
}

std::string NoteUnid(plat::NOTEHANDLE note) {
  plat::ORIGINATORID oid{};
  if (!note || plat::NoteGetHeader(note, plat::NOTE_OID, &oid)) return kNoId;
  return UnidOf(oid);
}

std::string ReplicaOf(plat::DBHANDLE db) {
  plat::DbInfo info{};
  if (!db || plat::DbGetInfo(db, &info)) return std::string(16, '0');
  char text[17];
  std::snprintf(text, sizeof text, "%08X%08X", info.replica_id.Innards[1], info.replica_id.Innards[0]);
  return text;
}

std::string DefaultViewUnid(plat::DBHANDLE db) {
  plat::NOTEID id = 0;
  plat::NOTEHANDLE view = 0;
  // The chain stops at the first failure, so the view is open only past this line and is closed
  // exactly once below.
  if (!db || plat::DbGetSpecialNoteID(db, kDefaultView, &id) || plat::NoteOpen(db, id, 0, &view)) return kNoId;
  std::string unid = NoteUnid(view);
  plat::NoteClose(view);
  return unid;
}

// The item the action works on: its chunk's, else the record writer's.
KavelRTItem* ItemOfAction(rtaction_info* context) {
  KavelRTChunk* chunk = ActionChunk(context);
  // A chunk without an item also falls back to the writer's item, so the result is null only when
  // the writer has none either.
  return chunk && chunk->Item ? chunk->Item : ActionWriter(context)->item;
}

}  // namespace

std::string OwnDocumentUnid(rtaction_info* context) {
  KavelRTItem* item = ItemOfAction(context);
  return NoteUnid(item ? item->Handle : 0);
}

std::string OwnReplicaId(rtaction_info* context) {
  KavelRTItem* item = ItemOfAction(context);
  return ReplicaOf(item ? item->DatabaseHandle : 0);
}

std::string DefaultViewId(rtaction_info* context) {
  KavelRTItem* item = ItemOfAction(context);
  return DefaultViewUnid(item ? item->DatabaseHandle : 0);
}

namespace {

// The braces fill OwnLinkIds by position, so the order here must follow its fields.
OwnLinkIds ReadOwnLinkIds(plat::DBHANDLE db, plat::NOTEHANDLE note) {
  return {ReplicaOf(db), DefaultViewUnid(db), NoteUnid(note)};
}

// The IDs of the document the action writes into; a walk reads them once.
OwnLinkIds OwnIds(rtaction_info* context, html_import_context* import) {
  KavelRTItem* item = ItemOfAction(context);
  return OwnLinkIdsOnce(import, item ? item->DatabaseHandle : 0, item ? item->Handle : 0, ReadOwnLinkIds);
}

}  // namespace

[[nodiscard]] plat::STATUS WriteNotesLink(rtaction_info* context, const NotesLinkFields& fields, uint16_t mode,
                                          const std::string* text) {
  KavelRTChunk* chunk = ActionChunk(context);
  if (!chunk || !chunk->Item) return kStatusBadInput;
  // Slot numbers start at 1 and the array at 0: slot 1 is the replica and slot 6 the anchor.
  // Reordering the array would put values into the wrong link fields.
  const std::string* slots[6] = {&fields.replica, &fields.view, &fields.note, &fields.comment, &fields.server,
                                 &fields.anchor};
  for (uint16_t slot = 1; slot <= 6; ++slot)
    ItemCalls().SetEventRetString(chunk, slot, slots[slot - 1]->c_str(), uint16_t(slots[slot - 1]->size()));
  chunk->LinkKind = mode;
  ClearActionLinkNumbers(context);
  // The status is held rather than returned at once, so that the slots are cleaned up after a
  // failure too.
  const plat::STATUS status =
      AppendNotesLinkHotspot(text ? text->c_str() : nullptr, text ? uint16_t(text->size()) : 0, context, 1);
  for (uint16_t slot = 1; slot <= 6; ++slot) ItemCalls().CleanupEventRetString(chunk, slot);
  return status;
}

[[nodiscard]] plat::STATUS ConvertSameDocumentLink(rtaction_info* context, html_import_context* import,
                                                   html_node* node, const std::string& anchor) {
  // Tested before any ID is read; this return leaves the link flags of the import unchanged.
  if (!ActionChunk(context) || !ActionChunk(context)->Item) return kStatusBadInput;
  const std::string text = LinkTextOf(import, node);
  // `ids` is this call's own copy, so moving its strings out does not empty what the walk
  // remembers.
  OwnLinkIds ids = OwnIds(context, import);
  // The comment is held in the Notes set, as the item's texts are.
  const NotesLinkFields fields{std::move(ids.replica), std::move(ids.view), std::move(ids.note),
                               ParsedTextInNotesSet(import, text), kNoServer, anchor};
  // The same text serves as the comment, converted, and as the hotspot's text, unconverted. The
  // flags after this call are set whether or not it succeeded.
  const plat::STATUS status = WriteNotesLink(context, fields, kLinkWithText, &text);
  import->in_link = 0;
  import->skip_link_text = 1;
  return status;
}
