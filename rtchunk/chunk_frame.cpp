// KavelRTChunk::GenerateXML: the document frame of a generation run. It
// finishes the context's set-up for the run, writes what precedes the body
// (declaration, document type, html element, generator comment, head with
// title, base, character set and abstract), has the engine render the
// chunk's records (or turn a design's records into HTML in place), and
// writes what follows the body (fragment close, thread map, postscript).
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/timedate.h"
#include "html/import/import.h"
#include "platform/database.h"
#include "render/render_parts.h"
#include "zip/zip.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "rtchunk/chunk_generation.h"
#include "session/session.h"

using namespace genopt;

namespace {

bool Same(const char* a, const char* b) { return CompareAsciiNoCase(a, b) == 0; }

constexpr uint32_t kTitleMax = 63;
constexpr uint32_t kLanguageMax = 10;
constexpr uint32_t kValueMax = kOptionValueMax;

struct frame_run {
  KavelRTChunk* chunk;
  render_info* c;
  RAZAviZiredod* s;
  const char* options;
  const char* sub_definition;
  bool kept;
  uint32_t saved_format;
};

// The value of an option of the run ("" when absent); `given` tells whether
// the key is there at all.
std::string Option(const frame_run& r, const char* key, bool* given = nullptr) {
  std::string value(kValueMax + 1, '\0');
  const int found = GetOptionValueN(r.options, key, value.data(), kValueMax);
  if (given) *given = found != 0;
  value.resize(std::strlen(value.c_str()));
  return value;
}

std::string NoteText(plat::NOTEHANDLE note, const char* name, uint32_t maximum);

void Write(render_info* c, const std::string& text) {
  CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, text.data(), static_cast<uint32_t>(text.size()));
}

