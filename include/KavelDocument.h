// A document of a Notes database.
#pragma once
#include <cstdint>

#include "tarno_api.h"

class TARNO_API KavelDocument {
 public:
  uint16_t Status{};               // status of the last operation that records one
  uint16_t Error{};                // detail code of the last failure
  RAZAviZiredod* Session{};
  KavelRTItem* Item{};             // owned; the connected rich text item
  KavelRTChunk* Chunk{};           // owned unless it is the item's default chunk
  KavelDatabase* Database{};       // not owned
  plat::UNIVERSALNOTEID UNID{};    // the document, to reopen it by
  uint32_t NoteHandle{};           // owned; 0 when closed

  // Takes over an open note (the document closes it).
  KavelDocument(RAZAviZiredod* session, KavelDatabase* database, uint32_t note_handle);
  // Opens the note of the UNID in the database.
  KavelDocument(RAZAviZiredod* session, KavelDatabase* database, plat::UNIVERSALNOTEID* unid);
  ~KavelDocument();
  KavelDocument(const KavelDocument&) = delete;
  KavelDocument& operator=(const KavelDocument&) = delete;

  // Opens the note of that UNID (the remembered UNID stays), or reopens the
  // remembered one; the status, also in Status.
  [[nodiscard]] uint16_t OpenNote(plat::UNIVERSALNOTEID* unid);
  [[nodiscard]] uint16_t OpenNote();
  // Drops the chunk and the item and closes the note; Status tells how.
  void CloseNote();

  uint16_t AddToFolder(const char* folder);
  uint16_t RemoveFromFolder(const char* folder);

  // The item of that name of the note (created when asked), with the chunk
  // "Everything" on it; an empty name drops both.
  [[nodiscard]] uint16_t ConnectRTItem(const char* field_name, int create);
  // The document's chunk of that definition (empty: "Everything"), on the
  // "Body" item when no item is connected.
  [[nodiscard]] uint16_t DefineRTChunk(const char* definition);

  // Runs the agent with the note as its document; its output, each line
  // end as "<br>", in the session's return area.
  [[nodiscard]] uint16_t RunAgent(const char* agent, const char* properties);

  // Authors and Readers, both read-only and always empty.
  uint16_t GetPropertyText(const char* name, char* buffer, uint16_t size);
  int SetPropertyText(const char* name, const char* value, uint16_t length);
  double GetPropertyNumber(const char* name);
  [[nodiscard]] uint16_t SetPropertyNumber(const char* name, double value);
};
