// Design-element notes: found by kind and name, or created with the items
// that mark their kind, or cleared for writing again.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "RAZAviZiredod.h"
#include "copy/attachment_names.h"
#include "copy/design_elements.h"
#include "copy/stored_form.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/odsconv.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Creates the note of a design element or makes an existing one ready for writing again.
// CreateDesignElementInternal opens the database, looks the element up by name, and then builds a
// new note, rewrites an existing form or subform, or merely drops the content item of another
// kind. The kind table steers which items WriteDesignItems stores, and the extension of the name
// selects the flags and MIME type of resources. Changes gather in the open note until the
// NoteUpdate at the end, so an earlier return skips that store.
enum class design_kind { form, subform, page, shared_field, image_resource, file_resource };

struct kind_row {
  const char* name;
  design_kind kind;
  const char* flags;  // null: by the file's extension
};

// The flags text goes into "$Flags" as it stands, and an empty one is still written. Null makes
// WriteDesignItems ask FileResourceFlags instead.
constexpr kind_row kKinds[] = {
    {"Form", design_kind::form, ""},
    {"Subform", design_kind::subform, "CUA3"},
    {"Page", design_kind::page, "C34WQ"},
    {"Shared Field", design_kind::shared_field, ""},
    {"Image Resource", design_kind::image_resource, "34CiQ"},
    {"File Resource", design_kind::file_resource, nullptr},
};

// Pages and resources share the form class with forms and subforms, so a look-up needs the flags
// pattern to tell them apart.
constexpr uint16_t kClassForm = 4;
constexpr uint16_t kClassSharedField = 1024;

const kind_row* FindKind(const char* name) {
  if (!name) return nullptr;
  for (const kind_row& row : kKinds)
    if (CompareAsciiNoCase(row.name, name) == 0) return &row;
  return nullptr;
}

bool HasInfoRecord(design_kind kind) {
  return kind == design_kind::form || kind == design_kind::subform || kind == design_kind::page ||
         kind == design_kind::shared_field;
}

bool IsResource(design_kind kind) {
  return kind == design_kind::image_resource || kind == design_kind::file_resource;
}

// The extension of the name, its last "." on; empty without one.
const char* ExtensionOf(const char* name) {
  // Only the last dot counts: "x.min.css" gives ".css". Folders are not split off first, so
  // "a.b/c" gives ".b/c", which matches none of the extensions tested here.
  const char* dot = strrchr(name, '.');
  return dot ? dot : "";
}

bool Is(const char* extension, const char* wanted) { return CompareAsciiNoCase(extension, wanted) == 0; }

// The part after the last "/", else after the last "\", else (or when that
// part is empty) the whole name.
const char* FileNamePart(const char* name) {
  // A backslash is looked for only when there is no slash: "a/b\c.gif" gives "b\c.gif". A name
  // ending in its separator, such as "img/", comes back whole, so the stored file name is not
  // empty.
  const char* slash = strrchr(name, '/');
  if (!slash) slash = strrchr(name, '\\');
  if (!slash || slash[1] == '\0') return name;
  return slash + 1;
}

const char* FileResourceFlags(const char* extension) {
  if (Is(extension, ".css")) return "D34C=Q";
  if (Is(extension, ".htm") || Is(extension, ".html")) return "345Cg>Q";
  return "345CgQ";
}

// Null for any other extension; WriteImageItems then leaves "$MimeType" unwritten.
const char* ImageMimeType(const char* extension) {
  if (Is(extension, ".jpg") || Is(extension, ".jpeg")) return "image/jpeg";
  if (Is(extension, ".gif")) return "image/gif";
  if (Is(extension, ".png")) return "image/png";
  return nullptr;
}

const char* FileMimeType(const char* extension) {
  if (Is(extension, ".htm") || Is(extension, ".html")) return "text/html";
  if (Is(extension, ".txt")) return "text/plain";
  return nullptr;
}

[[nodiscard]] plat::STATUS SetText(plat::NOTEHANDLE note, const char* name, const char* text) {
  // The length excludes the closing zero and must fit 16 bits: 65,536 characters would wrap to 0.
  // CreateDesignElementInternal refuses longer names before they get here.
  return plat::ItemSetText(note, name, text, static_cast<uint16_t>(strlen(text)));
}

// Copies in host byte order, whatever the alignment of the offset; OdsWriteMemory later makes the
// stored layout.
void PutWord(uint8_t* record, uint32_t offset, uint16_t value) { memcpy(record + offset, &value, sizeof value); }

