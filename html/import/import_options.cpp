// The import options that the three sources of an HTML import read alike:
// fonts and sizes, heading formats, the resource prefix and database, the
// image view and the round-trip switches; and the options each source
// reads after its parse.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "html/import/import_context.h"
#include "html/import/import_entry.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

// Reads "Key=" options from the import's own option copy into fields of its context, falling back
// to built-in defaults where an option is absent or empty. ReadSharedImportOptions has to run
// before ReadEditorOption, which may free and replace the resource prefix that it allocated. Its
// helpers pass one scratch buffer along, so a value must be used or copied before the next option
// is read. Bad option values are replaced, clamped or ignored; the only status reported is a
// memory shortage.
constexpr uint8_t kHeadingPoints[6] = {20, 16, 12, 10, 9, 7};
constexpr uint8_t kSizePoints[7] = {8, 10, 12, 14, 18, 24, 32};
constexpr uint8_t kBold = 1;
constexpr char kDefaultPrefix[] = "/images/";
constexpr char kDefaultImageView[] = "$RvmIV";
constexpr char kEditorName[] = "CKEditor";
constexpr int32_t kIconPointDefault = 12;

// A number of an option as the 8 bits it is stored in.
uint8_t ByteOption(const char* options, const char* key, char* scratch, bool* present) {
  *present = GetOptionValue(options, key, scratch) && scratch[0];
  // The number is cut to its low 8 bits, so "300" gives 44 and "256" gives 0. Text without digits
  // also gives 0 but still counts as present.
  return *present ? uint8_t(std::strtoul(scratch, nullptr, 10)) : 0;
}

void ReadPointSizes(html_import_context* import, KavelRTItem* item, char* scratch) {
  const char* options = import->options;
  import->base_point_size = 10;
  std::memcpy(import->size_points, kSizePoints, sizeof kSizePoints);
  bool present = false;
  const uint8_t base = ByteOption(options, "BasePtSize=", scratch, &present);
  // The range is applied after the cut to 8 bits: 0 gives 10, 6 gives 8, 40 gives 16, and "300"
  // arrives as 44 and ends at 16.
  if (present) import->base_point_size = base == 0 ? 10 : base < 8 ? 8 : base > 16 ? 16 : base;
  if (item) {
    item->DefaultFont[0] = import->base_point_size;  // face 1, no attributes, colour 0
    item->DefaultFont[1] = 0;
    item->DefaultFont[2] = 0;
    item->DefaultFont[3] = 1;
  }
  for (int i = 0; i < 7; ++i) {
    char key[24];  // "Size", any int and "="
    std::snprintf(key, sizeof key, "Size%d=", i + 1);
    const uint8_t points = ByteOption(options, key, scratch, &present);
    // Unlike the base size, these are stored without a range check. "Size3=0" puts 0 into index 2,
    // because presence depends on the text and not on the number.
    if (present) import->size_points[i] = points;
  }
}

// Each heading starts as bold in its table size, and that same font is the fallback handed to
// FontIdWithSpec. Of the resulting font only bits 8 to 15 (attributes) and bits 24 to 31 (size)
// are kept; a face or colour in the format is dropped.
void ReadHeadingFormats(html_import_context* import, KavelRTItem* item, char* scratch) {
  for (int i = 0; i < 6; ++i) {
    import->heading_attributes[i] = kBold;
    import->heading_sizes[i] = kHeadingPoints[i];
    char key[24];
    std::snprintf(key, sizeof key, "H%dFmt=", i + 1);
    if (!GetOptionValue(import->options, key, scratch) || !scratch[0]) continue;
    // A format that does not parse leaves the heading's font as it was.
    const uint32_t font = FontIdWithSpec(item, scratch, MakeFontId(0, kBold, 0, kHeadingPoints[i]));
    import->heading_attributes[i] = uint8_t(font >> 8);
    import->heading_sizes[i] = uint8_t(font >> 24);
  }
}

// "ReplicaID=" and the database's replica ID as two 8-digit numbers.
void WriteReplicaText(html_import_context* import) {
  plat::DbInfo info{};
  // On failure the text stays empty, as ReadResourceDatabase set it just before.
  if (plat::DbGetInfo(import->resource_db, &info) != 0) return;
  std::snprintf(import->replica_id_text, sizeof import->replica_id_text, "ReplicaID=%08X%08X",
                unsigned(info.replica_id.Innards[1]), unsigned(info.replica_id.Innards[0]));
}

