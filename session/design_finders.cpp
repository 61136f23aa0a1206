// Design notes by name, one finder per kind of design element; each kind is
// told apart by its note class and a design-flag pattern.
#include <cstring>

#include "platform/design.h"
#include "richtext/cdrecord/cdrecord.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "session/image_resource.h"
#include "session/notes_lookup.h"
#include "platform/status.h"

namespace {

// Resolves design element names to note ids through one platform look-up. Most finders only supply
// a note class and flag pattern to FindDesignNote, which turns the status of LookUpDesignByName
// into 1 or 0. The view finder goes through LookUpViewNote instead, which keeps the status for
// callers that need it. The image finder also strips URL arguments from the name and can fill in
// missing dimensions from the resource's header.
constexpr uint32_t kImageWidthOffset = 8;
constexpr uint32_t kImageHeightOffset = 10;

// Writes note_id only on success, so a failed search leaves the caller's value alone; a null
// note_id makes this a plain existence test.
int FindDesignNote(plat::DBHANDLE db, uint16_t note_class, const char* pattern, const char* name,
                   plat::NOTEID* note_id) {
  // Must come before the look-up, because LookUpDesignByName accepts a null name and passes it on
  // with length 0.
  if (!name) return 0;
  plat::NOTEID found = 0;
  // Any nonzero status counts as not found, so the callers cannot tell a missing note from another
  // error.
  if (LookUpDesignByName(db, note_class, pattern, name, &found)) return 0;
  if (note_id) *note_id = found;
  return 1;
}

// Fills a width or height that is 0 from the image header of the resource.
void FillImageSize(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEID id, uint16_t* width,
                   uint16_t* height) {
  ImageResource resource(session, db, id);
  const cdrecord_info* header = resource.ImageHeader();
  // The height word takes bytes 10 and 11, so a record shorter than 12 bytes is refused before
  // either word is read.
  if (!header || header->record_length < kImageHeightOffset + 2) return;
  // Each dimension is tested on its own: with width 0 and height 40, only the width is read and 40
  // stays.
  if (*width == 0) *width = ReadWord(header->data + kImageWidthOffset);
  if (*height == 0) *height = ReadWord(header->data + kImageHeightOffset);
}

// Where a resource name ends: its last "?", else its last "!" (URL arguments).
char* NameArguments(char* name) {
  char* cut = std::strrchr(name, '?');
  // A "?" wins even when a "!" follows it, so "a?b!c" is cut at the "?". The result is null when
  // the name has neither.
  return cut ? cut : std::strrchr(name, '!');
}

}  // namespace

[[nodiscard]] plat::STATUS LookUpDesignByName(plat::DBHANDLE db, uint16_t note_class, const char* pattern,
                                              const char* name, plat::NOTEID* note_id) {
  if (!name) return plat::DesignLookup(db, note_class, pattern, name, 0, note_id);
  const size_t length = std::strlen(name);
  // The platform takes a 16-bit length. Without this test a name of 65536 bytes would be cast to
  // length 0, the same length a null name passes.
  if (length > 0xFFFF) return plat::ERR_NOTE_NOT_FOUND;
  return plat::DesignLookup(db, note_class, pattern, name, static_cast<uint16_t>(length), note_id);
}

int FindFormNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name, plat::NOTEID* note_id) {
  return FindDesignNote(db, plat::NOTE_CLASS_FORM, "-FQMUGXWy#i:|@0nK;g~%z^", name, note_id);
}

int FindSubformNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name, plat::NOTEID* note_id) {
  return FindDesignNote(db, plat::NOTE_CLASS_FORM, "(+U-40n*", name, note_id);
}

int FindPageNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name, plat::NOTEID* note_id) {
  return FindDesignNote(db, plat::NOTE_CLASS_FORM, "(+-*W", name, note_id);
}

int FindCustomControlNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name,
                          plat::NOTEID* note_id) {
  return FindDesignNote(db, plat::NOTE_CLASS_FORM, "*g;", name, note_id);
}

int FindFileResourceNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name,
                         plat::NOTEID* note_id) {
  return FindDesignNote(db, plat::NOTE_CLASS_FORM, "+g-K[];`,", name, note_id);
}

int FindStyleSheetNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name,
                       plat::NOTEID* note_id) {
  return FindDesignNote(db, plat::NOTE_CLASS_FORM, "+=", name, note_id);
}

int FindThemeNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name, plat::NOTEID* note_id) {
  return FindDesignNote(db, plat::NOTE_CLASS_FORM, "*~Cg", name, note_id);
}

[[nodiscard]] plat::STATUS LookUpViewNote(plat::DBHANDLE db, const char* name, plat::NOTEID* note_id) {
  return LookUpDesignByName(db, plat::NOTE_CLASS_VIEW, "-G40n^", name, note_id);
}

int FindViewNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name, plat::NOTEID* note_id) {
  // LookUpViewNote would forward a null name to the platform, so it is stopped here.
  if (!name) return 0;
  plat::NOTEID found = 0;
  if (LookUpViewNote(db, name, &found)) return 0;
  if (note_id) *note_id = found;
  return 1;
}

int FindLibraryNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name, plat::NOTEID* note_id,
                    int client_side) {
  // Any nonzero client_side selects the first pattern; both kinds share the filter note class.
  return FindDesignNote(db, plat::NOTE_CLASS_FILTER, client_side ? "+h" : "+.", name, note_id);
}

int FindScriptLibraryNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name,
                          plat::NOTEID* note_id) {
  return FindDesignNote(db, plat::NOTE_CLASS_FILTER, "(+s-jh.*", name, note_id);
}

int FindSharedFieldNote(RAZAviZiredod*, plat::DBHANDLE db, const char* name,
                        plat::NOTEID* note_id) {
  // Shared fields are looked up with no flag pattern, by note class and name alone.
  return FindDesignNote(db, plat::NOTE_CLASS_FIELD, nullptr, name, note_id);
}

// The name must be writable, since it is shortened in place for the look-up: "logo.gif?x" is
// searched as "logo.gif".
int FindImageResourceNote(RAZAviZiredod* session, plat::DBHANDLE db, char* name,
                          plat::NOTEID* note_id, uint16_t* width, uint16_t* height) {
  if (!name) return 0;
  char* cut = NameArguments(name);
  const char kept = cut ? *cut : '\0';
  if (cut) *cut = '\0';
  plat::NOTEID found = 0;
  const int result = FindDesignNote(db, plat::NOTE_CLASS_FORM, "+i", name, &found);
  // Restored before either return, so the caller gets its full name back whether or not the note
  // was found.
  if (cut) *cut = kept;
  if (!result) return 0;
  // Dimensions are filled only when both pointers are given. An unreadable header leaves them as
  // they were, and the result is still 1.
  if (width && height) FillImageSize(session, db, found, width, height);
  if (note_id) *note_id = found;
  return 1;
}
