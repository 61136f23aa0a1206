// The pictures of image resources that the HTML part names by "cid:" and
// the resource's name, as parts of the related level; each name once.
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/mime_export.h"
#include "format/field_layout.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kCallerSpare = 132;    // buffer bytes a part needs beside its data
constexpr size_t kPathSize = 256;
constexpr uint32_t kFormulaNameMax = 65342;  // a name formula's result
// Replica IDs whose first word names a database of the user's own.
constexpr uint32_t kMailFile = 3584, kAddressBook = 3585, kHeadlines = 3586, kBookmarks = 3587;

// The picture a resource record names: its name and the replica ID of the
// database that holds it (0 for the document's own).
struct resource_picture {
  std::string name;
  uint32_t replica_low = 0, replica_high = 0;
};

// The name a compiled formula gives on the rendered note, converted as the
// renderer converts it for its "cid:" reference (a number list by its first
// number); empty when it cannot be evaluated.
std::string FormulaName(const mime_export& x, const char* formula, uint32_t length) {
  const plat::NOTEHANDLE note = x.item->EvalNoteHandle ? x.item->EvalNoteHandle : x.item->Handle;
  plat::FORMULAHANDLE computation = 0;
  if (plat::FormulaComputeStart(formula, length, &computation) != 0) return {};
  std::string result(kFormulaNameMax + 1, '\0');
  EvaluateComputationText(computation, note, result.data(), kFormulaNameMax + 1);
  plat::FormulaComputeEnd(computation);
  result.resize(std::strlen(result.c_str()));
  return result;
}

// The picture a resource record names: its stored name, or the text its
// name formula gives, with "\" and "/" as "_" and up to its first "|"; no
// name for a record that names no image resource.
resource_picture ResourcePicture(const mime_export& x, const cdrecord_info* r) {
  resource_picture p;
  if (!IsResourceSignature(r->record_type) || r->record_length < resource_ref::kTexts) return p;
  if (RecordWord(r, resource_ref::kType) != resource_ref::kTypeNamedElement ||
      RecordWord(r, resource_ref::kClass) != resource_ref::kClassImage)
    return p;
  const uint32_t hints = RecordWord(r, resource_ref::kServerHintLength) + RecordWord(r, resource_ref::kFileHintLength);
  const uint32_t length = RecordWord(r, resource_ref::kNameLength);
  const uint64_t at = uint64_t{resource_ref::kTexts} + hints + resource_ref::kReplicaIdSize;
  if (length == 0 || at + length > r->record_length) return p;
  p.replica_low = RecordDword(r, static_cast<uint32_t>(at) - resource_ref::kReplicaIdSize);
  p.replica_high = RecordDword(r, static_cast<uint32_t>(at) - resource_ref::kReplicaIdSize + 4);
  const char* text = reinterpret_cast<const char*>(r->data + at);
  std::string name = (RecordDword(r, resource_ref::kFlags) & resource_ref::kNameIsFormula)
                         ? FormulaName(x, text, length)
                         : std::string(text, strnlen(text, length));
  for (char& c : name)
    if (c == '\\' || c == '/') c = '_';
  p.name = name.substr(0, name.find('|'));
  return p;
}

// A database path that may name its server before "!!": the path after it.
std::string PathAfterServer(const std::string& text) {
  const size_t bang = text.find("!!");
  return bang == std::string::npos ? text : text.substr(bang + 2);
}

// A path a document names stays inside the data directory: relative, on
// no drive, and without a ".." step.
bool StaysInDataDirectory(const std::string& path) {
  if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos) return false;
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find_first_of("/\\", at);
    if (end == std::string::npos) end = path.size();
    if (path.compare(at, end - at, "..") == 0) return false;
    at = end + 1;
  }
  return true;
}

// The path of the database that holds the picture; empty for the item's
// own.
std::string ResourceDatabasePath(const mime_export& x, const resource_picture& p) {
  char path[kPathSize] = {};
  switch (p.replica_low) {
    case 0: {
      const std::string given = MimeOption(x, "ResourcePath=");
      if (!given.empty()) return PathAfterServer(given);
      plat::ItemGetText(x.document, "$SourceDbPath", path, sizeof path);
      const std::string named = PathAfterServer(path);
      return StaysInDataDirectory(named) ? named : std::string();
    }
    case kMailFile: {
      char server[kPathSize] = {};
      if (!plat::EnvGetString("MailFile", path, sizeof path) || !path[0]) return {};
      const bool remote = plat::EnvGetString("MailServer", server, sizeof server) && server[0];
      return (remote ? std::string(server) + "!!" : std::string()) + path;
    }
    case kAddressBook: return "names.nsf";
    case kHeadlines: return "Headline.nsf";
    case kBookmarks: return "bookmark.nsf";
    default: {
      plat::TIMEDATE replica{};
      replica.Innards[0] = p.replica_low;
      replica.Innards[1] = p.replica_high;
      (void)GetDatabasePathForReplica(x.session, &replica, path);  // a replica not found names its "__" path
      return path;
    }
  }
}