// "$Info": the document record with the background colour of
// "BackgroundColor=" (index 1 and no colour when absent or not a colour).
[[nodiscard]] plat::STATUS WriteInfoRecord(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* properties) {
  uint8_t record[kDocRecordHostSize] = {};
  record[0] = kSigDocumentRecord;
  // The length byte holds the canonical length, although the record is still in host layout at
  // this point.
  record[1] = static_cast<uint8_t>(plat::OdsLength(kDocRecordStructureType));
  uint16_t index = 1, colour_flags = 0;
  uint32_t rgb = 0;
  char value[kOptionValueMax + 1];
  if (properties && GetOptionValue(properties, "BackgroundColor=", value) && *value) {
    // ParseColor fills locals of its own, so a text it refuses leaves the defaults above
    // untouched.
    uint16_t parsed_index = 1, parsed_flags = 0;
    uint32_t parsed_rgb = 0;
    if (ParseColor(value, ClientPreference(session), &parsed_index, &parsed_rgb, &parsed_flags) == 0) {
      index = parsed_index;
      // A colour whose 24 bits are all zero is kept by its index alone, with the colour flags left
      // at 0.
      if (parsed_rgb & 0xFFFFFF) {
        rgb = parsed_rgb;
        colour_flags = parsed_flags;
      }
    }
  }
  PutWord(record, kDocRecordBackgroundIndex, index);
  PutWord(record, kDocRecordFlags, kDocRecordDefaultFlags);
  PutWord(record, kDocRecordExtBackgroundIndex, index);
  PutWord(record, kDocRecordColourFlags, colour_flags);
  // The lowest byte goes first: 0x112233 is stored as 33, 22, 11.
  record[kDocRecordColourRGB] = static_cast<uint8_t>(rgb & 0xFF);
  record[kDocRecordColourRGB + 1] = static_cast<uint8_t>((rgb >> 8) & 0xFF);
  record[kDocRecordColourRGB + 2] = static_cast<uint8_t>((rgb >> 16) & 0xFF);
  uint8_t canonical[kDocRecordHostSize] = {};
  // OdsWriteMemory moves the pointer it is given past what it wrote, so it gets a copy and
  // `canonical` still marks the start for ItemAppend.
  void* out = canonical;
  plat::OdsWriteMemory(&out, kDocRecordStructureType, record);
  return plat::ItemAppend(note, 0, "$Info", 5, plat::TYPE_COMPOSITE, canonical,
                          plat::OdsLength(kDocRecordStructureType));
}

[[nodiscard]] plat::STATUS WriteNow(plat::NOTEHANDLE note, const char* name) {
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  return plat::ItemSetTime(note, name, &now);
}

[[nodiscard]] plat::STATUS WriteImageItems(plat::NOTEHANDLE note, const char* name) {
  // Only the file part is stored here: "img/logo.gif" gives "logo.gif", while "$TITLE" keeps the
  // whole name.
  plat::STATUS status = SetText(note, "$ImageNames", FileNamePart(name));
  if (!status) status = plat::ItemSetNumber(note, "$ImagesWide", 1.0);
  if (!status) status = plat::ItemSetNumber(note, "$ImagesHigh", 1.0);
  if (!status) status = plat::ItemSetNumber(note, "$ImagesColorize", 0.0);
  if (!status) status = WriteNow(note, "$FileModDT");
  const char* mime = ImageMimeType(ExtensionOf(name));
  if (!status && mime) status = SetText(note, "$MimeType", mime);
  return status;
}

[[nodiscard]] plat::STATUS WriteFileItems(plat::NOTEHANDLE note, const char* name) {
  plat::STATUS status = SetText(note, "$FileNames", FileNamePart(name));
  if (!status) status = SetText(note, "$DesignerVersion", "6");
  const char* mime = FileMimeType(ExtensionOf(name));
  if (!status && mime) status = SetText(note, "$MimeType", mime);
  if (!status) status = WriteNow(note, "$FileModDT");
  return status;
}

[[nodiscard]] plat::STATUS WriteDesignItems(RAZAviZiredod* session, plat::NOTEHANDLE note, const kind_row& kind,
                              const char* name, const char* properties) {
  // Each step runs only while the status is 0, so the first failure is the one answered. Items set
  // before it stay in the open note, which the caller then closes without storing.
  plat::STATUS status = SetText(note, "$TITLE", name);
  if (!status && HasInfoRecord(kind.kind)) status = WriteInfoRecord(session, note, properties);
  // Must come before WriteFileItems, which sets the same item to "6" for file resources; in the
  // other order they would end up with this value.
  if (!status) status = SetText(note, "$DesignerVersion", "8.5.3");
  const char* flags = kind.flags ? kind.flags : FileResourceFlags(ExtensionOf(name));
  if (!status) status = SetText(note, "$Flags", flags);
  if (!status && IsResource(kind.kind)) status = SetText(note, "$FlagsExt", "D");
  if (!status && kind.kind == design_kind::image_resource) status = WriteImageItems(note, name);
  if (!status && kind.kind == design_kind::file_resource) status = WriteFileItems(note, name);
  return status;
}

