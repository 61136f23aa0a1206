// The database object: opening the database, its current document and its
// text properties.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "KavelCollection.h"
#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "RAZAviZiredod.h"
#include "collection/object_properties.h"
#include "format/script_member_codes.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "session/session.h"

namespace {

using namespace script_codes::database;
constexpr size_t kTitleMax = 127;

// The ids select the case in GetPropertyText. A row whose id has no case there answers with empty
// text.
constexpr object_property kDatabaseProperties[] = {
    {"DefaultForm", kPropDefaultForm, false, true, false},
    {"DefaultView", kPropDefaultView, false, true, false},
    {"FilePath", kPropFilePath, false, true, false},
    {"Server", kPropServer, false, true, false},
    {"Title", kPropTitle, false, true, false},
    {nullptr, 0, false, false, false},
};

// Copies the text, cut between two characters to fit, with its terminator.
void CopyCut(char* destination, size_t size, const char* text) {
  // Null is copied as empty text. The size must be at least 1, because size - 1 would wrap at 0.
  // With size 4, two single-byte characters followed by a two-byte one are cut to 2 bytes, since
  // the last character would need a fourth.
  const std::string_view whole(text ? text : "");
  const size_t length = plat::WholeCharacterLength(plat::CS_LMBCS, whole, size - 1);
  memcpy(destination, whole.data(), length);
  destination[length] = '\0';
}

// Whether the text fits a field of `size` bytes with its terminator.
bool Fits(const char* text, size_t size) { return !text || strnlen(text, size) < size; }

// The database title: the first field of its information, at most 127
// characters, into the return area.
void TitleText(RAZAviZiredod* session, uint32_t db) {
  plat::DbInfo info{};
  // On failure the return area is left as it was; GetPropertyText has emptied it beforehand.
  if (plat::DbGetInfo(db, &info) != 0) return;
  const std::string_view title(info.title, strnlen(info.title, sizeof info.title));
  // The information holds several fields parted by line feeds. "Sales\nOther" gives 5 bytes, and
  // without a line feed the whole text is the title.
  const size_t field = title.find('\n');
  const size_t length =
      plat::WholeCharacterLength(plat::CS_LMBCS, title.substr(0, field == std::string_view::npos ? title.size() : field), kTitleMax);
  memcpy(session->ReturnArea, title.data(), length);
  session->ReturnArea[length] = '\0';
}

}  // namespace

// A constructor has no result, so callers learn the outcome from Status. A null path and an
// overlong name get different codes, and neither tries to open anything.
KavelDatabase::KavelDatabase(RAZAviZiredod* session, const char* server, const char* path) : Session(session) {
  if (!path) {
    CopyCut(Server, sizeof Server, server);
    Status = kStatusBadInput;
    return;
  }
  // A server or path longer than its field is refused, not cut: the cut
  // text could name another database.
  if (!Fits(server, sizeof Server) || !Fits(path, sizeof Path)) {
    Status = kStatusBadArgument;
    return;
  }
  CopyCut(Server, sizeof Server, server);
  CopyCut(Path, sizeof Path, path);
  plat::DBHANDLE db = 0;
  Status = static_cast<uint16_t>(OpenDatabaseByName(Session, "", Path, &db));
  // The other methods take a nonzero Handle to mean an open database, so it is set only when
  // opening succeeded.
  Handle = Status == 0 ? db : 0;
}

// The collection and the document go first, while the database they work on is still open. Closing
// the handle earlier would pull it away from under them.
KavelDatabase::~KavelDatabase() {
  delete Collection;
  Collection = nullptr;
  delete CurrentDocument;
  CurrentDocument = nullptr;
  if (Handle) plat::DbClose(Handle);
  Handle = 0;
}

// The first call creates the document object and later calls reopen another note in that same
// object. After a failed opening the object remains with a zero NoteHandle, so its Status can be
// answered and the next call can try again.
uint16_t KavelDatabase::OpenNote(plat::UNIVERSALNOTEID* unid) {
  return Guarded(this, [&]() -> uint16_t {
    if (!CurrentDocument) {
      CurrentDocument = new (std::nothrow) KavelDocument(Session, this, unid);
      if (!CurrentDocument) return kStatusOutOfMemory;
    } else {
      (void)CurrentDocument->OpenNote(unid);  // whether the note opened is read from its handle below
    }
    return CurrentDocument->NoteHandle ? 0 : CurrentDocument->Status;
  });
}

// Deletes the document object itself, so pointers to it become invalid and the next OpenNote
// builds a new one. Calling it with no document does no harm.
uint16_t KavelDatabase::CloseNote() {
  return Guarded(this, [&]() -> uint16_t {
    delete CurrentDocument;
    CurrentDocument = nullptr;
    return 0;
  });
}

uint32_t KavelDatabase::CurrentNoteHandle() {
  return Guarded(this, [&]() -> uint32_t {
    // Zero stands both for no document and for a document whose note did not open.
    return CurrentDocument ? CurrentDocument->NoteHandle : 0;
  }, 0);
}

uint16_t KavelDatabase::GetPropertyText(const char* name, char* buffer, uint16_t size) {
  return Guarded(this, [&]() -> uint16_t {
    // Emptied before the checks, so a closed database or an unknown name answers 0 with an empty
    // buffer.
    if (buffer && size) buffer[0] = '\0';
    if (!Handle) return 0;
    const object_property* row = FindObjectProperty(kDatabaseProperties, name);
    if (!row) return 0;
    // The area belongs to the session and may hold an earlier answer. The form and title cases
    // write only on success, so without this a failure would return that old text.
    Session->ReturnArea[0] = '\0';
    Session->ReturnLength = 0;
    switch (row->id) {
      case kPropDefaultForm: {
        char form[kFormNameSize] = {};
        if (GetDefaultFormName(Handle, form) == 0) CopyCut(Session->ReturnArea, kReturnAreaSize, form);
        break;
      }
      case kPropFilePath: CopyCut(Session->ReturnArea, kReturnAreaSize, Path); break;
      case kPropServer: CopyCut(Session->ReturnArea, kReturnAreaSize, Server); break;
      case kPropTitle: TitleText(Session, Handle); break;
      default: break;
    }
    return AnswerPropertyText(Session, buffer, size);
  });
}

// The third argument is ignored. The name is looked up in the same table that GetPropertyText
// uses.
int KavelDatabase::SetPropertyText(const char* name, const char* value, uint16_t) {
  return Guarded(this, [&]() -> int {
    if (!Handle) return 0;
    return SetObjectPropertyText(Session, kDatabaseProperties, name, value);
  }, 0);
}

double KavelDatabase::GetPropertyNumber(const char*) {
  return Guarded(this, [&]() -> double {
    return 0.0;
  }, 0);
}

// The name and number are ignored and nothing is stored; the result only tells whether the
// database is open.
uint16_t KavelDatabase::SetPropertyNumber(const char*, double) {
  return Guarded(this, [&]() -> uint16_t {
    return Handle ? 0 : kStatusBadArgument;
  });
}
