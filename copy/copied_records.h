// What the record copier and the item copy share: rebuilding links that
// point into the source note's link table, carrying OLE objects and attached
// files into the target note, and the object references of records.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

struct cdwriter_info;
struct rtaction_info;

// A numbered link (0xFF91), or an element record that refers to its link by
// number (0xFFF6, 0xFF71, 0xFF78, 0xFF5A with link kind 2 and flag 0x2
// clear): such records cannot be written into another note as they are.
bool IsNumberedLinkRecord(const uint8_t* record, uint16_t signature, uint32_t length);
// The entry number such a record refers to: true, or false when the record
// is cut short.
bool NumberedLinkIndex(const uint8_t* record, uint16_t signature, uint32_t length, uint16_t* index);
// The record rebuilt to carry the 40-byte link entry itself (a numbered link
// becomes 0xFF92; an element gets flag 0x2 and the entry in place of the
// number), written through the writer with its length rounded up to even.
// 1027 when the record is cut short.
[[nodiscard]] plat::STATUS WriteRebuiltLink(const uint8_t* record, uint16_t signature, uint32_t length, const uint8_t* entry,
                              cdwriter_info* writer);

// The name of the object an OLE object begin (0xFFA7) names, or the file a
// file hotspot (0xFFA9 or 0xFFAD of type 4 or 10; any type with any_type)
// names; false for other records and names cut short.
bool OleObjectName(const uint8_t* record, uint16_t signature, uint32_t length, std::string* name);
bool HotspotFileName(const uint8_t* record, uint16_t signature, uint32_t length, bool any_type,
                     std::string* name);

// What one copy carried into its target note, to take out again when the
// copy fails.
struct CarriedObjects {
  std::vector<plat::BLOCKID> files;
  std::vector<std::string> file_names;  // the names the files were attached under
  std::vector<std::string> objects;
  void Undo(plat::NOTEHANDLE target) const;
  bool CarriedFile(const std::string& name) const;  // same length, case ignored
};

// For the length of one copy of the copy engine, or of a whole chunk
// action around its copies: what the record copier carries into the target
// note is noted in the action's innermost scope. A scope whose work fails
// takes it out again (Undo); one that succeeds hands it on to the scope it
// runs inside, if any, which may still fail. The scopes are the action's
// own (its context names the innermost): never shared with another action.
class CarryingScope {
 public:
  explicit CarryingScope(rtaction_info* action);
  ~CarryingScope();
  CarryingScope(const CarryingScope&) = delete;
  CarryingScope& operator=(const CarryingScope&) = delete;
  // Where the action's running copy notes what it carried; null outside any
  // scope of the action.
  static CarriedObjects* Current(const rtaction_info* action);
  // The work failed: what was carried leaves the target note again.
  void Undo(plat::NOTEHANDLE target);

 private:
  CarriedObjects carried_;
  rtaction_info* action_;
  CarryingScope* outer_;
};

// Carries the OLE object of that name from the source note into the target
// note, with its description, class ID, format and flags when the source
// describes it, else without them. 0 (also when the source holds no such
// object), or the platform status of a failed extraction or creation.
[[nodiscard]] plat::STATUS CarryOleObject(plat::NOTEHANDLE source, plat::NOTEHANDLE target, const std::string& name,
                            const char* item_name, CarriedObjects* carried);
// Attaches the source note's attachment of that name (same length, case
// ignored) to the target note under that name. 0 also when the source holds
// none; else the platform status of a failed extraction or attachment.
[[nodiscard]] plat::STATUS CarryAttachedFile(plat::NOTEHANDLE source, plat::NOTEHANDLE target, const std::string& name,
                               CarriedObjects* carried);
