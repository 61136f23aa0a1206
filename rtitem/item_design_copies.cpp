// A design element copied into another database with what it depends on:
// the elements its XPage source names (refreshed where the destination has
// them) and the style sheets of the database theme; and the report of those
// dependencies without a copy. Every step is traced as "CwD: " through the
// host's message channel and the log.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "html/import/import.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kThemeNameMax = 64;  // characters of a theme or style sheet name
constexpr uint32_t kTitleMax = 63;      // characters of the element's own title
constexpr uint32_t kItemTextMax = 0xFFFF;  // the longest text an item holds
constexpr plat::NOTEID kIconNote = plat::NOTE_CLASS_ICON | plat::NOTE_ID_SPECIAL_FIRST;
constexpr char kThemeSuffix[] = ".theme";

// Messages name elements of any length: each line is formatted whole.
void Show(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Show(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = FormattedText(format, args);
  va_end(args);
  (void)ShowStatusMessage(line.c_str());  // a host without a message function shows nothing
}

// Shown and logged with a status.
void ShowAndLog(plat::STATUS status, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ShowAndLog(plat::STATUS status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = FormattedText(format, args);
  va_end(args);
  (void)ShowStatusMessage(line.c_str());
  LogText(status, "%s", line.c_str());
}

#define CWD_TRACE(...) ShowAndLog(0, __VA_ARGS__)

// The two databases of a copy, with the IDs the note copies check.
struct CopyTarget {
  plat::DBHANDLE source_db = 0;
  plat::NOTEID element_id = 0;
  plat::DBHANDLE dest_db = 0;  // 0: report only
  plat::DbInfo source{};
  plat::DbInfo dest{};
  bool overwrite = false;
};

bool SameReplica(const plat::TIMEDATE& a, const plat::TIMEDATE& b) {
  return a.Innards[0] == b.Innards[0] && a.Innards[1] == b.Innards[1];
}

// An open note, closed when the object goes.
struct NoteHandle {
  plat::NOTEHANDLE note = 0;
  ~NoteHandle() {
    if (note) (void)plat::NoteClose(note);  // a release
  }
};

// ---- the existing copy of the element in the destination

using DesignFinder = int (*)(RAZAviZiredod*, plat::DBHANDLE, const char*, plat::NOTEID*);

int FindImageResource(RAZAviZiredod* session, plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
  std::string copy(name);  // the finder may cut its copy at "?"
  return FindImageResourceNote(session, db, copy.data(), id, nullptr, nullptr);
}
int FindClientLibrary(RAZAviZiredod* session, plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
  return FindLibraryNote(session, db, name, id, 1);
}
int FindServerLibrary(RAZAviZiredod* session, plat::DBHANDLE db, const char* name, plat::NOTEID* id) {
  return FindLibraryNote(session, db, name, id, 0);
}

// The kinds of design element a copy can replace, image resources first.
constexpr DesignFinder kFinders[] = {
    FindImageResource,     FindXPageDesignNote, FindCustomControlNote, FindPageNote,
    FindFormNote,          FindSubformNote,     FindStyleSheetNote,    FindFileResourceNote,
    FindThemeNote,         FindSharedFieldNote, FindClientLibrary,     FindServerLibrary,
    FindScriptLibraryNote, FindViewNote,
};

// The finder of the element's kind: the one that finds the element itself
// by its own title in its database (an image resource's "$ImageData" says
// its kind). Null when none does.
DesignFinder KindOf(KavelRTItem* item, const CopyTarget& t, const char* own_title) {
  if (item->Backend->image_data) return FindImageResource;
  for (DesignFinder find : kFinders) {
    plat::NOTEID id = 0;
    if (find(item->Session, t.source_db, own_title, &id) && id == t.element_id) return find;
  }
  return nullptr;
}

// ---- the theme and its style sheets

// A style sheet of the theme: reported, or in a copy brought over the
// destination's when both databases hold it and overwriting is allowed.
plat::STATUS HandleStyleSheet(RAZAviZiredod* session, const CopyTarget& t, const char* name) {
  plat::NOTEID source_id = 0;
  const bool in_source = FindStyleSheetNote(session, t.source_db, name, &source_id) != 0;
  if (!t.dest_db) {
    Show(in_source ? "%s stylesheet exists" : "%s stylesheet does not exist", name);
    return 0;
  }
  if (!in_source) {
    Show("%s stylesheet does not exist", name);
    return 0;
  }
  plat::NOTEID dest_id = 0;
  if (!t.overwrite || !FindStyleSheetNote(session, t.dest_db, name, &dest_id)) {
    ShowAndLog(0, "Style sheet '%s' exists - not overwritten.", name);
    return 0;
  }
  const DesignReplacement done = ReplaceDesignNote(t.source_db, &t.source.replica_id, source_id, t.dest_db,
                                                   &t.dest.database_id, &t.dest.replica_id, dest_id);
  if (done.status)
    ShowAndLog(done.status, done.copy_failed ? "Attempt to overwrite style sheet '%s' - copy failed."
                                             : "Attempt to overwrite style sheet '%s' - deletion failed.",
               name);
  else
    ShowAndLog(0, "Successfully overwrote style sheet '%s'.", name);
  return done.status;
}

// The theme that the icon note's "$DBTheme" names (tried with ".theme"
// added when the name has no point): its note ID, 0 when there is none.
plat::NOTEID FindTheme(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEHANDLE icon) {
  // None: an empty name.
  const std::string name = FirstCharacters(ItemTextWhole(icon, "$DBTheme", kItemTextMax, ","), kThemeNameMax);
  plat::NOTEID id = 0;
  if (FindThemeNote(session, db, name.c_str(), &id)) {
    Show("Theme(1) for database ='%s' exists", name.c_str());
    return id;
  }
  if (name.find('.') != std::string::npos) {
    Show("Theme for database ='%s' does not exist", name.c_str());
    return 0;
  }
  const std::string with_suffix = name + kThemeSuffix;
  if (FindThemeNote(session, db, with_suffix.c_str(), &id)) {
    Show("Theme(2) for database ='%s' exists", with_suffix.c_str());
    return id;
  }
  Show("Theme for database ='%s' does not exist", name.c_str());
  return 0;
}

// Every style sheet that the theme's "$CSSFILES" lists: the status of the
// last replacement that failed, else 0.
plat::STATUS HandleThemeStyleSheets(RAZAviZiredod* session, const CopyTarget& t, plat::NOTEHANDLE icon) {
  const plat::NOTEID theme_id = FindTheme(session, t.source_db, icon);
  if (!theme_id) return 0;
  NoteHandle theme;
  if (plat::NoteOpen(t.source_db, theme_id, 0, &theme.note)) {
    Show("Unable to determine CSS files");
    return 0;
  }
  plat::STATUS status = 0;
  const uint16_t count = plat::ItemTextListCount(theme.note, "$CSSFILES");
  std::string entry(kItemTextMax + 1, '\0');
  for (uint16_t i = 0; i < count; ++i) {
    // An unreadable entry is empty.
    const uint16_t length = plat::ItemGetTextListEntry(theme.note, "$CSSFILES", i, entry.data(), uint16_t(kItemTextMax));
    const std::string name = FirstCharacters(entry.substr(0, length), kThemeNameMax);
    if (plat::STATUS failed = HandleStyleSheet(session, t, name.c_str())) status = failed;
  }
  return status;
}

// ---- the copy's steps

// The element's own name: the first entry of its "$TITLE", at most 63
// characters (none: an empty title).
std::string OwnTitle(plat::NOTEHANDLE note) {
  const std::string title = FirstCharacters(ItemTextWhole(note, "$TITLE", kItemTextMax, ","), kTitleMax);
  return title.substr(0, title.find(','));
}

// The element's XPage source scanned against the databases (a copy when a
// destination is given). The scan's own outcome is in its messages.
void ScanSource(KavelRTItem* item, const CopyTarget& t, const char* options, bool trace) {
  char* text = nullptr;
  uint32_t length = 0;
  if (trace) CWD_TRACE("CwD: Step 15 - Ready to retrieve XSP");
  const plat::STATUS read = ExtractItemText(item->Handle, "$FileData", &text, &length, 0, kExtractFileResource, 0, 0);
  if (trace) CWD_TRACE("CwD: Step 16 - Retrieved XSP with total length of %ld", long(length));
  if (!read && text)
    (void)ScanXPageDependencies(item->Session, t.source_db, t.dest_db, &t.source.replica_id, &t.dest.database_id,
                                &t.dest.replica_id, text, length, options);  // its findings are its messages
  std::free(text);
}

// An element of the same name and kind that the destination has: replaced
// by the copy only with "Overwrite=Yes". False when the copy is to stop:
// *status says how.
bool PlaceCopy(KavelRTItem* item, const CopyTarget& t, const char* name, const char* own_title,
               plat::STATUS* status) {
  CWD_TRACE("CwD: Step 9 formname='%s'", name);
  const DesignFinder find = KindOf(item, t, own_title);
  plat::NOTEID existing = 0;
  const bool found = find && find(item->Session, t.dest_db, name, &existing);
  CWD_TRACE("CwD: Step 10 - found=%s", found ? "True" : "False");
  if (found && !t.overwrite) {
    CWD_TRACE("CwD: Step 13 - Aborting since no overwrite");
    LogText(0, "Design element '%s' was found, but not overwritten.", name);
    *status = 0;
    return false;
  }
  CWD_TRACE("CwD: Step 14 - Ready to copy main design element");
  if (!found) {
    *status = plat::DbCopyNote(t.source_db, nullptr, &t.source.replica_id, t.element_id, t.dest_db,
                               &t.dest.database_id, &t.dest.replica_id, nullptr, nullptr);
    if (*status) LogText(*status, "Attempt to copy design element '%s' failed.", name);
    return *status == 0;
  }
  // The copy comes before the old element goes: a failed copy leaves it.
  CWD_TRACE("CwD: Step 11 - About to delete existing design element");
  const DesignReplacement done = ReplaceDesignNote(t.source_db, &t.source.replica_id, t.element_id, t.dest_db,
                                                   &t.dest.database_id, &t.dest.replica_id, existing);
  *status = done.status;
  if (done.status) {
    LogText(done.status,
            done.copy_failed ? "Attempt to copy design element '%s' failed." : "Attempt to delete design element '%s' failed.",
            name);
    return false;
  }
  CWD_TRACE("CwD: Step 12 - Deleted existing design element");
  return true;
}

// The databases of the element's note.
bool ReadSource(KavelRTItem* item, CopyTarget* t) {
  if (!item->Backend || !item->Handle) return false;
  if (plat::NoteGetHeader(item->Handle, plat::NOTE_DB, &t->source_db) || !t->source_db) return false;
  if (plat::NoteGetHeader(item->Handle, plat::NOTE_ID, &t->element_id)) return false;
  return plat::DbGetInfo(t->source_db, &t->source) == 0;
}

bool ReadOverwrite(const char* options) {
  char value[8] = {};
  return GetOptionValueN(options, "Overwrite=", value, sizeof value - 1) && CompareAsciiNoCase(value, "Yes") == 0;
}

struct Database {
  plat::DBHANDLE db = 0;
  ~Database() {
    if (db) (void)plat::DbClose(db);  // a release
  }
};

}  // namespace

uint16_t KavelRTItem::CopyWithDependencies(const char* server, const char* path, const char* element_name,
                                           const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    CWD_TRACE("CwD: Entering with '%s'", element_name ? element_name : "");
    CWD_TRACE("CwD: Step 1");
    CWD_TRACE("CwD: Step 2");
    CopyTarget t;
    if (!ReadSource(this, &t) || !Backend->DesignNote || !path || !*path) return kStatusBadInput;
    CWD_TRACE("CwD: Step 3");
    t.overwrite = ReadOverwrite(properties);
    CWD_TRACE("CwD: Step 4 - properties=%s", properties ? properties : "");

    Database dest;
    plat::STATUS status = OpenDatabaseByName(Session, server, path, &dest.db);
    CWD_TRACE("CwD: Step 5");
    if (status) {
      LogText(status, "TARNO: CopyWithDependencies unable to open destination database");
      return status;
    }
    t.dest_db = dest.db;
    CWD_TRACE("CwD: Step 6");
    if ((status = plat::DbGetInfo(t.dest_db, &t.dest))) return status;
    CWD_TRACE("CwD: Step 7");
    if (SameReplica(t.source.replica_id, t.dest.replica_id)) {
      LogText(kStatusSameReplica, "TARNO: CopyWithDependencies source and target databases must not be same or replicas");
      return kStatusSameReplica;
    }

    CWD_TRACE("CwD: Step 8");
    const std::string own_title = OwnTitle(Handle);
    const char* name = element_name && *element_name ? element_name : own_title.c_str();
    if (!*name) return 0;
    if (!PlaceCopy(this, t, name, own_title.c_str(), &status)) return status;

    ScanSource(this, t, properties, true);
    NoteHandle icon;
    if (plat::NoteOpen(t.source_db, kIconNote, 0, &icon.note)) return 0;  // no theme to bring: the copy stands
    return HandleThemeStyleSheets(Session, t, icon.note);
  });
}

uint16_t KavelRTItem::FindDependencies(const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    CopyTarget t;
    if (!ReadSource(this, &t)) return kStatusBadInput;
    ScanSource(this, t, options, false);
    NoteHandle icon;
    if (plat::STATUS status = plat::NoteOpen(t.source_db, kIconNote, 0, &icon.note)) return status;
    return HandleThemeStyleSheets(Session, t, icon.note);
  });
}
