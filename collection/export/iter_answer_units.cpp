// Answer units of the iteration export: with the Watson flavour and a
// definition note, each JSON record ends with an "answer_units" array made
// from the note's body and iteration templates, their item references
// replaced by the document's values. The units stand inside the JSON
// (inline), or in one HTML or text file per document whose path the JSON
// gives.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/formula_substitution.h"
#include "collection/export/iter_run.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/status.h"
#include "render/elements/elements.h"
#include "render/render.h"
#include "session/session.h"

namespace {

constexpr uint16_t kTemplateMax = 65405;
constexpr uint16_t kExpandedMax = 65341;
constexpr size_t kInlineMax = 65340;
constexpr size_t kFileFlush = 1000;

enum class unit_mode { inline_json, html_file, text_file };

unit_mode Mode(const iter_run& run) {
  if (run.format & kIterFormatHTML) return unit_mode::html_file;
  if (run.format & kIterFormatPlain) return unit_mode::text_file;
  return unit_mode::inline_json;
}

std::string NoteText(plat::NOTEHANDLE note, const char* name, uint16_t size) {
  std::string text = ItemTextWhole(note, name, size);  // ends between whole characters
  text.resize(std::strlen(text.c_str()));
  return text;
}

// A template made fit for a JSON string (inline), or with its zero bytes
// made line feeds (files).
std::string Prepared(const iter_run& run, const std::string& raw) {
  std::string out;
  if (Mode(run) != unit_mode::inline_json) {
    out = raw;
    for (char& c : out)
      if (c == '\0') c = '\n';
    return out;
  }
  // Only whole pieces are taken, and no more than the expansion keeps: a
  // piece cut in two would leave a backslash that escapes the unit's
  // closing quote, and a longer text would not be expanded at all.
  return EscapedForTemplate(raw, kInlineMax, run.plain_text);
}

// A title for the unit: the document's item named by the definition note,
// escaped for where it lands, or the default.
std::string Title(iter_run& run, const char* naming_item, const char* fallback) {
  const std::string name = NoteText(run.definition_note, naming_item, 255);
  std::string title = name.empty() ? std::string() : NoteText(run.note, name.c_str(), 256);
  if (title.empty()) title = fallback;
  return Mode(run) == unit_mode::inline_json ? JSONEscaped(InOutputCharset(run, title), EscapeSet::kUtf8)
         : Mode(run) == unit_mode::html_file ? HTMLEscaped(run, title)
                                              : InOutputCharset(run, title);
}

// The heading element of a unit ("none": no element), in lower case.
std::string Heading(const iter_run& run, const char* item, const char* fallback) {
  std::string heading = NoteText(run.definition_note, item, 32);
  if (heading.empty()) heading = fallback;
  if (CompareAsciiNoCase(heading.c_str(), "none") == 0) return std::string();
  for (char& c : heading) c = AsciiLower(c);
  return heading;
}

std::string Expanded(iter_run& run, const std::string& prepared) {
  std::string text(static_cast<size_t>(kTemplateMax) + 1, '\0');
  std::memcpy(text.data(), prepared.data(), std::min<size_t>(prepared.size(), kTemplateMax));
  const uint16_t n = ReplaceItemReferences(run.session, run.note, text.data(), kExpandedMax, run.format,
                                           run.plain_text ? 1 : 0);
  text.resize(std::min<size_t>(n, std::strlen(text.c_str())));
  return text;
}

std::string DocumentFile(const iter_run& run) {
  return std::string(run.output_folder) + SafeFileName(run.document_name) +
         (Mode(run) == unit_mode::html_file ? ".htm" : ".txt");
}

std::string UnitId(const iter_run& run, char kind) {
  const uint32_t row = run.repeat_state.row ? run.repeat_state.row : 1;
  const uint32_t rows = run.repeat_state.count ? run.repeat_state.count : 1;
  return std::string(run.unid_text) + "-" + std::to_string(row) + "-" + std::to_string(rows) + "-" + kind;
}

// The control characters that the template escapes leave (a vertical tab,
// the information separators...) as JSON escapes: a JSON string holds none
// of them raw.
std::string WithControlsEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20) {
      out += c;
      continue;
    }
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
    out += escape;
  }
  return out;
}

