// The extension check of the export front ends and the attachment of an
// export's bytes to a note.
#include "collection/export_checks.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/id_text.h"
#include "copy/copy.h"
#include "platform/database.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

constexpr uint32_t kExportBlockSize = 65406;

struct extension_rule {
  export_rule rule;
  const char* refused[9];
  const char* message;
};

constexpr extension_rule kRules[] = {
    {export_rule::view, {".mht", ".eml", ".epub", ".csv", ".xml", ".json"},
     "TARNO: Invalid extension '%s' for HTML file. Should be '.htm',  '.html', or  '.xhtml'"},
    {export_rule::csv, {".mht", ".eml", ".epub", ".json", ".htm", ".html", ".xhtml"},
     "TARNO: Invalid extension '%s' for CSV file. Should be '.csv' or '.txt'"},
    {export_rule::epub, {".mht", ".eml", ".json", ".csv", ".htm", ".html"},
     "TARNO: Invalid extension '%s' for EPUB file. Should be '.epub'"},
    {export_rule::html, {".mht", ".eml", ".epub", ".json", ".csv"}, "TARNO: Invalid extension '%s' for HTML file."},
    {export_rule::html_view, {".mht", ".eml", ".epub", ".csv", ".json"},
     "TARNO: Invalid extension '%s' for HTML view file. Should be '.html'"},
    {export_rule::json, {".mht", ".eml", ".epub", ".csv", ".htm", ".html", ".xhtml"},
     "TARNO: Invalid extension '%s' for JSON file. Should be '.json'"},
    {export_rule::xml, {".mht", ".eml", ".epub", ".csv", ".htm", ".html", ".xhtml", ".json"},
     "TARNO: Invalid extension '%s' for XML file. Should be '.xml'"},
    {export_rule::mail_archive, {".mht", ".htm", ".html", ".xhtml", ".epub", ".json", ".csv"},
     "TARNO: Invalid extension '%s' for Mail Archive file. Should be '.eml'"},
    {export_rule::web_archive, {".eml", ".htm", ".html", ".xhtml", ".epub", ".json", ".csv"},
     "TARNO: Invalid extension '%s' for Web Archive file. Should be '.mht'"},
};

const extension_rule& RuleOf(export_rule rule) {
  for (const extension_rule& r : kRules)
    if (r.rule == rule) return r;
  return kRules[0];
}

bool Refused(const extension_rule& rule, const char* extension) {
  for (const char* refused : rule.refused)
    if (refused && CompareAsciiNoCase(refused, extension) == 0) return true;
  return false;
}

// The host's properties as far as their length goes (0: to their NUL).
std::string PropertiesUpTo(const char* properties, uint16_t length) {
  if (!properties) return {};
  return std::string(properties, length ? strnlen(properties, length) : strlen(properties));
}

// A handle named by a decimal option value; 0 when absent, not a number or
// too large for a handle.
uint32_t HandleOption(const std::string& properties, const char* key, char* scratch) {
  if (!GetOptionValue(properties.c_str(), key, scratch)) return 0;
  return Unsigned32Text(scratch, 10);
}

void LogAttachLine(RAZAviZiredod* session, plat::STATUS status, bool attached, const char* path,
                   uint32_t length, int line) {
  LogText(status, attached ? "%s: attached file '%s' with length %ld at %d in %s"
                           : "%s: failed to attach file '%s' with length %ld at %d in %s",
          session->ProductName, path ? path : "", static_cast<long>(length), line, __FILE__);
}

}  // namespace

bool CheckExportExtension(KavelCollection* c, const char* path, export_rule rule) {
  if (!path) return true;
  const char* extension = strrchr(path, '.');
  if (!extension) return true;
  const extension_rule& r = RuleOf(rule);
  if (!Refused(r, extension)) return true;
  RAZAviZiredod* session = c->Session;
  snprintf(session->ScratchText1, kScratchTextSize, r.message, extension);
  ShowStatusMessage(session->ScratchText1);
  LogText(0, "%s", session->ScratchText1);
  c->Status = kStatusBadArgument;
  c->Error = kStatusMissingArgument;
  return false;
}

int ExportResult(const KavelCollection* c) { return c->Status == 0 ? 1 : 0; }

int ExportAsAttachment(KavelCollection* c, const attachment_export& r) {
  RAZAviZiredod* session = c->Session;
  MemoryBlock* block = KavelAllocateBlock(session, __LINE__, __FILE__, kExportBlockSize, 1);
  if (!block || !block->data) {
    if (block) KavelReleaseBlock(session, block);
    return 0;
  }
  uint32_t length = 0;
  c->SaveAsMIMEInternal(r.path, r.kind, r.headers, r.markup, r.html_properties, r.html_length, r.properties,
                        r.length, static_cast<char*>(block->data), &length, r.to_file, nullptr,
                        r.query_link_data, r.front_pages, r.end_pages);
  char* scratch = session->ScratchText2;
  const std::string properties = PropertiesUpTo(r.properties, r.length);
  const uint32_t db = HandleOption(properties, "AttachDBHandle=", scratch);
  const uint32_t note = HandleOption(properties, "AttachNoteHandle=", scratch);
  plat::DbInfo info{};
  // The handles come from the host's text: they must name an open database
  // and an open note before anything is written through them.
  const bool note_named = db && note && plat::DbGetInfo(db, &info) == 0 && plat::NoteHandleValid(note);
  int result = ExportResult(c);
  // A failed export is not attached, not even the part of it in the block.
  const bool can_attach = result && length > 0 && note_named && r.path && *r.path;
  if (can_attach) {
    const plat::STATUS status = AttachBufferAsFile(db, note, r.path, block->data, length);
    if (r.kind == kExportKindHTML) LogAttachLine(session, status, true, r.path, length, __LINE__);
    if (status != 0) result = 0;
  } else {
    LogAttachLine(session, 0, false, r.path, length, __LINE__);
    // The HTML file is written all the same; a note that was named and got
    // nothing is a failure for both.
    if (r.kind != kExportKindHTML || note_named) result = 0;
  }
  KavelReleaseBlock(session, block);
  return result;
}
