// The collection's Export methods: each checks its target file's extension
// and hands the collection to one of the collection export writers.
#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/export_checks.h"
#include "collection/export_view_items.h"
#include "session/session.h"

namespace {

// The markup that the short CSV, JSON, XML and EPUB overloads fill in; their callers have no
// parameter for it.
constexpr const char* kXHTML = "XHTML";

// Shared path of the CSV, JSON and XML exports. The rule picks the refused extensions and the
// format word picks the output, so a caller must pass a matching pair: export_rule::csv with
// kExportCSV, for example.
int ExportIteration(KavelCollection* c, export_rule rule, uint16_t format, const char* path,
                    const char* markup, const char* item_list, const char* linked_item_list,
                    const char* properties, uint16_t length, QueryLinkDataHandler query_link_data) {
  // Has to come before the writer, so that a refused target is never handed to it. Only the text
  // from the last "." counts: for CSV, "a.csv.html" is refused for its ".html", while "a.txt" goes
  // on.
  if (!CheckExportExtension(c, path, rule)) return 0;
  c->SaveAsIterInternal(path, markup, item_list, linked_item_list, format, properties, length, nullptr, 1,
                        nullptr, query_link_data, nullptr);
  // The outcome is read from the collection's status word after the call: 1 when it is 0,
  // otherwise 0. The caller finds the reason for a 0 in the collection's Status and Error.
  return ExportResult(c);
}

// Shared path of the HTML, mail archive and web archive exports to a file. Kind and rule must
// agree here too, because the check looks only at the rule and the writer gets only the kind.
int ExportOneItem(KavelCollection* c, export_rule rule, uint16_t kind, const char* path, const char* headers,
                  const char* markup, const char* html_properties, uint16_t html_length,
                  const char* properties, uint16_t length, QueryLinkDataHandler query_link_data,
                  KavelRTItem* front_pages, KavelRTItem* end_pages) {
  if (!CheckExportExtension(c, path, rule)) return 0;
  // The two nulls stand where ExportAsAttachment passes its memory block and length, and the 1 is
  // its to_file argument: this export goes to the path alone and no bytes come back to the caller.
  c->SaveAsMIMEInternal(path, kind, headers, markup, html_properties, html_length, properties, length, nullptr,
                        nullptr, 1, nullptr, query_link_data, front_pages, end_pages);
  return ExportResult(c);
}

}  // namespace

int KavelCollection::ExportAsView(const char* path, const char*, const char*, const char*, const char*,
                                  uint16_t) {
  return Guarded(this, [&]() -> int {
    if (!CheckExportExtension(this, path, export_rule::view)) return 0;
    return ExportResult(this);
  }, 0);
}

int KavelCollection::ExportToCSV(const char* path, const char* markup, const char* item_list,
                                 const char* linked_item_list, const char* properties, uint16_t length,
                                 QueryLinkDataHandler query_link_data) {
  return Guarded(this, [&]() -> int {
    return ExportIteration(this, export_rule::csv, kExportCSV, path, markup, item_list, linked_item_list,
                           properties, length, query_link_data);
  }, 0);
}

// The linked item list comes last here but before the properties in the long overload. All of
// these are const char*, so a swapped pair would still compile.
int KavelCollection::ExportToCSV(const char* path, const char* item_list, const char* properties,
                                 const char* linked_item_list) {
  return Guarded(this, [&]() -> int {
    // This overload takes no properties length, so it passes 0, and no link handler.
    return ExportToCSV(path, kXHTML, item_list, linked_item_list, properties, 0, nullptr);
  }, 0);
}

int KavelCollection::ExportToJSON(const char* path, const char* markup, const char* item_list,
                                  const char* linked_item_list, const char* properties, uint16_t length,
                                  QueryLinkDataHandler query_link_data) {
  return Guarded(this, [&]() -> int {
    return ExportIteration(this, export_rule::json, kExportJSON, path, markup, item_list, linked_item_list,
                           properties, length, query_link_data);
  }, 0);
}

// Unlike the short CSV overload, this one takes the length of the properties and passes it on. The
// item lists change places on the way to the long overload, as they do there.
int KavelCollection::ExportToJSON(const char* path, const char* item_list, const char* properties,
                                  uint16_t length, const char* linked_item_list) {
  return Guarded(this, [&]() -> int {
    return ExportToJSON(path, kXHTML, item_list, linked_item_list, properties, length, nullptr);
  }, 0);
}

int KavelCollection::ExportToXML(const char* path, const char* markup, const char* item_list,
                                 const char* linked_item_list, const char* properties, uint16_t length,
                                 QueryLinkDataHandler query_link_data) {
  return Guarded(this, [&]() -> int {
    return ExportIteration(this, export_rule::xml, kExportXML, path, markup, item_list, linked_item_list,
                           properties, length, query_link_data);
  }, 0);
}

int KavelCollection::ExportToXML(const char* path, const char* item_list, const char* properties,
                                 uint16_t length, const char* linked_item_list) {
  return Guarded(this, [&]() -> int {
    return ExportToXML(path, kXHTML, item_list, linked_item_list, properties, length, nullptr);
  }, 0);
}

// EPUB has a writer of its own, so neither shared helper is used, but the order is the same:
// check, write, then read the status word. A null path passes the check and reaches the writer.
int KavelCollection::ExportToEPub(const char* path, const char* markup, const char* properties,
                                  uint16_t length, QueryLinkDataHandler query_link_data,
                                  KavelRTItem* front_pages, KavelRTItem* end_pages) {
  return Guarded(this, [&]() -> int {
    if (!CheckExportExtension(this, path, export_rule::epub)) return 0;
    SaveAsEPubInternal(path, markup, properties, length, query_link_data, front_pages, end_pages);
    return ExportResult(this);
  }, 0);
}