// One unit: its header, the expanded text (in the output's character set),
// its close. True when written.
bool WriteUnit(iter_run& run, const std::string& prepared, const char* title_item, const std::string& heading,
               char kind, bool after_unit) {
  const std::string expanded = Expanded(run, prepared);
  if (expanded.empty()) return false;
  const std::string text = Mode(run) == unit_mode::inline_json ? WithControlsEscaped(InOutputCharset(run, expanded))
                                                                : InOutputCharset(run, expanded);
  const std::string title = Title(run, title_item, "no-title");
  switch (Mode(run)) {
    case unit_mode::inline_json:
      if (after_unit) Append(run, ",");
      AppendFormat(run,
                   "{\"id\":\"%s\", \"type\":\"%s\",\"parent_id\":\"\",\"title\":\"%s\",\"direction\":\"ltr\","
                   "\"content\":[{\"media_type\":\"text/html\",\"text\":\"",
                   UnitId(run, kind).c_str(), kind == 'm' ? "body" : JSONEscaped(heading).c_str(), title.c_str());
      break;
    case unit_mode::text_file: AppendFormat(run, "%s\n\n", title.c_str()); break;
    case unit_mode::html_file:
      if (heading.empty()) AppendFormat(run, "%s\n", title.c_str());
      else AppendFormat(run, "<%s>%s</%s>\n", heading.c_str(), title.c_str(), heading.c_str());
      break;
  }
  Append(run, text.c_str(), text.size());
  if (text.size() > kFileFlush) FlushOutput(run);
  if (Mode(run) == unit_mode::inline_json) Append(run, "\"}]}");
  return true;
}

}  // namespace

void PrepareAnswerUnits(iter_run& run) {
  run.answer_units = run.flavour == json_flavour::watson && run.definition_note && (run.format & kExportJSON);
  if (!run.answer_units) return;
  run.body_template = Prepared(run, NoteText(run.definition_note, "FormatBody", kTemplateMax));
  run.iteration_template = Prepared(run, NoteText(run.definition_note, "FormatIteration", kTemplateMax));
}

void WriteAnswerUnits(iter_run& run) {
  const unit_mode mode = Mode(run);
  const bool first_record = run.repeat_state.row <= 1;
  if (run.separator_pending) Append(run, ",");
  Append(run, "\"answer_units\":[");
  if (mode != unit_mode::inline_json)
    AppendFormat(run, "{\"pathname\":\"%s\"}]}", JSONEscaped(InOutputCharset(run, DocumentFile(run)), EscapeSet::kUtf8).c_str());
  FlushAtBreak(run);
  // The document's file holds its units, written at its first record; a
  // later record of the same document (rows repeated by item or chunk)
  // names that file again and writes nothing more: its units expand from
  // the same items, and the export's own output is JSON.
  if (mode != unit_mode::inline_json && !first_record) return;
  FILE* kept = run.file;
  FILE* document = nullptr;
  std::string part;  // the document file is written under this name until it is whole
  const bool any = !run.body_template.empty() || !run.iteration_template.empty();
  const bool own_file = mode != unit_mode::inline_json && first_record && any;
  if (own_file) {
    document = plat::OpenPartFile(DocumentFile(run).c_str(), "wb", &part);
    if (!document) {
      // The record names this file: a run that cannot make it has failed.
      LogLine(run, "%s: Unable to create %s\n", run.unid_text, DocumentFile(run).c_str());
      run.collection->Status = plat::ERR_IO;
    }
    run.file = document;
  }
  const bool head = !run.body_template.empty() && mode == unit_mode::html_file;
  if (head)
    AppendFormat(run,
                 "<?xml version='1.0' encoding='UTF-8' standalone='yes'?><html>\n<head>\n  <meta content=\"text/html; "
                 "charset=UTF-8\" http-equiv=\"Content-Type\"/>\n<title>%s</title>\n</head>\n<body>\n",
                 Title(run, "DocTitle", "No title").c_str());
  else if (!run.body_template.empty() && mode == unit_mode::text_file)
    AppendFormat(run, "%s\n\n", Title(run, "DocTitle", "No title").c_str());
  bool body = false;
  if (first_record && !run.body_template.empty())
    body = WriteUnit(run, run.body_template, "BodyTitle", Heading(run, "BodyHdr", "h1"), 'm', false);
  if (!run.iteration_template.empty())
    (void)WriteUnit(run, run.iteration_template, "IterationTitle", Heading(run, "IterHdr", "h2"), 'i', body);  // its answer only tells whether a unit was written
  if (head) Append(run, "</body></html>\n");
  if (own_file) {
    // A document file that could not be made leaves its text out of the export's own output.
    if (document) {
      FlushOutput(run);
      KavelCollection* c = run.collection;
      const bool whole = !c->Status;
      if (!plat::ClosePartFile(document, part, DocumentFile(run).c_str(), whole) && whole) c->Status = plat::ERR_IO;
    }
    run.used = 0;
    run.buffer[0] = '\0';
    run.file = kept;
  }
  if (mode == unit_mode::inline_json) Append(run, "]}");
}