// The current database of a picture named without a path: for a collection
// the database of the slot the export renders for (renderIndex counts the
// slots from 1), when the slot holds one; else the item's own.
plat::DBHANDLE CurrentDatabase(const mime_export& x) {
  if (x.collection && x.render_index > 0 && x.render_index <= kCollectionDatabases)
    if (const plat::DBHANDLE db = x.collection->DatabaseHandles[x.render_index - 1]) return db;
  return x.item->DatabaseHandle;
}

// The database to read the picture from, and whether it was opened for it
// (then the caller closes it). A database that cannot be opened leaves the
// item's own.
plat::DBHANDLE ResourceDatabase(const mime_export& x, const resource_picture& p, bool* opened) {
  *opened = false;
  const std::string path = ResourceDatabasePath(x, p);
  if (path.empty()) return p.replica_low == 0 ? CurrentDatabase(x) : x.item->DatabaseHandle;
  plat::DBHANDLE db = 0;
  if (plat::STATUS status = OpenDatabaseByName(x.session, "", path.c_str(), &db)) {
    if (GetDebugLevel(x.session) > 0)
      LogText(status, "Failed to open remote database '%s' to resolve image resource", path.c_str());
    return x.item->DatabaseHandle;
  }
  *opened = true;
  return db;
}

// The picture's subtype by the name; null for kinds a message does not carry.
const char* SubtypeOf(const std::string& name) {
  const char* n = name.c_str();
  if (FindNoCase(n, ".gif")) return "gif";
  if (FindNoCase(n, ".jpg") || FindNoCase(n, ".jpeg")) return "jpeg";
  if (FindNoCase(n, ".png")) return "png";
  if (FindNoCase(n, ".bmp") || FindNoCase(n, ".svg")) return nullptr;
  return "gif";
}

// The resource's base64 in CR LF lines of 76; empty when its database
// holds no such resource.
std::string ResourceBase64(const mime_export& x, const resource_picture& p) {
  uint32_t length = 0;
  int on_heap = 0;
  bool opened = false;
  const plat::DBHANDLE db = ResourceDatabase(x, p, &opened);
  char* text =
      WriteImageResourceData(x.session, db, p.name.c_str(), nullptr, &length, &on_heap, nullptr, kBase64CRLF, 1, nullptr);
  if (opened) (void)plat::DbClose(db);  // read only: nothing to lose
  if (!text) return {};
  std::string base64(text, length);
  if (on_heap)
    std::free(text);
  else
    TARNO_FREE(x.session, text);
  return base64;
}

uint32_t Room(const mime_export& x) { return x.capacity > x.fill + 1 ? x.capacity - x.fill - 1 : 0; }

}  // namespace

bool IsResourceSignature(uint16_t s) {
  return s == kSigResource || s == kSigResourceFF71 || s == kSigResourceFF78 || s == kSigResourceFF5A;
}

void WriteMimeResourcePart(mime_export& x, const cdrecord_info* r) {
  const resource_picture picture = ResourcePicture(x, r);
  const std::string& name = picture.name;
  if (name.empty() || !CarriedAsItStands(name, ">")) return;  // a Content-ID between "<" and ">"
  const char* subtype = SubtypeOf(name);
  if (!subtype) return;
  for (const std::string& written : x.written_resources)
    if (written == name) return;
  const std::string base64 = ResourceBase64(x, picture);
  // A file gets the part's headers before its data are read: a resource
  // its database does not hold still has the part the HTML names, empty.
  // Other targets leave it out.
  if (base64.empty() && !MimePartFile(x)) return;
  const std::string eol = kMimeEol;
  const std::string type = std::string("image/") + subtype;
  const std::string content_id = "<" + name + ">";
  if (x.json) {
    WriteMimeJsonPicture(x, type, content_id, base64, false);
  } else if (MimePartFile(x)) {
    WriteToPartFile(x, "--" + x.related_boundary + eol + "Content-Type: " + type + eol +
                           "Content-Transfer-Encoding: base64" + eol + "Content-ID: " + content_id + eol + eol +
                           base64 + eol);
  } else if (x.target == mime_target::caller) {
    const std::string text = "--" + x.related_boundary + eol + "Content-Type: " + type + eol +
                             "Content-Transfer-Encoding: base64" + eol + "Content-ID: " + content_id + eol + eol +
                             base64 + eol;
    if (text.size() + kCallerSpare > Room(x)) MimeFlush(x);
    // A picture larger than the buffer goes to the host's handler in
    // pieces; without one the write answers that the buffer is too small.
    MimeWrite(x, text);
    MimeFlush(x);
  } else {
    AppendMimePicturePart(x, "mime" + std::to_string(r->record_number) + "_" + x.unid_text.substr(24),
                          "Content-Type: " + type + eol + "Content-ID: " + content_id + eol +
                              "Content-Transfer-Encoding: base64" + eol + eol,
                          base64);
  }
  x.written_resources.push_back(name);
  ++x.image_counter;
}
