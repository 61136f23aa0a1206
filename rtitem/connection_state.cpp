// Leaving one connection for another, and what an open note tells an item.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "richtext/records/records.h"
#include "rtitem/connection.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// A null name on either side counts as different, so an item without a name never passes for one
// that stays where it was.
bool SameItemName(const char* a, const char* b) {
  return a && b && CompareAsciiNoCase(a, b) == 0;
}

}  // namespace

void ReleaseLoadedRecords(KavelRTItem* item) {
  if (!item->Backend) return;
  ReleaseRecordList(item->Session, item->Backend->records);
  ReleaseRecordList(item->Session, item->Backend->OutputRecords);
}

void ForgetEarlierFailure(KavelRTItem* item) {
  item->Status = 0;
  item->Error = 0;
}

// When the item only borrowed its handles, this returns false with Handle and DatabaseHandle still
// set: the caller must overwrite them.
bool LeavePreviousConnection(KavelRTItem* item, plat::NOTEHANDLE next_note,
                             const char* next_item_name) {
  ForgetEarlierFailure(item);
  rtbackend_info* backend = item->Backend;
  const bool owned = backend && !backend->BorrowedHandles;
  // A next_note of 0 never matches, so a caller that passes 0, as ConnectFormBody does, gets the
  // loaded records released and owned handles closed.
  const bool same_note = item->Handle != 0 && item->Handle == next_note;
  // This compares against the old FieldName, so the caller must set the new item name only after
  // this call.
  if (backend && !(same_note && SameItemName(item->FieldName, next_item_name))) ReleaseLoadedRecords(item);
  if (!owned || same_note) return owned && same_note;
  if (item->Handle) DisconnectBorrowers(item);
  CloseHandles(item);
  return false;
}

// The old DatabaseHandle is overwritten without being closed, and Handle is not set here.
void BindToOpenNote(KavelRTItem* item, plat::NOTEHANDLE note) {
  plat::DBHANDLE db = 0;
  plat::NOTEID note_id = 0;
  (void)plat::NoteGetHeader(note, plat::NOTE_DB, &db);  // stays 0 when the note has none
  (void)plat::NoteGetHeader(note, plat::NOTE_ID, &note_id);  // stays 0 when the note has none
  item->DatabaseHandle = db;
  item->NoteID = note_id;
  SetOwnedText(item->Server, "");
  const std::string path = plat::DbPathText(db);  // whole: cut, it would name another database
  SetOwnedText(item->FilePath, path.empty() ? nullptr : path.c_str());
}

// BindDesignNote takes the 0 as its cue to write a blank item.
uint16_t ConnectedItemType(const KavelRTItem* item) {
  if (!item->Handle || !item->FieldName) return 0;
  return GetItemDataType(item->Handle, item->FieldName);
}

uint32_t ReadItemValueText(KavelRTItem* item, char* text) {
  text[0] = '\0';
  if (!item->Handle || !item->FieldName) return 0;
  // With a session the text is converted in ReturnArea and then copied to the caller's buffer;
  // without one it is converted there directly.
  char* area = item->Session ? item->Session->ReturnArea : text;
  uint32_t length = plat::ItemConvertToText(item->Handle, item->FieldName, area, kMaxItemTextOnConnect + 1, ",");
  if (length > kMaxItemTextOnConnect) length = kMaxItemTextOnConnect;
  if (!item->Session) return length;
  // The cap of 64830 keeps the length within 16 bits.
  item->Session->ReturnLength = uint16_t(length);
  std::memcpy(text, area, length);
  text[length] = '\0';
  return length;
}

void ReportConnectProblem(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ShowStatusMessage(text);
  // The finished text goes through "%s" so that a percent sign in it is not read as a format
  // again.
  LogText(0, "%s", text);
}