void WriteF(render_info* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteF(render_info* c, const char* format, ...) {
  CatchUpMainCursor(c);
  va_list args;
  va_start(args, format);
  AppendOutputFormatV(c, kMainOutput, format, args);
  va_end(args);
}

void SetFlavourOfKind(render_info* c, const char* kind) {
  c->Flavour = FlavourHTML;
  c->EmptyTagEnd = "";
  if (StartsWithNoCase(kind, nullptr, "XHTML 1.0") || Same(kind, "XHTML")) {
    c->Flavour = FlavourXHTML;
    c->EmptyTagEnd = " /";
  } else if (Same(kind, "Plain Text") || Same(kind, "Passthrough")) {
    c->Flavour = FlavourPlain;
  }
}

void SetEventSwitches(const frame_run& r, KavelCollection* collection, std::FILE* file) {
  render_info* c = r.c;
  ChunkContext* cc = r.chunk->Context;
  if (!collection && !cc->ActOnText) {
    c->OptionFlagsA &= ~OutputToEvent;
    c->OptionFlagsC &= ~OutputAllToEvent;
    if (!file) c->BlockSize = 0;
  }
  if (!collection && !cc->QueryLinkData) c->OptionFlagsA &= ~(RaiseLinkEventDoc | RaiseLinkEventURL);
  if (!collection && !cc->QueryExportNames)
    c->OptionFlagsG &= ~(RaiseNamesEventImages | RaiseNamesEventFiles);
}

void FillOptions(frame_run& r, int mime, const char* kind, uint16_t length, std::FILE* file,
                 const char* file_name) {
  render_info* c = r.c;
  if (r.kept) {
    SetFlavourOfKind(c, kind);
    char scratch[16];
    r.saved_format = c->OutputFormat & ~ICSOutput;
    if (GetOptionYesNo(r.options, "ICS=", scratch, 0)) c->OutputFormat = ICSOutput;
    else c->OutputFormat &= ~ICSOutput;
    return;
  }
  r.s->PreprocessXMLProperties(c, 0, mime, kind, r.options, length, file ? 1 : 0, file_name);
  r.saved_format = c->OutputFormat;
}

void WithoutCollection(render_info* c) {
  c->IncludeTOC = 0;
  TARNO_FREE(c->Session, c->CollectionPrefix);
  c->CollectionPrefix = nullptr;
  if (c->Extension[0] != '.') std::strcpy(c->Extension, ".html");
  c->Capsule = 0;
}

void SetExtension(const frame_run& r) {
  bool given = false;
  const std::string value = Option(r, "Extension=", &given);
  char* ext = r.c->Extension;
  if (given && !value.empty()) {
    std::strncpy(ext, value.c_str(), sizeof r.c->Extension - 1);
    ext[sizeof r.c->Extension - 1] = '\0';
  } else if (given) {
    std::strcpy(ext, "none");
  } else if (ext[0] != '.') {
    std::strcpy(ext, ".html");
  }
}

size_t CountRecords(const rtbody_info* list) {
  size_t count = 0;
  for (const cdrecord_info* node = list->first_record; node; node = node->next) ++count;
  return count;
}

void RunMarkDelimited(const frame_run& r) {
  char scratch[16];
  if (!GetOptionYesNo(r.options, "MarkDelimitedHTML=", scratch, 0)) return;
  KavelRTItem* item = r.chunk->Item;
  if (!item || !item->Backend || !item->Backend->records) return;
  // Cached records with edits not yet saved are left alone: a later Save
  // would store the markers.
  if (item->CacheRecords && item->Modified) return;
  bool start_given = false;
  bool end_given = false;
  const std::string start = Option(r, "DelimitedHTMLStart=", &start_given);
  const std::string end = Option(r, "DelimitedHTMLEnd=", &end_given);
  const size_t before = CountRecords(item->Backend->records);
  (void)MarkDelimitedHTML(r.s, item->Backend->records, start.empty() ? nullptr : start.c_str(),  // without the marks the delimited HTML is rendered as text
                    end.empty() ? nullptr : end.c_str());
  if (CountRecords(item->Backend->records) != before) r.c->RecordsRewritten = 1;
}

// One link graphic slot: the Domino symbol, the option's value (less one
// trailing separator), the content ID of MIME output, else left empty.
void FillGraphic(const frame_run& r, char** slot, const char* symbol, const char* key,
                 const char* content_id) {
  if (*slot) return;
  std::string value;
  if (symbol && r.c->LocalDominoSymbols) value = symbol;
  if (value.empty()) {
    value = Option(r, key);
    if (!value.empty() && (value.back() == '/' || value.back() == '\\')) value.pop_back();
  }
  if (value.empty() && content_id && r.c->MimeOutput) value = content_id;
  if (!value.empty()) *slot = KavelAllocateString(r.s, __LINE__, __FILE__, value.c_str(),
                                                  static_cast<uint32_t>(value.size()));
}

void FillLinkGraphics(const frame_run& r) {
  render_info* c = r.c;
  FillGraphic(r, &c->DBLinkGraphic, "icons/dblink.gif", "DBLinkGraphic=", "cid:_a_dblink");
  FillGraphic(r, &c->ViewLinkGraphic, "icons/viewlink.gif", "ViewLinkGraphic=", "cid:_a_viewlink");
  FillGraphic(r, &c->DoclinkGraphic, "icons/doclink.gif", "DoclinkGraphic=", "cid:_a_doclink");
  FillGraphic(r, &c->AnchorLinkGraphic, "icons/textlink.gif", "AnchorLinkGraphic=",
              "cid:_an_anchorlink");
  FillGraphic(r, &c->CollapseIconURL, nullptr, "CollapseGraphic=", "cid:_a_collapse");
  FillGraphic(r, &c->BrokenLinkGraphic, nullptr, "BrokenLinkGraphic=", nullptr);
  FillGraphic(r, &c->BrokenLinkURL, nullptr, "BrokenLinkURL=", nullptr);
  FillGraphic(r, &c->ExpandIconURL, nullptr, "ExpandGraphic=", nullptr);
}

bool Fragment(const render_info* c) { return c->OptionFlagsA & genopt::Fragment; }
bool Sparse(const render_info* c) { return c->OptionFlagsA & SparseGeneration; }
bool EPub(const render_info* c) { return c->EPubZip && c->EPubEntryName; }

// "UseStyleSheet=": the file resource of that name in the item's database,
// read as a style sheet into the context (and written out first when
// "ExportStylesheet=" names a path). A resource that cannot be read is left
// out and the run goes on.
void UseStyleSheet(const frame_run& r) {
  const std::string name = Option(r, "UseStyleSheet=");
  KavelRTItem* item = r.chunk->Item;
  if (name.empty() || !item) return;
  KavelRTItem resource(r.s);
  resource.SuppressMessages = 1;
  if (resource.ConnectFileResource(item->Server, item->FilePath, name.c_str(), nullptr) != 0 ||
      !resource.IsConnected || !resource.Handle)
    return;
  char* text = nullptr;
  uint32_t size = 0;
  if (ExtractItemText(resource.Handle, "$FileData", &text, &size, 0, 0, 0, 0) == 0 && text && size) {
    if (r.c->ExportStylesheet && *r.c->ExportStylesheet)
      (void)ExportFileDataToFile(resource.Handle, r.c->ExportStylesheet);  // the copy on disk is a convenience: the rendering uses the text read here
    (void)ParseStyleSheet(nullptr, &r.c->RestoredStyles, text, size);  // a sheet that cannot be read is left out like a missing one: the run goes on
  }
  std::free(text);
}

// The base of wiki links: "ResolveWiki=", else the database's path (under
// the data directory) with the form, to the form or to the resolving agent.
void SetWikiBase(const frame_run& r) {
  render_info* c = r.c;
  if (c->WikiBase) return;
  std::string base = Option(r, "ResolveWiki=");
  KavelRTItem* item = r.chunk->Item;
  if (base.empty() && item) {
    std::string path = std::string("/") + (item->FilePath ? item->FilePath : "");
    const std::string data = plat::DataDirectory();
    for (const std::string& prefix : {data, "/" + data})
      if (!data.empty() && path.compare(0, prefix.size(), prefix) == 0) {
        path = path.substr(prefix.size());
        if (!path.empty() && (path[0] == '/' || path[0] == '\\')) path = path.substr(1);
        path = "/" + path;
        break;
      }
    for (char& ch : path)
      if (ch == '\\') ch = '/';
    std::string form = Option(r, "Form=").substr(0, 255);
    if (form.empty()) form = NoteText(item->Handle, "Form", 256);
    if (form.empty()) form = "Document";
    for (char& ch : form) {
      if (ch == '\\') ch = '/';
      if (ch == ' ') ch = '+';
    }
    bool given = false;
    const std::string script = Option(r, "UseJavaScript=", &given);
    base = given && !Same(script.c_str(), "no")
               ? path + "/" + form + "?OpenForm"
               : path + "/ResolveWikiLink?OpenAgent&amp;Form=" + form + "&amp;WikiText=";
  }
  if (!base.empty())
    c->WikiBase = KavelAllocateString(r.s, __LINE__, __FILE__, base.c_str(),
                                      static_cast<uint32_t>(base.size()));
}

void WritePreface(const frame_run& r) {
  render_info* c = r.c;
  bool given = false;
  const std::string preface = Option(r, "Preface=", &given);
  if (given) return Write(c, preface);
  if (Fragment(c) || Sparse(c)) return;
  if (EPub(c)) return Write(c, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n");
  const std::string charset = Option(r, "Charset=");
  if (c->Flavour == FlavourXHTML && !charset.empty() && !Same(charset.c_str(), "UTF8") &&
      !Same(charset.c_str(), "UTF-8"))
    WriteF(c, "<?xml version=\"1.0\" encoding=\"%s\" ?>", charset.c_str());
}

void WriteDoctype(const frame_run& r) {
  render_info* c = r.c;
  bool given = false;
  const std::string doctype = Option(r, "Doctype=", &given);
  if (given) return Write(c, doctype);
  if (Fragment(c) || Sparse(c) || EPub(c)) return;
  if (c->Flavour == FlavourXHTML)
    Write(c, "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
             "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
  else
    Write(c, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
}

std::string NoteText(plat::NOTEHANDLE note, const char* name, uint32_t maximum) {
  if (!note) return {};
  char text[kValueMax + 1] = {};
  plat::ItemGetText(note, name, text, static_cast<uint16_t>(maximum + 1));
  return text;
}

std::string Language(const frame_run& r) {
  const std::string given = Option(r, "LanguageAbbrev=");
  if (!given.empty()) return given;
  KavelRTItem* item = r.chunk->Item;
  const std::string stored = item ? NoteText(item->EvalNoteHandle, "$LANGUAGE", kLanguageMax) : "";
  return stored.empty() ? "en" : stored;
}

void WriteOpeningTag(const frame_run& r, const plat::TimeFields& today) {
  render_info* c = r.c;
  bool given = false;
  const std::string opening = Option(r, "OpeningTag=", &given);
  const bool brix = c->OptionFlagsE & BrixLinksMode;
  if (given || Fragment(c)) {
    if (brix) Write(c, "<html>");
    else if (given) Write(c, opening);
  } else if (Sparse(c)) {
    Write(c, "<html>");
  } else if (EPub(c)) {
    Write(c, "<html xmlns=\"http://www.w3.org/1999/xhtml\">");
  } else if (c->Flavour == FlavourXHTML) {
    Write(c, "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"" + Language(r) + "\">");
  } else {
    Write(c, "<html lang=\"" + Language(r) + "\">");
  }
  if (given || Fragment(c) || Sparse(c)) return;
  char version[64 + 320];
  std::snprintf(version, sizeof version, "%s %.2f", r.s->ProductName, r.s->Version);
  WriteF(c, "<!-- %s, %.2d/%.2d/%.4d -->", version, today.month, today.day, today.year);
}

std::string Title(const frame_run& r) {
  const std::string given = Option(r, "Title=");
  if (!given.empty()) return given;
  KavelRTItem* item = r.chunk->Item;
  if (!item) return {};
  for (plat::NOTEHANDLE note : {static_cast<plat::NOTEHANDLE>(item->EvalNoteHandle),
                                static_cast<plat::NOTEHANDLE>(item->Handle)})
    for (const char* name : {"Title", "Subject"}) {
      const std::string text = NoteText(note, name, kTitleMax);
      if (!text.empty()) return text;
    }
  return {};
}

void WriteAbstract(const frame_run& r) {
  render_info* c = r.c;
  const char* definition = r.chunk->Definition ? r.chunk->Definition : "Everything";
  const char* sub = r.sub_definition;
  if (std::strcmp(definition, "Everything") != 0) {
    std::string text = definition;
    if (*sub) text += std::string("; ") + sub;
    Write(c, "<meta name=\"ABSTRACT\" content=\"");
    AppendTextAsHTML(c, text.c_str(), static_cast<uint16_t>(text.size()), nullptr, 1, 0, 0, 0, 0);
    WriteF(c, "\"%s>", c->EmptyTagEnd);
  } else if (*sub && !Same(sub, "Everything")) {
    const std::string text = std::string("Rendering of chunk '") + sub + "'";
    Write(c, "<meta name=\"ABSTRACT\" content=\"");
    AppendTextAsHTML(c, text.c_str(), static_cast<uint16_t>(text.size()), nullptr, 1, 0, 0, 0, 0);
    WriteF(c, "\"%s>", c->EmptyTagEnd);
  }
}

void DropClosingHead(render_info* c) {
  const uint32_t length = MainTextLength(c);
  if (length <= 10 || !Same(std::string(c->MainBuffer + length - 7, 7).c_str(), "</head>"))
    return;
  c->MainBuffer[length - 7] = '\0';
  c->MainCursor = c->MainBuffer + length - 7;
}

void WriteHead(const frame_run& r) {
  render_info* c = r.c;
  bool given = false;
  const std::string head = Option(r, "HeadTag=", &given);
  if (given) {
    Write(c, head);
  } else if (!Fragment(c)) {
    Write(c, "<head><title>");
    const std::string title = Title(r);
    AppendTextAsHTML(c, title.c_str(), static_cast<uint16_t>(title.size()), nullptr, 1, 0, 0, 0, 0);
    Write(c, "</title>");
    const std::string base = Option(r, "BaseHREF=");
    if (!base.empty()) WriteF(c, "<base href=\"%s\"%s>", base.c_str(), c->EmptyTagEnd);
    const std::string charset = Option(r, "Charset=");
    if (!charset.empty())
      WriteF(c, "<meta http-equiv=\"content-type\" content=\"text/html; charset=%s\" %s>",
             charset.c_str(), c->EmptyTagEnd);
    WriteAbstract(r);
  }
  DropClosingHead(c);
}

void RenderBody(const frame_run& r) {
  KavelRTChunk* chunk = r.chunk;
  if (chunk->Error) return;
  bool given = false;
  const std::string design = Option(r, "DesignToHTML=", &given);
  if (given && !Same(design.c_str(), "No")) {
    const uint32_t mode =
        Same(design.c_str(), "Yes") || Same(design.c_str(), "Inline") ? 1 : 2;
    chunk->AlterRichText(kActionRenderWithDesign, mode, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  } else {
    chunk->AlterRichText(kActionGenerateXML, 0, 0, 0, 0, nullptr, nullptr,
                         *r.sub_definition ? r.sub_definition : nullptr, nullptr);
  }
}

bool SafeAjaxId(const std::string& id) {
  return !id.empty() && id.find_first_of(" \"&'<") == std::string::npos;
}

void WriteAfterBody(const frame_run& r, KavelCollection* collection) {
  render_info* c = r.c;
  if (Fragment(c)) {
    if (Option(r, "Capsule=").find(':') != std::string::npos || SafeAjaxId(Option(r, "AjaxID=")))
      Write(c, "</div>");
  }
  bool given = false;
  const std::string threadmap = Option(r, "Threadmap=", &given);
  if (collection && given && !Same(threadmap.c_str(), "No"))
    WriteThreadMap(c, r.chunk, collection, threadmap.c_str());
}

uint32_t MeasuredLength(render_info* c) {
  return c->MainBuffer ? static_cast<uint32_t>(strnlen(c->MainBuffer, c->BufferCapacity)) : 0;
}

}  // namespace

void KavelRTChunk::GenerateXML(int, int mime, const char* sub_definition, const char* kind,
                               const char* options, uint16_t options_length, char* buffer,
                               const uint32_t* buffer_size, uint16_t part_file_number,
                               std::FILE* file, void*, const char* file_name,
                               KavelCollection* collection, ActOnTextHandler act_on_text,
                               QueryLinkDataHandler query_link_data,
                               QueryExportNamesHandler query_export_names) {
  Guarded(this, [&] {
    Error = 0;
    if (!Session || !Session->Globals || !Context || !Context->Render) return;
    if (act_on_text) Context->ActOnText = act_on_text;
    if (query_link_data) Context->QueryLinkData = query_link_data;
    if (query_export_names) Context->QueryExportNames = query_export_names;
    render_info* c = Context->Render;
    frame_run r{this, c, Session, options ? options : "", sub_definition ? sub_definition : "",
                Session->Globals->cached_render == c, 0};
    c->Session = Session;
    c->RenderedItem = Item;
    c->RenderedChunk = this;
    SetEventSwitches(r, collection, file);
    FillOptions(r, mime, kind ? kind : "HTML", options_length, file, file_name);
    c->MimeOutput = mime ? 1 : 0;
    c->CollectionBeingExported = collection;
    c->MimePartNumber = part_file_number;
    c->OutputFile = file;
    if (AttachMainBuffer(c, buffer && buffer_size ? buffer : nullptr,
                         buffer && buffer_size ? *buffer_size : 0) != 0)
      return;
    if (buffer && buffer_size) std::memset(buffer, 0, *buffer_size);
    plat::TIMEDATE now{};
    plat::TimeNow(&now);
    plat::TimeFields today{};
    (void)plat::TimeToFields(&now, &today);  // the current time always converts
    if (!collection) WithoutCollection(c);
    UseStyleSheet(r);
    SetExtension(r);
    RunMarkDelimited(r);
    FillLinkGraphics(r);
    SetWikiBase(r);

    WritePreface(r);
    if (c->Flavour != FlavourPlain) {
      WriteDoctype(r);
      WriteOpeningTag(r, today);
      WriteHead(r);
    }
    RenderBody(r);
    CatchUpMainCursor(c);
    if (c->Flavour != FlavourPlain) WriteAfterBody(r, collection);
    bool given = false;
    const std::string postscript = Option(r, "Postscript=", &given);
    if (given) Write(c, postscript);
    uint32_t length = MeasuredLength(c);
    Session->ReturnLength = static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length);
    if (EPub(c))
      c->EPubZip->AddDataToZip(c->EPubEntryName, c->MainBuffer, length, c->EPubFirstBlock ? 1 : 0,
                               1, 0);
    c->OutputFormat = r.saved_format;
  });
}

void KavelRTChunk::GenerateXML(int reserved, int mime, const char* sub_definition, const char* kind,
                               const char* options, uint16_t options_length, char* buffer,
                               const uint32_t* buffer_size, uint16_t part_file_number,
                               std::FILE* file, void* unused, const char* file_name,
                               KavelCollection* collection, ActOnTextHandler act_on_text,
                               QueryLinkDataHandler query_link_data) {
  Guarded(this, [&] {
    GenerateXML(reserved, mime, sub_definition, kind, options, options_length, buffer, buffer_size,
                part_file_number, file, unused, file_name, collection, act_on_text, query_link_data,
                nullptr);
  });
}