// Starts from the item's own database and moves to the one "DBResource=" names only if that opens.
// A non-null db_resource marks the handle as opened by the import: the release closes resource_db
// only then, so the item's handle is never closed here.
[[nodiscard]] plat::STATUS ReadResourceDatabase(html_import_context* import, KavelRTItem* item, char* scratch) {
  import->resource_db = item ? item->DatabaseHandle : 0;
  import->db_resource = nullptr;
  import->replica_id_text[0] = '\0';
  // The view gets its own buffer because scratch must still hold the "DBResource=" value when the
  // view name is built at the end.
  char view[kOptionValueMax + 1] = "";
  const bool has_view = GetOptionValue(import->options, "ImageView=", view) && view[0];
  if (!GetOptionValue(import->options, "DBResource=", scratch) || !scratch[0]) {
    std::snprintf(import->image_view, sizeof import->image_view, "%.*s", int(kImportImageViewMax), has_view ? view : kDefaultImageView);
    return 0;
  }
  plat::DBHANDLE db = 0;
  // The first character is skipped for opening but kept in db_resource: "/apps/res.nsf" opens
  // "apps/res.nsf". A value of one character, or a failed open, leaves the item's database in use.
  if (scratch[1] && OpenDatabaseByName(import->session, "", scratch + 1, &db) == 0) {
    import->db_resource = KavelAllocateString(import->session, __LINE__, __FILE__, scratch, uint32_t(std::strlen(scratch)));
    // Without db_resource the release would not know to close this handle, so it is closed here.
    if (!import->db_resource) {
      (void)plat::DbClose(db);  // a release after a failure: the shortage is the answer
      return kStatusOutOfMemory;
    }
    import->resource_db = db;
  }
  WriteReplicaText(import);
  // Without a view option the default view is appended to the database text, as in
  // "/apps/res.nsf/$RvmIV". The 7 characters held back are the length of that suffix, so a long
  // name is cut rather than the view.
  if (has_view) std::snprintf(import->image_view, sizeof import->image_view, "%.*s", int(kImportImageViewMax), view);
  else std::snprintf(import->image_view, sizeof import->image_view, "%.*s/$RvmIV", int(kImportImageViewMax - 7), scratch);
  return 0;
}

// Overwrites the field without freeing it, so a caller replacing a text must release the old one
// first.
[[nodiscard]] plat::STATUS CopyText(html_import_context* import, char** field, const char* text) {
  *field = KavelAllocateString(import->session, __LINE__, __FILE__, text, uint32_t(std::strlen(text)));
  return *field ? 0 : kStatusOutOfMemory;
}

}  // namespace

[[nodiscard]] plat::STATUS ReadSharedImportOptions(rtaction_info* context, html_import_context* import) {
  KavelRTItem* item = ActionChunk(context) ? ActionChunk(context)->Item : ActionWriter(context)->item;
  char scratch[kOptionValueMax + 1];
  import->font_stack[0] = MakeFontId(1, 0, 0, 10);
  ReadPointSizes(import, item, scratch);
  import->font_stack[0] = MakeFontId(1, 0, 0, import->base_point_size);
  ReadHeadingFormats(import, item, scratch);
  // The prefix may point into scratch, so it has to be copied before ReadResourceDatabase reuses
  // the buffer.
  const char* prefix = GetOptionValue(import->options, "LocalResourcePrefix=", scratch) && scratch[0] ? scratch : kDefaultPrefix;
  if (plat::STATUS failed = CopyText(import, &import->local_resource_prefix, prefix)) return failed;
  if (plat::STATUS failed = ReadResourceDatabase(import, item, scratch)) return failed;
  import->import_flags = GetOptionFlag(import->options, "SupportRoundtrip=", scratch, kImportRoundtrip, import->import_flags);
  import->import_flags = GetOptionFlag(import->options, "PreserveImageNotes=", scratch, kImportImageNotes, import->import_flags);
  // The pictures of the MIME message that a conversion left on the chunk,
  // which "cid:" sources name.
  const KavelRTChunk* chunk = ActionChunk(context);
  if (chunk && chunk->Context && chunk->Context->MimeParts) import->image_parts = chunk->Context->MimeParts;
  return 0;
}

// A missing or unrecognised value leaves the field alone, so the caller must have set its default
// beforehand.
void ReadSwitch(const char* options, const char* key, int32_t* field) {
  char value[16];
  if (!GetOptionValueN(options, key, value, 10)) return;
  if (CompareAsciiNoCase(value, "Yes") == 0) *field = 1;
  else if (CompareAsciiNoCase(value, "NO") == 0) *field = 0;
}

