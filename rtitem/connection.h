// Internal helpers of the item's connect, create and save methods.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "format/statuses.h"
#include "platform/types.h"

class KavelRTItem;

// Longest server, database path or item name a connect method takes.
inline constexpr size_t kMaxConnectionText = 256;
// Longest text a text item gives when it is turned into rich text.
inline constexpr uint32_t kMaxItemTextOnConnect = 64830;

// What a document-ID text names.
enum class DocumentIdKind { kRefused, kNoteId, kUniversalId };

// Reads a document-ID text: up to 16 characters (an "N" first drops the
// first two) or 18 characters beginning with "N" give a hexadecimal note ID,
// read up to the first character that is not a hexadecimal digit; 32
// characters give a universal ID in four groups of eight digits (database
// part high and low, then note part high and low). Anything else, and a
// null text, is refused.
DocumentIdKind ReadDocumentIDText(const char* text, uint32_t* note_id,
                                  plat::UNIVERSALNOTEID* unid);

// Reads the document-ID text and calls `open` with the note ID (uint32_t)
// or the universal ID (a pointer) it names; 546 for a refused text.
template <typename Open>
[[nodiscard]] uint16_t ByDocumentID(const char* document_id, Open open) {
  uint32_t note_id = 0;
  plat::UNIVERSALNOTEID unid{};
  switch (ReadDocumentIDText(document_id, &note_id, &unid)) {
    case DocumentIdKind::kNoteId: return open(note_id);
    case DocumentIdKind::kUniversalId: return open(&unid);
    case DocumentIdKind::kRefused: break;
  }
  return kStatusNotFound;
}

// Closes the note and the database unless they belong to the caller; both
// handles become 0.
void CloseHandles(KavelRTItem* item);
// Every item of the session that borrowed this item's note drops its
// connection before the note is closed.
void DisconnectBorrowers(KavelRTItem* owner);

// Connection texts owned by the item (CopyItemText). A server of 1 to 256
// characters is copied, anything else becomes "". A path or item name of 1
// to 256 characters is copied; anything else leaves the field null and sets
// the item's Error to 20012. The old text is freed first.
void SetServerText(KavelRTItem* item, const char* server);
void SetPathText(KavelRTItem* item, const char* path);
void SetItemNameText(KavelRTItem* item, const char* item_name);
// Replaces the text by a copy of any length (null stays null).
void SetOwnedText(char*& field, const char* text);

// The item's loaded and cached record lists go: the next read loads the
// item from its note.
void ReleaseLoadedRecords(KavelRTItem* item);

// A new connection begins without the failure of an earlier call: Status
// and Error are cleared, so that a connection that succeeds answers 0.
void ForgetEarlierFailure(KavelRTItem* item);

// Before the item is bound to another note (the earlier failure forgotten,
// as above): closes the note and database
// that the item opened itself (after the items that borrow them dropped
// their connection), unless `next_note` is that same note, which the item
// then keeps as its own. The loaded record lists go too unless the item
// stays on the same note and item name. Returns true when the item keeps
// owning `next_note`.
bool LeavePreviousConnection(KavelRTItem* item, plat::NOTEHANDLE next_note,
                             const char* next_item_name);

// Takes the database handle and note ID from the open note's header;
// Server "" and FilePath the database's path (null when empty).
void BindToOpenNote(KavelRTItem* item, plat::NOTEHANDLE note);

// The data type of the first item of the item's name on its note, 0 when
// there is none (or no name).
uint16_t ConnectedItemType(const KavelRTItem* item);

// The value of the item's item as text (list entries joined by ","), at
// most kMaxItemTextOnConnect bytes, into `text` (kMaxItemTextOnConnect + 1
// bytes) and, with a session, its return text; returns the length.
uint32_t ReadItemValueText(KavelRTItem* item, char* text);

// Shows a formatted message to the user and writes it to the log.
void ReportConnectProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));
