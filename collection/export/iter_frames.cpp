// The frame around the records of the iteration export: content header,
// byte-order mark, CSV head, XML prolog and root (or RSS channel), JSON
// openers, the HTML view page, and the matching closings.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/iter_run.h"
#include "platform/database.h"
#include "platform/timedate.h"
#include "render/render.h"
#include "session/session.h"

namespace {

bool FlavourIs(const iter_run& run, json_flavour a, json_flavour b = json_flavour::none,
               json_flavour c = json_flavour::none, json_flavour d = json_flavour::none) {
  return run.flavour != json_flavour::none &&
         (run.flavour == a || run.flavour == b || run.flavour == c || run.flavour == d);
}

void WriteContentHeader(iter_run& run) {
  char value[kOptionValueMax + 1] = {};
  if (!PairText(run, "DirectPrint=", value, kOptionValueMax) || !value[0]) return;
  if (run.format & kExportJSON) Append(run, "Content-Type: application/json\r\n\r\n");
  else if (run.format & kExportXML) Append(run, "Content-Type: text/xml\r\n\r\n");
  else AppendFormat(run, "Content-Type: text/csv; name=\"%s\"\r\nContent-Disposition: attachment; filename=\"%s\"\r\n\r\n", value, value);
}

void AppendTitle(iter_run& run, const iter_item& item) {
  const std::string escaped = EntryName(run, item);
  // A title holding the separator is quoted like a field, so that the head
  // has the columns of the rows.
  if (escaped.find(run.separator) == std::string::npos) {
    Append(run, escaped.c_str());
    return;
  }
  std::string quoted = "\"";
  for (const char c : escaped) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  Append(run, (quoted + "\"").c_str());
}

bool PassedOver(const iter_item& item) { return (item.flags & kItemPassedOver) != 0; }

// One line of column titles, each followed by the separator; the line ends
// after the last main or linked entry.
void WriteCSVHead(iter_run& run) {
  const char* s = run.separator;
  // The head has the columns every row writes: attachment rows always
  // carry their three cells and the UNID, chunk rows their two cells with
  // IncludeRepeatInfo=, and only attachment rows a digest.
  const bool attachments = run.repeat == repeat_mode::attachment;
  if (attachments) AppendFormat(run, "ATTNAME%sATTPOS%sATTCOUNT%s", s, s, s);
  else if (run.repeat == repeat_mode::chunk && run.repeat_state.info) AppendFormat(run, "CHUNKRTFIELD%sCHUNKTARGET%s", s, s);
  if (attachments && run.repeat_state.hash) AppendFormat(run, "MD5HASH%s", s);
  if (run.include_unid || attachments) AppendFormat(run, "UNID%s", s);
  if (run.include_parent_unid) AppendFormat(run, "PARENTUNID%s", s);
  if (run.link_extension[0] || run.link_base[0]) AppendFormat(run, "LINKPATH%s", s);
  // Titles go between the written ones only, so that the head has as many
  // columns as every row.
  // Item rows with their repeat information open each list with the row
  // number, so its title stands there too.
  const bool item_numbers = run.repeat == repeat_mode::item && run.repeat_state.info;
  bool first = true;
  // Every list a row writes, in the order of the row: the response and
  // parent lists of a definition note too.
  for (const iter_itemlist* list : {&run.lists->Main, &run.lists->Resp, &run.lists->Prnt, &run.lists->Link}) {
    if (item_numbers && list->count > 0) {
      if (!first) Append(run, s);
      AppendFormat(run, "ITEMPOS%s", s);
      first = true;
    }
    for (uint16_t i = 0; i < list->count; ++i) {
      const iter_item& item = list->items[i];
      if (PassedOver(item) || (item.flags & kItemKeep) || !item.name) continue;
      if (!first) Append(run, s);
      AppendTitle(run, item);
      first = false;
    }
  }
  Append(run, LineEnd(run));
  run.head_copy.assign(run.buffer, run.used);
}

// The title of the collection's first open database, in the output
// character set; empty when none is open.
std::string FirstDatabaseTitle(iter_run& run, plat::DbInfo* info) {
  for (int slot = 0; slot < kCollectionDatabases; ++slot)
    if (const uint32_t db = run.collection->DatabaseHandles[slot]; db && plat::DbGetInfo(db, info) == 0)
      return InOutputCharset(run, std::string(info->title, strnlen(info->title, sizeof info->title)));
  return {};
}

// RSS 2.0 readers require a channel's title, link and description. The
// title is the database's (else the product's), the link the permalink
// base of the items (else the database's Notes URL), the description the
// title again. One the caller's GroupExtra= text brings is not repeated.
void WriteRSSChannelElements(iter_run& run, const char* extra) {
  plat::DbInfo info{};
  std::string title = FirstDatabaseTitle(run, &info);
  if (title.empty()) title = run.session->ProductName;
  char value[kOptionValueMax + 1] = {};
  std::string link;
  if (PairText(run, "PermalinkBase=", value, kOptionValueMax) && value[0]) {
    link = InOutputCharset(run, value);
  } else if (info.replica_id.Innards[0] || info.replica_id.Innards[1]) {
    char url[32];
    std::snprintf(url, sizeof url, "notes:///%08X%08X", info.replica_id.Innards[1], info.replica_id.Innards[0]);
    link = url;
  }
  const std::string escaped = XMLEscaped(run, title);
  if (!std::strstr(extra, "<title")) AppendFormat(run, "<title>%s</title>\n", escaped.c_str());
  if (!std::strstr(extra, "<link") && !link.empty()) AppendFormat(run, "<link>%s</link>\n", XMLEscaped(run, link).c_str());
  if (!std::strstr(extra, "<description")) AppendFormat(run, "<description>%s</description>\n", escaped.c_str());
}

void WriteXMLOpening(iter_run& run) {
  char value[kOptionValueMax + 1] = {};
  if (!(PairText(run, "SkipDoctype=", value, 10) && CompareAsciiNoCase(value, "No") != 0))
    Append(run, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  char attributes[160] = {};
  if (run.rss) {
    std::strcpy(run.root, "rss");
    std::strcpy(attributes, "xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" version=\"2.0\"");
    std::strcpy(run.group, "channel");
    std::strcpy(run.doc_element, "item");
  } else {
    if (!(PairText(run, "ObjectName=", value, kOptionValueMax) && CleanName(value, run.root, sizeof run.root)))
      std::strcpy(run.root, "tarno-results");
    const char* group = run.repeat == repeat_mode::chunk ? "chunks"
                        : run.repeat == repeat_mode::item ? "iterations"
                        : run.repeat == repeat_mode::attachment ? "attachments" : "documents";
    if (!(PairText(run, "GroupTag=", value, kOptionValueMax) && CleanName(value, run.group, sizeof run.group)))
      std::strcpy(run.group, group);
    PairText(run, "ObjectArgs=", attributes, 127);
    const char* element = run.repeat == repeat_mode::chunk ? "chunk" : run.repeat == repeat_mode::item ? "iteration" : "document";
    if (!(PairText(run, "DocTag=", value, kOptionValueMax) && CleanName(value, run.doc_element, sizeof run.doc_element)))
      std::strcpy(run.doc_element, element);
  }
  // In single mode no root or group is opened, and none is closed.
  if (run.single) return;
  AppendFormat(run, "<%s%s%s>\n", run.root, attributes[0] ? " " : "", attributes);
  if (PairText(run, "ObjectExtra=", value, kOptionValueMax)) Append(run, value);
  char group_extra[kOptionValueMax + 1] = {};
  if (run.group[0]) {
    AppendFormat(run, "<%s>\n", run.group);
    if (PairText(run, "GroupExtra=", group_extra, kOptionValueMax)) Append(run, group_extra);
  }
  if (run.rss) {
    plat::TIMEDATE now{};
    plat::TimeNow(&now);
    char date[96] = {};
    if (!FormatRFC822Date(&now, date)) (void)plat::TimeToText(&now, date, 81);  // a time that cannot be written as text leaves the date empty
    AppendFormat(run, "<pubDate>%s</pubDate>\n", date);
    AppendFormat(run, "<generator>%s %.2f</generator>\n", run.session->ProductName, run.session->Version);
    WriteRSSChannelElements(run, group_extra);
  }
}

const char* ObjectName(iter_run& run, char* out, size_t size) {
  char value[kOptionValueMax + 1] = {};
  if (!(PairText(run, "ObjectName=", value, kOptionValueMax) && CleanName(value, out, size)))
    snprintf(out, size, "tarno-results");
  return out;
}

const char* ModeMember(const iter_run& run) {
  switch (run.repeat) {
    case repeat_mode::chunk: return " \"chunks\":[";
    case repeat_mode::item: return " \"items\":[";
    case repeat_mode::attachment: return " \"attachments\":[";
    default: return " \"documents\":[";
  }
}

void WriteJSONOpening(iter_run& run) {
  char name[64];
  if (run.single && FlavourIs(run, json_flavour::domino, json_flavour::salesforce)) return;
  if (FlavourIs(run, json_flavour::domino, json_flavour::mongodb, json_flavour::salesforce, json_flavour::watson)) {
    Append(run, "[\n");
  } else if (run.single) {
    AppendFormat(run, "{\"%s\":", ObjectName(run, name, sizeof name));
  } else if (run.flavour == json_flavour::cloudant) {
    if (run.repeat == repeat_mode::chunk) Append(run, "{\"chunks\":[");
    else if (run.repeat == repeat_mode::item) Append(run, "{ \"docs-by-item\":[");
    else if (run.repeat == repeat_mode::attachment) Append(run, "{ \"docs-by-attachment\":[");
    else Append(run, "{\"docs\":[");
  } else {
    AppendFormat(run, "{\"%s\": {\n%s", ObjectName(run, name, sizeof name), ModeMember(run));
  }
}

}  // namespace

void MarkPassedOver(iter_run& run) {
  for (iter_itemlist* list : {&run.lists->Main, &run.lists->Resp, &run.lists->Prnt, &run.lists->Link})
    for (uint16_t i = 0; i < list->count; ++i) {
      iter_item& item = list->items[i];
      const bool rich = (item.flags & kItemRichText) != 0;
      if (rich && (!run.lists->rich_text_fields || run.repeat == repeat_mode::attachment)) item.flags |= kItemPassedOver;
    }
}

void WriteOpening(iter_run& run) {
  WriteContentHeader(run);
  if (run.bom) Append(run, "\xEF\xBB\xBF");
  if ((run.format & kExportCSV) && run.field_titles && !run.resume) {
    WriteCSVHead(run);
  } else if (run.format & kExportXML) {
    WriteXMLOpening(run);
  } else if (run.format & kExportJSON) {
    WriteJSONOpening(run);
  } else if (run.format & kExportHTMLView) {
    if (WriteViewTableStart(run) != 0) run.collection->Error = kStatusBadInput;
  }
  const bool flush = ((run.format & kExportXML) && !run.single) || (run.format & kExportHTMLView) ||
                     ((run.format & kExportJSON) && (run.flavour == json_flavour::none || run.flavour == json_flavour::cloudant));
  if (flush) FlushOutput(run);
}

void WriteRecordClosing(iter_run& run, bool more_rows) {
  if (run.format & kExportCSV) {
    Append(run, LineEnd(run));
  } else if (run.format & kExportXML) {
    AppendFormat(run, "</%s>\n", run.doc_element);
  } else if ((run.format & kExportJSON) && run.answer_units) {
    WriteAnswerUnits(run);
  } else if (run.format & kExportJSON) {
    if (run.pretty) Append(run, "\n");
    Append(run, more_rows ? "}," : "}");
  } else if (run.format & kExportHTMLView) {
    ViewRowEnd(run);
  }
}

void WriteClosing(iter_run& run) {
  if (run.format & kExportHTMLView) ViewTableEnd(run);
  if (run.format & kExportJSON) {
    if (run.pretty) Append(run, "\n");
    if (run.single && FlavourIs(run, json_flavour::domino, json_flavour::salesforce)) return;
    if (FlavourIs(run, json_flavour::domino, json_flavour::mongodb, json_flavour::salesforce, json_flavour::watson))
      Append(run, "]");
    else if (run.single) Append(run, " }");
    else if (run.flavour == json_flavour::cloudant) Append(run, "] }");
    else
      AppendFormat(run, "],\n \"Count\":%ld\n}}", static_cast<long>(run.repeat == repeat_mode::chunk ? run.rows
                                                                          : run.collection->EntriesProcessed));
  } else if ((run.format & kExportXML) && !run.single) {
    if (run.group[0]) AppendFormat(run, "</%s>\n", run.group);
    AppendFormat(run, "</%s>\n", run.root);
  }
}
