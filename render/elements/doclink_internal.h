// Notes links as the link renderer reads them: the 40-byte link (replica ID,
// view UNID, note UNID) with its comment, server hint and anchor name.
#pragma once
#include <cstdint>
#include <string>

#include "platform/types.h"
#include "render/render_parts.h"

struct notes_link {
  bool has_link = false;
  uint8_t link[40] = {};
  std::string comment;  // LMBCS texts of the record
  std::string server;
  std::string anchor;
};

// Reads the link of the record (0xFF91 through the note's link table,
// 0xFF92, or a resource record of type 2); false when it has none.
bool ReadNotesLink(render_info* context, const cdrecord_info* record, notes_link* out);

// Hexadecimal forms: the replica ID (16 digits), the view and note UNIDs
// (32 digits).
std::string ReplicaText(const uint8_t* link);
std::string ViewText(const uint8_t* link);
std::string NoteText(const uint8_t* link);

// Requests of FormatLinkReference.
enum : uint16_t { kLinkNoteUNID = 2322, kLinkReplicaID = 2323, kLinkViewUNID = 2324, kLinkURL = 2419,
                  kLinkURL2 = 2431 };
// Writes the text of the request into dest: a UNID, the replica ID, or the
// database, view and document part of the link's URL. file_link (may be
// null) receives whether the link leads to a file written beside the output.
// Returns 0.
uint16_t FormatLinkReference(const uint8_t* link, std::string* dest, uint16_t request, uint16_t flavour,
                             render_info* context, int* file_link, int no_suffix);
// 1 when the link's note is the note (its originator ID, or the first UNID
// of its "$KeepSent" item); 0 otherwise or without either.
int NoteMatchesKeepSent(plat::NOTEHANDLE note, const uint8_t* link);