int KavelCollection::ExportToEPub(const char* path, const char* properties, uint16_t length) {
  return Guarded(this, [&]() -> int {
    return ExportToEPub(path, kXHTML, properties, length, nullptr, nullptr, nullptr);
  }, 0);
}

// The caller still chooses the markup here; only the link handler and the front and end pages are
// left out, as nulls.
int KavelCollection::ExportToHTML(const char* path, const char* markup, const char* properties,
                                  uint16_t length) {
  return Guarded(this, [&]() -> int {
    return ExportToHTML(path, markup, properties, length, nullptr, nullptr, nullptr);
  }, 0);
}

int KavelCollection::ExportToHTML(const char* path, const char* markup, const char* properties,
                                  uint16_t length, QueryLinkDataHandler query_link_data,
                                  KavelRTItem* front_pages, KavelRTItem* end_pages) {
  return Guarded(this, [&]() -> int {
    // HTML takes no headers and no separate HTML properties, so those places get null, null and 0.
    return ExportOneItem(this, export_rule::html, kExportKindHTML, path, nullptr, markup, nullptr, 0, properties, length,
                         query_link_data, front_pages, end_pages);
  }, 0);
}

// The rules of the two archive kinds refuse each other's extension: "a.mht" fails here and "a.eml"
// fails in ExportToWebArchive, though both end in the same writer.
int KavelCollection::ExportToMailArchive(const char* path, const char* headers, const char* markup,
                                         const char* html_properties, uint16_t html_length,
                                         const char* properties, uint16_t length,
                                         QueryLinkDataHandler query_link_data, KavelRTItem* front_pages,
                                         KavelRTItem* end_pages) {
  return Guarded(this, [&]() -> int {
    return ExportOneItem(this, export_rule::mail_archive, kExportKindMailArchive, path, headers, markup,
                         html_properties, html_length, properties, length, query_link_data, front_pages,
                         end_pages);
  }, 0);
}

int KavelCollection::ExportToWebArchive(const char* path, const char* headers, const char* markup,
                                        const char* html_properties, uint16_t html_length,
                                        const char* properties, uint16_t length,
                                        QueryLinkDataHandler query_link_data, KavelRTItem* front_pages,
                                        KavelRTItem* end_pages) {
  return Guarded(this, [&]() -> int {
    return ExportOneItem(this, export_rule::web_archive, kExportKindWebArchive, path, headers, markup,
                         html_properties, html_length, properties, length, query_link_data, front_pages,
                         end_pages);
  }, 0);
}

// Writes the HTML file and also attaches its bytes to a note. When the properties name no open
// note, the result is that of the export alone; when they name one and nothing gets attached, it
// is 0.
int KavelCollection::ExportToHTMLAttachment(const char* path, const char* markup, const char* properties,
                                            uint16_t length, QueryLinkDataHandler query_link_data,
                                            KavelRTItem* front_pages, KavelRTItem* end_pages) {
  return Guarded(this, [&]() -> int {
    if (!CheckExportExtension(this, path, export_rule::html)) return 0;
    // The request is filled by position, in the field order of attachment_export: the pages come
    // before the link handler, the reverse of this method's parameters. Both page fields have the
    // same type, so swapping them would compile unnoticed. The 1 is to_file.
    return ExportAsAttachment(this, {path, kExportKindHTML, nullptr, markup, nullptr, 0, properties, length, 1,
                                     front_pages, end_pages, query_link_data});
  }, 0);
}

int KavelCollection::ExportToWebArchiveAttachment(const char* path, const char* headers, const char* markup,
                                                  const char* html_properties, uint16_t html_length,
                                                  const char* properties, uint16_t length,
                                                  QueryLinkDataHandler query_link_data,
                                                  KavelRTItem* front_pages, KavelRTItem* end_pages) {
  return Guarded(this, [&]() -> int {
    if (!CheckExportExtension(this, path, export_rule::web_archive)) return 0;
    // With to_file 0 the bytes are asked for in the memory block only, and the path serves as the
    // attachment's file name. Without an open note named in the properties the result is therefore
    // 0, unlike for HTML.
    return ExportAsAttachment(this, {path, kExportKindWebArchive, headers, markup, html_properties, html_length,
                                     properties, length, 0, front_pages, end_pages, query_link_data});
  }, 0);
}

int KavelCollection::ExportToHTMLView(const char* path, const char* markup, uint32_t db, const char* view_name,
                                      const char* item_list, const char* properties, uint16_t length) {
  return Guarded(this, [&]() -> int {
    if (!CheckExportExtension(this, path, export_rule::html_view)) return 0;
    // Lives until the method returns, so what Items hands out can be used throughout the writer's
    // run. PrepareForExport has to succeed before Items is asked; if it fails, the result is 0 and
    // nothing is written.
    view_item_list list(this);
    if (!list.PrepareForExport(db, view_name, item_list, properties)) return 0;
    // The view name travels in the argument that ExportIteration uses for the linked item list,
    // and the item list comes from the prepared list instead of straight from the caller. This
    // export has no link handler.
    SaveAsIterInternal(path, markup, list.Items(item_list), view_name, kExportHTMLView, properties, length,
                       nullptr, 1, nullptr, nullptr, nullptr);
    return ExportResult(this);
  }, 0);
}
