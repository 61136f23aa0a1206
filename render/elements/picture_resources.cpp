// Sources of pictures that show an image resource of a database: a URL of
// the web server that opens the resource, a path inside an EPUB book, a
// content ID of a mail body, or a file the renderer writes beside the output.
// The resource is named in the record or by a formula; names that come from
// documents or formulas are made safe before they name a file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/environment.h"
#include "render/elements/picture_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "zip/zip.h"

using namespace genopt;

namespace {

constexpr size_t kFileNameMax = 256;
// The low words of the replica IDs that name the user's own databases.
constexpr uint32_t kMailFile = 3584, kAddressBook = 3585, kHeadlines = 3586, kBookmarks = 3587;

bool Has(uint32_t word, uint32_t flag) { return (word & flag) != 0; }

void Write(render_info* c, const std::string& text) {
  CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, text.data(), static_cast<uint32_t>(text.size()));
}

void WriteValue(render_info* c, const std::string& text) {
  WriteAttributeText(c, text.data(), static_cast<uint32_t>(text.size()));
}

// One image resource reference: where its texts lie.
struct resource_ref_info {
  uint32_t flags = 0;
  std::string file_hint;
  uint32_t replica_high = 0, replica_low = 0;
  std::string name;  // or the formula
};

bool ReadReference(const cdrecord_info* r, resource_ref_info* ref) {
  if (r->record_type != kSigResource || r->record_length < resource_ref::kTexts) return false;
  const uint8_t* d = r->data;
  if (ReadWord(d + resource_ref::kType) != resource_ref::kTypeNamedElement ||
      ReadWord(d + resource_ref::kClass) != resource_ref::kClassImage)
    return false;
  const uint32_t server = ReadWord(d + resource_ref::kServerHintLength);
  const uint32_t file = ReadWord(d + resource_ref::kFileHintLength);
  const uint32_t name = ReadWord(d + resource_ref::kNameLength);
  const uint64_t end = uint64_t{resource_ref::kTexts} + server + file + resource_ref::kReplicaIdSize + name;
  if (end > r->record_length) return false;
  ref->flags = ReadDword(d + resource_ref::kFlags);
  const uint8_t* at = d + resource_ref::kTexts + server;
  ref->file_hint.assign(reinterpret_cast<const char*>(at), file < 256 ? file : 255);
  at += file;
  ref->replica_low = ReadDword(at);
  ref->replica_high = ReadDword(at + 4);
  at += resource_ref::kReplicaIdSize;
  ref->name.assign(reinterpret_cast<const char*>(at), name);
  return true;
}

// The resource's name: the stored name before its alias, or the formula's
// result on the rendering note.
uint16_t ResourceName(render_info* c, const resource_ref_info& ref, std::string* name) {
  if (!(ref.flags & resource_ref::kNameIsFormula)) {
    *name = ref.name.substr(0, ref.name.find('|'));
    name->resize(std::strlen(name->c_str()));
    return 0;
  }
  // Rewritten for the FormulaTrue= flags; a list gives its texts joined by
  // ";" or its first number. The stored formula is compiled code, not text
  // a URL can hold: one that cannot be evaluated leaves the resource
  // without a name, and the rendering goes on.
  const formula_text result = EvaluateCompiledFormula(c, ref.name.data(), static_cast<uint16_t>(ref.name.size()));
  *name = result.text.substr(0, std::strlen(result.text.c_str()));
  return 0;
}

std::string ReplicaText(uint32_t high, uint32_t low) {
  char text[24];
  std::snprintf(text, sizeof text, "%08X%08X", high, low);
  return text;
}

const char* OpenResourceString(const render_info* c) {
  return c->OpenURLStrings[3] && *c->OpenURLStrings[3] ? c->OpenURLStrings[3] : "?OpenImageResource";
}

void WriteMailAltText(render_info* c, const resource_ref_info& ref, const std::string& name) {
  static const char* const kKnown[4] = {" from user mail file", " from address book", " from headlines",
                                        " from bookmark db"};
  Write(c, " alt=\"");
  WriteValue(c, name);
  if (ref.replica_low >= kMailFile && ref.replica_low <= kBookmarks) Write(c, kKnown[ref.replica_low - kMailFile]);
  else if (ref.replica_low || ref.replica_high)
    Write(c, " from __" + ReplicaText(ref.replica_high, ref.replica_low) + ".nsf");
  Write(c, "\"");
}