// Closes the handles on every return path, the note before the database it was opened from. A
// handle of 0 is skipped.
struct open_design {
  plat::DBHANDLE db = 0;
  plat::NOTEHANDLE note = 0;
  ~open_design() {
    if (note) plat::NoteClose(note);
    if (db) plat::DbClose(db);
  }
};

}  // namespace

// Answers 0 also when the element exists and overwrite is 0; the note is then left as it was, and
// only the message, unless suppressed, tells the caller's user.
uint16_t CreateDesignElementInternal(RAZAviZiredod* session, const char* kind_name, const char* server,
                                     const char* path, const char* name, const char* pattern,
                                     const char* content_item, int overwrite, const char* properties) {
  const kind_row* kind = FindKind(kind_name);
  if (!kind || !name) return kStatusNoNote;
  // The name is stored and looked up with a 16-bit length: a longer one
  // would be taken for its cut beginning.
  if (strlen(name) > UINT16_MAX) return kStatusBadArgument;
  open_design open;
  plat::STATUS status = OpenDatabaseByName(session, server, path, &open.db);
  if (status != 0) {
    // Keeps the destructor from closing a handle that a failed open may have left behind.
    open.db = 0;
    if (!MessagesSuppressed(session)) {
      snprintf(session->MessageText, kMessageTextSize, "TARNO: Database '%s' on server '%s' could not be accessed.",
               NameCut(path ? path : "", 200).c_str(), NameCut(server ? server : "", 200).c_str());
      ShowStatusMessage(session->MessageText);
    }
    return static_cast<uint16_t>(status);
  }
  // The pattern "*", not the kind name, selects the shared-field class. It serves only as a
  // marker: the look-up below gets a null pattern in its place.
  const bool shared_field = pattern && strcmp(pattern, "*") == 0;
  const uint16_t note_class = shared_field ? kClassSharedField : kClassForm;
  plat::NOTEID found = 0;
  const bool exists = LookUpDesignByName(open.db, note_class, shared_field ? nullptr : pattern, name, &found) == 0;
  if (exists && !overwrite) {
    if (!MessagesSuppressed(session)) {
      snprintf(session->MessageText, kMessageTextSize, "TARNO: %s '%s' already exists.", kind_name,
               NameCut(name, 400).c_str());
      ShowStatusMessage(session->MessageText);
    }
    return 0;
  }
  status = exists ? plat::NoteOpen(open.db, found, 0, &open.note) : plat::NoteCreate(open.db, &open.note);
  if (status != 0) {
    open.note = 0;
    return static_cast<uint16_t>(status);
  }
  // An existing page or resource is not rewritten: its title, flags and "$Info" stay, and only the
  // content item is deleted. A new note of any kind gets the full set of items.
  const bool rewrite = !exists || kind->kind == design_kind::form || kind->kind == design_kind::subform;
  // Items of the old form that cannot be unstored stay in the note: the
  // rewrite below replaces its design items all the same, so overwriting a
  // form never fails on them.
  if (exists && rewrite) (void)UnstoreFormItems(session, open.note, "RemoveFields='yes' ");  // items that stay are replaced below
  if (rewrite) {
    status = WriteDesignItems(session, open.note, *kind, name, properties);
    if (status != 0) return static_cast<uint16_t>(status);
    // A created note starts out as a document; without this class the look-up by note class would
    // not find it as a design element.
    status = plat::NoteSetHeader(open.note, plat::NOTE_CLASS, &note_class);
    if (status != 0) return static_cast<uint16_t>(status);
  } else if (content_item) {
    // The content item may be missing: there is nothing to delete then; any
    // other failure is answered rather than storing the old content.
    status = plat::ItemDelete(open.note, content_item, static_cast<uint16_t>(strlen(content_item)));
    if (status != 0 && status != plat::ERR_ITEM_NOT_FOUND) return static_cast<uint16_t>(status);
  }
  // Writes the gathered changes to the database; the destructor closes the note and the database
  // afterwards.
  return static_cast<uint16_t>(plat::NoteUpdate(open.note, 0));
}
