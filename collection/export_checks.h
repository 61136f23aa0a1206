// What the collection's export front ends share: the extension check of a
// target file, the attachment of an export's bytes to a note, and the item
// list made from a view's columns.
#pragma once
#include <cstdint>

#include "tarno_api.h"

// Format words of the iteration writer and kinds of the one-item writer.
inline constexpr uint16_t kExportCSV = 1;
inline constexpr uint16_t kExportJSON = 2;
inline constexpr uint16_t kExportXML = 16;
inline constexpr uint16_t kExportHTMLView = 32;
inline constexpr uint16_t kExportKindHTML = 0;
inline constexpr uint16_t kExportKindWebArchive = 1;
inline constexpr uint16_t kExportKindMailArchive = 2;

// The rules of target extensions, one per kind of export file.
enum class export_rule : uint16_t { view, csv, epub, html, html_view, json, xml, mail_archive, web_archive };

// True when the path passes the rule (a null path and a path without "."
// pass). A refused extension is shown and logged, and leaves status 1028
// and error 20017.
bool CheckExportExtension(KavelCollection* collection, const char* path, export_rule rule);

// 1 when the collection's status word is 0.
int ExportResult(const KavelCollection* collection);

// The one-item writer's output (kind 0 HTML, 1 web archive) into a pool
// block, then attached to the note that "AttachDBHandle=" and
// "AttachNoteHandle=" of the properties name, under the path as its file
// name. The front end's result: 0 for a failed export (never attached), and
// for a note that was named and got nothing; the HTML front end otherwise
// answers its export's result.
struct attachment_export {
  const char* path;
  uint16_t kind;
  const char* headers;
  const char* markup;
  const char* html_properties;
  uint16_t html_length;
  const char* properties;
  uint16_t length;
  int to_file;
  KavelRTItem* front_pages;
  KavelRTItem* end_pages;
  QueryLinkDataHandler query_link_data;
};
int ExportAsAttachment(KavelCollection* collection, const attachment_export& request);