// The database that holds the resource, for writing it to disk: the file
// hint, one of the user's own databases by the replica ID, the local replica,
// or the exported collection's database of the rendered note.
uint16_t ResourceDatabaseName(render_info* c, const resource_ref_info& ref, std::string* db_name) {
  db_name->clear();
  if (ref.replica_low == 0) {
    const KavelCollection* collection = c->CollectionBeingExported;
    if (collection && c->DatabaseIndex && c->DatabaseIndex <= collection->DatabaseCount) {
      const char* path = collection->PathTexts[c->DatabaseIndex - 1];
      if (path) *db_name = path;
    }
    return 0;
  }
  // The hint is a path the document stores: it names a database below the
  // data directory, never one elsewhere; one that would leave it is passed
  // over and the database is found by its replica ID.
  if (!ref.file_hint.empty() && EntryNameStaysInside(ref.file_hint.c_str()) &&
      ref.file_hint.find("!!") == std::string::npos) {
    *db_name = ref.file_hint;
    return 0;
  }
  switch (ref.replica_low) {
    case kMailFile: {
      char server[256] = {}, file[256] = {};
      if (plat::EnvGetString("MailServer", server, sizeof server) && server[0]) *db_name = std::string(server) + "!!";
      if (plat::EnvGetString("MailFile", file, sizeof file)) *db_name += file;
      if (db_name->size() > 255) db_name->resize(255);
      return 0;
    }
    case kAddressBook: *db_name = "names.nsf"; return 0;
    case kHeadlines: *db_name = "Headline.nsf"; return 0;
    case kBookmarks: *db_name = "bookmark.nsf"; return 0;
    default: {
      plat::TIMEDATE replica{};
      replica.Innards[0] = ref.replica_low;
      replica.Innards[1] = ref.replica_high;
      // A replica this machine lacks names its database by the replica
      // form; the tries that follow (the rendered item's own database among
      // them) decide, and a resource none of them holds is reported there
      // while the body goes on.
      char path[kFileNameMax] = {};
      (void)GetDatabasePathForReplica(c->Session, &replica, path);
      *db_name = path;
      return 0;
    }
  }
}

struct database_try {
  std::string server;
  std::string path;
};

// Where the resource is looked for, in order: the named database on the
// rendered chunk's server, the collection's database of the rendered note,
// the chunk's item's own database, then the collection's other databases.
std::vector<database_try> ResourceDatabases(const render_info* c, const std::string& db_name, bool* in_collection) {
  const KavelRTItem* item =
      c->RenderedChunk && c->RenderedChunk->Item ? c->RenderedChunk->Item : c->RenderedItem;
  const std::string server = item && item->Server ? item->Server : "";
  const std::string own = item && item->FilePath ? item->FilePath : "";
  const KavelCollection* collection = c->CollectionBeingExported;
  const uint16_t index = c->DatabaseIndex;
  std::vector<database_try> tries{{server, db_name}};
  *in_collection = collection && index && index <= collection->DatabaseCount;
  if (*in_collection) {
    auto slot = [&](int i) {
      return database_try{collection->ServerTexts[i] ? collection->ServerTexts[i] : "",
                          collection->PathTexts[i] ? collection->PathTexts[i] : ""};
    };
    tries.push_back(slot(index - 1));
    tries.push_back({server, own});
    if (collection->DatabaseCount > 1)
      for (int i = 0; i < collection->DatabaseCount; ++i)
        if (i != index - 1) tries.push_back(slot(i));
  } else {
    tries.push_back({server, own});
  }
  return tries;
}

