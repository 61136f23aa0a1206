// Sources of pictures that show an image resource of a database: a URL of
// the web server that opens the resource, a path inside an EPUB book, a
// content ID of a mail body, or a file the renderer writes beside the output.
// The resource is named in the record or by a formula; names that come from
// documents or formulas are made safe before they name a file.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "format/picture_layout.h"
#include "format/record_signatures.h"
#include "render/elements/picture_internal.h"
#include "render/render.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint32_t kFormulaResultMax = 65342;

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
  KavelRTItem* item = c->RenderedItem;
  const plat::NOTEHANDLE note = item ? (item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle) : 0;
  std::string result(kFormulaResultMax + 1, '\0');
  uint16_t type = 0;
  const plat::STATUS status =
      EvaluateFormulaToTextEx(c->Session, note, ref.name.data(), static_cast<uint16_t>(ref.name.size()), 0,
                              &type, result.data(), kFormulaResultMax, 0, 0, 0, 0, 1, nullptr);
  if (status) {
    // The formula text stands as the name; the rendering goes on.
    LogText(status, "%s", "TARNO: The name formula of an image resource could not be evaluated");
    *name = ref.name;
    return 0;
  }
  result.resize(std::strlen(result.c_str()));
  *name = result;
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
  if (ref.replica_low >= 3584 && ref.replica_low <= 3587) Write(c, kKnown[ref.replica_low - 3584]);
  else if (ref.replica_low || ref.replica_high)
    Write(c, " from __" + ReplicaText(ref.replica_high, ref.replica_low) + ".nsf");
  Write(c, "\"");
}

// The resource written to a file in the image folder: tried on the rendered
// chunk's item's database.
uint16_t WriteResourceFile(render_info* c, const std::string& name) {
  std::string folder;
  if (!ImageFolderReady(c, &folder)) {
    Write(c, "\"");
    return 0;
  }
  std::string file = SafeFileName(name);
  if (file.find('.') == std::string::npos) file += ".gif";
  const std::string path = folder + "/" + file;
  if (RendererDebugLevel() > 0) LogText(0, "DBG: Saving '%s' to '%s'.", name.c_str(), path.c_str());
  KavelRTItem* item = c->RenderedChunk && c->RenderedChunk->Item ? c->RenderedChunk->Item : c->RenderedItem;
  const uint16_t status = static_cast<uint16_t>(
      WriteImageResourceToFile(c->Session, item && item->Server ? item->Server : "",
                               item && item->FilePath ? item->FilePath : "", name.c_str(), path.c_str()));
  const char* dir = c->ImageURLDirectory ? c->ImageURLDirectory : "";
  if (*dir) WriteValue(c, std::string(dir[1] == ':' ? "file://" : "") + dir + "/" + file);
  else WriteValue(c, file);
  Write(c, "\"");
  // A document that names an image resource its database does not hold (the
  // resource was removed, or the document was copied to another database)
  // keeps its source, and the body goes on: only a failed write ends the run.
  if (status == kStatusNotFound) {
    LogText(status, "TARNO: The image resource '%s' is not in the database", name.c_str());
    return 0;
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
  if ((brix && !c->MimeOutput) || (ravelmont && !use_ref)) {
    opened = " src=\"/__" + ReplicaText(ref.replica_high, ref.replica_low) + ".nsf/";
  } else if (c->MimeOutput || epub || to_disk) {
    if (!c->MimeOutput) opened = " src=\"";
  } else {
    opened = " src=\"/";
    Write(c, opened);
    WriteValue(c, g->db_path);
    opened = "/";
  }
  Write(c, opened);
  if (!opened.empty() || !c->MimeOutput) g->source_opened = true;
  std::string name;
  uint16_t status = ResourceName(c, ref, &name);
  if (!g->source_opened) {
    Write(c, " src=\"");
    g->source_opened = true;
  }
  const std::string open = OpenResourceString(c);
  if (epub) {
    std::string path = c->DatabaseIndex ? "imageres/db" + std::to_string(c->DatabaseIndex) + "/" : "imageres/";
    WriteValue(c, path + name);
    Write(c, "\"");
    if (!g->alt_text) {
      Write(c, " alt=\"Image resource: ");
      WriteValue(c, name);
      Write(c, "\"");
    }
  } else if (c->ImageHandling == HandlingDisk && to_disk) {
    if (const uint16_t s = WriteResourceFile(c, name); s && !status) status = s;
  } else if (ravelmont && !use_ref) {
    WriteValue(c, name + open);
    Write(c, "\"");
  } else if (c->MimeOutput) {
    if (Has(c->OptionFlagsD, LogImprovements)) ++c->ImprovementCount;
    std::string cid = name.substr(0, name.find('|'));
    for (char& ch : cid)
      if (ch == '/' || ch == '\\') ch = '_';
    WriteValue(c, "cid:" + cid);
    Write(c, "\"");
    if (!g->alt_text && Has(c->OptionFlagsA, WAICompliant)) WriteMailAltText(c, ref, cid);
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