void ReadAutoAttach(html_import_context* import) {
  char value[16];
  import->auto_attach_files = 1;
  if (GetOptionValueN(import->options, "AutoAttachFiles=", value, 10))
    import->auto_attach_files = CompareAsciiNoCase(value, "Yes") == 0 ? 1 : 0;
}

// The result is one less than the length of the prefix matched, so stepping that far stops on its
// last slash: "../../images/a.gif" plus 5 is "/images/a.gif". The longer prefix is tested first
// because it also begins with the shorter one.
uint32_t EditorParentSteps(const html_import_context* import, const char* address) {
  if (!import || !address || !(import->import_flags & kImportEditorPaths)) return 0;
  if (std::strncmp(address, "../../", 6) == 0) return 5;
  if (std::strncmp(address, "../", 3) == 0) return 2;
  return 0;
}

[[nodiscard]] plat::STATUS ReadEditorOption(html_import_context* import, const char* editor, bool file_source) {
  if (!editor || !editor[0]) return 0;
  import->editor_html = import->resolve_local_resources = import->resolve_doclinks = 1;
  // A separate buffer, since `editor` may point into the scratch that the caller gave
  // EditorNameOf.
  char scratch[kOptionValueMax + 1];
  const bool own_prefix = GetOptionValue(import->options, "LocalResourcePrefix=", scratch);
  if (!own_prefix && (CompareAsciiNoCase(editor, "CKeditor") == 0 || CompareAsciiNoCase(editor, "FCKeditor") == 0)) {
    // Room for the longest option value, two slashes and the terminator.
    char prefix[kOptionValueMax + 3];
    std::snprintf(prefix, sizeof prefix, "/%s/", editor);
    // CopyText sets the field even when it fails, leaving null, so the release does not free the
    // old prefix twice.
    TARNO_FREE(import->session, import->local_resource_prefix);
    if (plat::STATUS failed = CopyText(import, &import->local_resource_prefix, prefix)) return failed;
  }
  if (!file_source) return 0;
  import->import_flags |= kImportEditorPaths;
  if (!GetOptionValueN(import->options, "IconFont=", import->icon_font, kImportIconFontMax) || !import->icon_font[0])
    (void)plat::EnvGetString("TarnoIconFont", import->icon_font, sizeof import->icon_font);  // unset: no icon font
  char size[8] = "";
  if (!GetOptionValueN(import->options, "IconPtSize=", size, 3) || !size[0])
    (void)plat::EnvGetString("TarnoIconPtSize", size, 4);  // unset: the default size
  // Unset or non-numeric text gives 0 and so 12 points; "5" becomes 8 and "99" becomes 72.
  const long points = std::strtol(size, nullptr, 10);
  import->icon_point_size = points == 0 ? kIconPointDefault : points < 8 ? 8 : points > 72 ? 72 : int32_t(points);
  return 0;
}

const char* EditorNameOf(const char* options, char* scratch) {
  if (!GetOptionValue(options, "RavelmontEditor=", scratch) || !scratch[0]) return nullptr;
  // The result may point into scratch and lasts only until that buffer is reused. The comparison
  // is case-sensitive, so any other spelling is returned as the editor's name.
  return std::strcmp(scratch, "yes") == 0 ? kEditorName : scratch;
}

const char* FileEditorNameOf(const char* options, char* scratch) {
  const bool editor = GetOptionYesNo(options, "Ravelmont=", scratch, 0) || GetOptionYesNo(options, "Orvanti=", scratch, 0);
  return editor ? kEditorName : nullptr;
}

void ReadBasePathname(html_import_context* import, KavelRTItem* item, bool from_database) {
  char value[kOptionValueMax + 1] = "";
  if (GetOptionValue(import->options, "BasePathname=", value) && value[0]) {
    // An option value that is too long is cut to fit, whereas a database path that cannot be had
    // whole leaves the base empty.
    std::snprintf(import->base_path, sizeof import->base_path, "%.*s", int(sizeof import->base_path - 1), value);
  } else if (from_database && item && item->DatabaseHandle) {
    // The database's own path, as a page's links to it name it; a path
    // longer than the field holds is no base at all.
    if (plat::DbGetPath(item->DatabaseHandle, import->base_path, sizeof import->base_path) != 0)
      import->base_path[0] = '\0';
  } else {
    import->base_path[0] = '\0';
  }
  for (char* c = import->base_path; *c; ++c)
    if (*c == '\\') *c = '/';
}