// The resource written to a file in the image folder, from the first
// database that holds it; the status of the last try.
uint16_t WriteResourceFile(render_info* c, const std::string& name, const std::string& db_name) {
  std::string folder;
  if (!ImageFolderReady(c, &folder)) {
    Write(c, "\"");
    return 0;
  }
  std::string file = SafeFileName(name);
  if (file.find('.') == std::string::npos) file += ".gif";
  const std::string path = folder + "/" + file;
  if (RendererDebugLevel(c) > 0) LogText(0, "DBG: Saving '%s' to '%s'.", name.c_str(), path.c_str());
  bool in_collection = false;
  const std::vector<database_try> tries = ResourceDatabases(c, db_name, &in_collection);
  const int suppressed = MessagesSuppressed(c->Session);
  if (in_collection) SetMessageSuppression(c->Session, 1);
  uint16_t status = 0;
  for (size_t i = 0; i < tries.size(); ++i) {
    status = tries[i].path.empty()
                 ? static_cast<uint16_t>(kStatusBadInput)
                 : static_cast<uint16_t>(WriteImageResourceToFile(c->Session, tries[i].server.c_str(),
                                                                  tries[i].path.c_str(), name.c_str(), path.c_str()));
    if (status == 0) break;
    if (i == 0 && !in_collection && RendererDebugLevel(c) > 0)
      LogText(status, "DBG: Trouble saving '%s' to '%s'.", name.c_str(), path.c_str());
  }
  SetMessageSuppression(c->Session, suppressed);
  const char* dir = c->ImageURLDirectory ? c->ImageURLDirectory : "";
  if (*dir) WriteValue(c, std::string(dir[1] == ':' ? "file://" : "") + dir + "/" + file);
  else WriteValue(c, file);
  Write(c, "\"");
  // A document that names an image resource its database does not hold (the
  // resource was removed, or the document was copied to another database)
  // keeps its source, and the body goes on: only a failed write ends the run.
  // The host is told that the page names a picture it has not.
  if (status == kStatusNotFound) {
    LogAndShow(status, "TARNO: The image resource '%s' is not in the database", name.c_str());
    return 0;
  }
  return status;
}

// The data URI type of a resource by its name's extension.
const char* ResourceDataType(const std::string& name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return "gif";
  const std::string extension = name.substr(dot);
  if (CompareAsciiNoCase(extension.c_str(), ".gif") == 0) return "gif";
  if (extension.size() > 1 && AsciiLower(extension[1]) == 'j') return "jpeg";
  return "png";
}

// A formula-named resource in the server forms: its picture as a data URI
// when "DataImages=" allows the size of its base64 text (what the source
// opened with is taken back), else its URL.
uint16_t WriteFormulaResource(render_info* c, picture_group* g, const std::string& name, int64_t quote_at) {
  KavelRTItem* item = c->RenderedItem;
  const plat::DBHANDLE db = item ? item->DatabaseHandle : 0;
  const uint32_t encoded =
      db && c->DataImagesLimit ? GetImageResourceEncodedLength(c->Session, db, name.c_str(), 0, 0) : 0;
  if (encoded == 0 || encoded > c->DataImagesLimit) {
    WriteValue(c, name + OpenResourceString(c));
    Write(c, "\"");
    return 0;
  }
  if (quote_at >= 0 && static_cast<uint64_t>(quote_at) < MainTextLength(c)) {
    c->MainBuffer[quote_at] = '\0';
    c->MainCursor = c->MainBuffer + quote_at;
  }
  uint16_t status = FlushPictureText(c, encoded);
  Write(c, std::string("\"data:image/") + ResourceDataType(name) + ";base64,");
  uint32_t length = 0;
  int on_heap = 0;
  const base64_hand_over hand_over = RenderingHandOver(c);
  char* text =
      WriteImageResourceData(c->Session, db, name.c_str(), nullptr, &length, &on_heap, nullptr, 0, 0, &hand_over);
  if (text) {
    if (const uint16_t s = WriteBase64Pieces(c, text, length); s && !status) status = s;
    if (on_heap) std::free(text);
    else TARNO_FREE(c->Session, text);
  }
  Write(c, "\"");
  if (!g->alt_text && Has(c->OptionFlagsA, WAICompliant)) {
    Write(c, " alt=\"Inline data image\"");
    g->alt_written = true;
  }
  return status;
}

