// The database and note a verb names on the command line, opened through
// the platform first so that a failure says which of them failed and why.
#include <string>

#include "host/host.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/note.h"
#include "platform/status.h"

namespace host {
namespace {

// The file the platform opens for the path: a name without a folder in the
// data directory.
std::string DatabaseFile(const std::string& path) {
  return !path.empty() && path.front() == '/' ? path : plat::DataDirectory() + "/" + path;
}

}  // namespace

std::string DatabaseLabel(const std::string& given, const std::string& path) {
  const std::string file = DatabaseFile(path);
  return given == file ? file : given + " (" + file + ")";
}

plat::DBHANDLE OpenNamedDatabase(const std::string& given, const std::string& path) {
  const std::string label = DatabaseLabel(given, path);
  if (plat::IsDirectory(DatabaseFile(path).c_str()))
    throw HostError{"cannot open the database " + label + ": it is a folder, not a database file"};
  plat::DBHANDLE db = 0;
  Check(plat::DbOpen(path.c_str(), &db), "cannot open the database " + label);
  return db;
}

plat::NOTEID FindNamedNote(plat::DBHANDLE db, const NoteName& note, const std::string& given,
                           const std::string& label) {
  plat::NOTEID id = note.id;
  if (note.is_unid) {
    plat::STATUS status = plat::NoteIDFromUNID(db, &note.unid, &id);
    // The platform answers "item not found" for a UNID no note has.
    if (status == plat::ERR_ITEM_NOT_FOUND) status = plat::ERR_NOTE_NOT_FOUND;
    Check(status, "cannot find note " + given + " in " + label);
  }
  NoteGuard opened;
  Check(plat::NoteOpen(db, id, plat::OPEN_DEFAULT, &opened.note), "cannot open note " + NoteIdText(id) + " in " + label);
  return id;
}

}  // namespace host