// One reference's source.
uint16_t WriteResourceSource(render_info* c, picture_group* g, const resource_ref_info& ref) {
  const bool brix = Has(c->OptionFlagsE, BrixLinksMode), ravelmont = Has(c->OptionFlagsB, RavelmontMode);
  const bool use_ref = Has(c->OptionFlagsF, UseImageResourceRef);
  const bool epub = Has(c->OptionFlagsE, EPubOutput);
  const bool to_disk = Has(c->OptionFlagsG, ImageResourceToDisk);
  std::string opened;
  CatchUpMainCursor(c);
  int64_t quote_at = -1;
  if ((brix && !c->MimeOutput) || (ravelmont && !use_ref)) {
    opened = " src=\"/__" + ReplicaText(ref.replica_high, ref.replica_low) + ".nsf/";
  } else if (c->MimeOutput || epub || to_disk) {
    if (!c->MimeOutput) opened = " src=\"";
  } else {
    quote_at = MainTextLength(c) + 5;
    Write(c, " src=\"/");
    WriteValue(c, g->db_path);
    opened = "/";
  }
  if (quote_at < 0 && !opened.empty()) quote_at = MainTextLength(c) + 5;
  Write(c, opened);
  if (!opened.empty() || !c->MimeOutput) g->source_opened = true;
  std::string db_name;
  uint16_t status = to_disk ? ResourceDatabaseName(c, ref, &db_name) : 0;
  std::string name;
  if (const uint16_t s = ResourceName(c, ref, &name); s && !status) status = s;
  if (name.empty()) {
    // A reference without a name (or whose formula gives none) names no
    // picture: no element.
    ShowStatusMessage("TARNO: A picture names no image resource; the page leaves it out");
    g->withdrawn = g->source_done = true;
    return status;
  }
  if ((ref.flags & resource_ref::kNameIsFormula) && !c->MimeOutput && !epub && !to_disk) {
    if (const uint16_t s = WriteFormulaResource(c, g, name, quote_at); s && !status) status = s;
    g->source_done = true;
    return status;
  }
  if (!g->source_opened) {
    Write(c, " src=\"");
    g->source_opened = true;
  }
  const std::string open = OpenResourceString(c);
  if (epub) {
    std::string path = c->DatabaseIndex ? "imageres/db" + std::to_string(c->DatabaseIndex) + "/" : "imageres/";
    if (IsBookPage(c) && PackagedPicture(c, path + name).empty()) {
      g->withdrawn = g->source_done = true;
      return status;
    }
    WriteValue(c, path + name);
    Write(c, "\"");
    if (!g->alt_text) {
      Write(c, " alt=\"Image resource: ");
      WriteValue(c, name);
      Write(c, "\"");
      g->alt_written = true;
    }
  } else if (c->ImageHandling == HandlingDisk && to_disk) {
    if (const uint16_t s = WriteResourceFile(c, name, db_name); s && !status) status = s;
  } else if (ravelmont && !use_ref) {  // NOLINT(bugprone-branch-clone): the name as it stands, before the MIME and database forms
    WriteValue(c, name + open);
    Write(c, "\"");
  } else if (c->MimeOutput) {
    if (Has(c->OptionFlagsD, LogImprovements)) ++c->ImprovementCount;
    std::string cid = name.substr(0, name.find('|'));
    for (char& ch : cid)
      if (ch == '/' || ch == '\\') ch = '_';
    WriteValue(c, "cid:" + cid);
    Write(c, "\"");
    if (!g->alt_text && Has(c->OptionFlagsA, WAICompliant)) {
      WriteMailAltText(c, ref, cid);
      g->alt_written = true;
    }
  } else if (!g->db_path.empty()) {
    if (c->DBResource && *c->DBResource) WriteValue(c, std::string(c->DBResource) + "/" + name);
    else if (c->InPlaceImageURLDirectory && *c->InPlaceImageURLDirectory)
      WriteValue(c, std::string(c->InPlaceImageURLDirectory) + "/" + name + open);
    else if (!opened.empty() && opened.back() == '/')
      WriteValue(c, name + open);
    else
      WriteValue(c, "/" + g->db_path + "/" + name + open);
    Write(c, "\"");
  } else {
    WriteValue(c, name + open);
    Write(c, "\"");
  }
  g->source_done = true;
  return status;
}

}  // namespace

uint16_t WriteResourceSources(render_info* c, picture_group* g) {
  uint16_t status = 0;
  for (cdrecord_info* r = g->graphic; r && r != g->end && !g->source_done; r = r->next) {
    resource_ref_info ref;
    if (!ReadReference(r, &ref)) continue;
    if (const uint16_t s = WriteResourceSource(c, g, ref); s && !status) status = s;
  }
  return status;
}
