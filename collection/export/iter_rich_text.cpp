// Rich text and MIME part values of the iteration export: the item opened
// as a rich text item and rendered (whole, or the part a chunk definition
// names) as XHTML or plain text, or its chunk counts and properties read,
// then written in the form of the run (a CSV field, a JSON value, XML
// element content). A failure while rendering leaves the value empty, is
// logged, and the run goes on.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/export_text.h"
#include "collection/export/iter_run.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/timedate.h"
#include "platform/types.h"
#include "render/elements/elements.h"
#include "render/render.h"
#include "session/session.h"

namespace {

const char kEverything[] = "Everything";
constexpr int kRenderPlace = 6100;
constexpr size_t kPropertyTextMax = 2048;

enum class rich_kind : uint8_t { text, number, structured };  // structured: written as it is

struct rich_result {
  std::string text;
  rich_kind kind = rich_kind::text;
  bool rendered = false;  // an XHTML rendering (JSON wraps it)
  bool markup = false;    // a rendering in markup (an HTML view cell holds it as it is)
  bool notes_charset = false;  // plain text: the Notes set until it is written
  bool html_text = false;      // converted for HTML already (a view cell takes it as it is)
  uint16_t failed = 0;         // the status of a value that could not be read
};

bool RichTextToFiles(iter_run& run, char* value) {
  return PairText(run, "RTFieldsToFiles=", value, kOptionValueMax) && value[0] && CompareAsciiNoCase(value, "No") != 0;
}

// The options handed to the renderer: the run's generation text without
// the CSV or JSON preset, as this writer encodes the text itself.
std::string RenderOptions(const iter_run& run) {
  std::string options = run.generation ? run.generation : "";
  for (const char* preset : {"CSV='Yes' ", "JSON='Yes' "})
    if (options.rfind(preset, 0) == 0) options.erase(0, std::strlen(preset));
  return options;
}

std::string Rendered(iter_run& run, KavelRTChunk* chunk, const char* kind) {
  const std::string options = RenderOptions(run);
  char* html = chunk->GenerateHTML(nullptr, kind, options.c_str(), static_cast<uint16_t>(options.size()));
  if (!html) return std::string();
  std::string text(html);
  run.session->KavelDeallocPtr(html);
  return text;
}

std::string NumberText(double number) {
  char text[40];
  snprintf(text, sizeof text, "%g", number);
  return text;
}

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The value between the entry's start and end markers: after the first
// start marker (empty when there is none), before the first end marker,
// with the blanks at the cut ends trimmed.
std::string BetweenMarkers(const iter_item& item, std::string text) {
  if (item.start_marker && item.start_marker[0]) {
    const size_t at = text.find(item.start_marker);
    if (at == std::string::npos) return std::string();
    text.erase(0, at + std::strlen(item.start_marker));
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
  }
  if (item.end_marker && item.end_marker[0]) {
    const size_t at = text.find(item.end_marker);
    if (at != std::string::npos) text.erase(at);
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    text.erase(0, first);
  }
  while (!text.empty() && IsBlank(text.back()) && item.start_marker && item.start_marker[0]) text.pop_back();
  return text;
}

std::string NumberOrBoolean(const iter_item& item, double number) {
  if (item.flags & kItemBoolean) return static_cast<long long>(number) != 0 ? "true" : "false";
  return NumberText(number);
}

// A count or property of the chunk; "Convertible" tells whether the item
// holds no button, action hotspot or OLE object. A text property of a
// chunk keeps at most 2,048 characters, one of the whole item the value
// slot's 65,341 bytes.
rich_result ChunkProperty(iter_run& run, KavelRTItem* rt, KavelRTChunk* chunk, const iter_item& item, bool of_chunk) {
  rich_result result;
  if (item.flags & kItemCount) {
    result.kind = rich_kind::number;
    const long count = chunk->GetCount(item.property);
    result.text = std::to_string(count < 0 ? 0 : count);
  } else if (CompareAsciiNoCase(item.property, "Convertible") == 0) {
    // The scan answers 1 for an element found, 0 for none, else a status.
    const uint16_t found = ScanItemForIterExport(rt, "+", nullptr);
    if (found > 1) {
      result.failed = found;
      return result;
    }
    result.kind = rich_kind::number;
    result.text = NumberOrBoolean(item, found == 1 ? 0 : 1);
  } else if (item.flags & kItemPropertyNumber) {
    result.kind = rich_kind::number;
    result.text = NumberOrBoolean(item, chunk->GetPropertyNumber(item.property));
  } else {
    // At most the form's limit, and fewer than the entry's maximum length.
    const size_t limit = of_chunk ? kPropertyTextMax : kItemValueMax;
    const size_t kept = item.max_length >= 1 && item.max_length <= kItemValueMax
                            ? std::min<size_t>(item.max_length - 1, limit)
                            : limit;
    std::string text(limit + 1, '\0');
    // The answer is a length, or a status when the read failed: the text
    // never runs past its terminator either way.
    const uint16_t n = chunk->GetPropertyText(item.property, text.data(), static_cast<uint16_t>(text.size()));
    const std::string_view whole(text.c_str(), std::min<size_t>(n, std::strlen(text.c_str())));
    // Cut between two characters: half of one would be written as a stray byte.
    const std::string read(whole.substr(0, plat::WholeCharacterLength(plat::NlsProcessInfo(), whole, kept)));
    // Converted for HTML, as a text item is; XML escapes its own way.
    result.html_text = !(run.format & kExportXML);
    result.text = result.html_text ? HTMLEscaped(run, read) : InOutputCharset(run, read);
  }
  if ((item.start_marker && item.start_marker[0]) || (item.end_marker && item.end_marker[0])) {
    result.text = BetweenMarkers(item, result.text);
    if (result.kind == rich_kind::number && result.text.empty()) result.text = "0";
  }
  return result;
}

// A property value under the Boolean option: a count is true when it is
// not 0, a text by the word rules of properties (numbers are true or false
// already).
rich_result AsTruth(const iter_item& item, rich_result result) {
  const bool truth = (item.flags & kItemCount) ? std::strtol(result.text.c_str(), nullptr, 10) != 0
                                                : TextIsTrue(result.text, boolean_markers::property);
  result.text = truth ? "true" : "false";
  result.kind = rich_kind::number;
  return result;
}

void ConvertImages(KavelRTItem* rt) {
  if (KavelRTChunk* whole = rt->DefineChunk(kEverything)) whole->ConvertBitmaps("");
}

// With RichTextEvent= on, the host sees the connected item, its images
// converted, before it is exported, and may change it; true when it did.
bool RaiseRichTextEvent(iter_run& run, KavelRTItem* rt) {
  char value[kOptionValueMax + 1] = {};
  if (!PairText(run, "RichTextEvent=", value, kOptionValueMax) || !value[0] || CompareAsciiNoCase(value, "No") == 0)
    return false;
  ConvertImages(rt);
  run.collection->RaiseActOnResult(rt);
  return true;
}

// Chunk properties read from the chunk a definition names (the entry's, or
// the row's in chunk rows); item properties from the whole item.
bool ReadsChunkProperties(const iter_run& run, const iter_item& item) {
  const bool plain_definition = item.chunk_definition && CompareAsciiNoCase(item.chunk_definition, "Plain Text") == 0;
  return (item.chunk_definition && !plain_definition) || run.repeat == repeat_mode::chunk;
}

// The whole item is flattened by the T option too; a chunk only when the
// definition note asks for plain text.
bool PlainTextWanted(const iter_run& run, const iter_item& item, bool whole) {
  return run.plain_text || (whole && (item.flags & kItemTrimmed) != 0);
}

// The MIME form: the item rendered as a message in its JSON form (the tree
// of parts), taken from a buffer of one segment.
bool MimeWanted(const iter_run& run, const iter_item& item) {
  if (item.flags & kItemOptionM) return true;
  return run.flavour == json_flavour::domino && !(item.flags & kItemOptionH);
}

// The headers, markup and extra options of one MIME rendering.
struct mime_form {
  const char* markup;
  const char* body_header;
  const char* alternative_header;  // nullptr: no alternative part
  const char* extra_options;       // appended to the run's generation options
};

// The whole item under the M option: its HTML as the one body part.
mime_form HtmlMimeForm(const iter_run& run) {
  const bool json = (run.format & kExportJSON) != 0;
  return {"HTML",
          json ? "\"contentType\":\"text\\/html; charset=\\\"iso-8859-1\\\"\""
               : "Content-type: text/html; charset=\"iso-8859-1\"",
          nullptr, " CSSBorders='Yes' XPage='Yes' charset='iso-8859-1' Overwrite='Yes' ForceSave='No' "};
}

// The "Plain Text" entry under the M option: the XHTML body with its plain
// text alternative, or, when the rendering is kept in a "$$" item, a plain
// text body alone.
mime_form PlainMimeForm(const iter_run& run, const iter_item& item) {
  const bool json = (run.format & kExportJSON) != 0;
  if (item.flags & kItemKeep)
    return {"XHTML",
            json ? "\"contentType\":\"text\\/plain; charset=\\\"iso-8859-1\\\"\""
                 : "Content-type: text/plain; charset=\\\"iso-8859-1\\\"",
            nullptr, ""};
  return {"XHTML", "Content-Type: text/html; charset=\"iso-8859-1\"",
          "Content-Type: text/plain; charset=\"iso-8859-1\"", ""};
}

// The text of a named cache of the session, whole.
std::string CachedText(RAZAviZiredod* session, const char* name) {
  std::string text(session->LengthOfCachedStuff(name), '\0');
  text.resize(session->CopyFromCachedStuff(static_cast<uint32_t>(text.size()), name, text.data()));
  return text;
}

// The item as a message, whole: the blocks the buffer handed on as it
// filled (to the default handler, which keeps them in the session's cache)
// and what the buffer holds at the end. 0, or the status of the rendering.
uint16_t RenderedAsMime(iter_run& run, KavelRTItem* rt, const mime_form& form, std::string& message) {
  constexpr char kMimeOptions[] = "JSON='yes' ";
  constexpr char kActOnTextCache[] = "ActOnText";  // the default handler's cache
  const std::string options = RenderOptions(run) + form.extra_options;
  std::string buffer(kSegmentSize, '\0');
  uint32_t length = kSegmentSize;
  uint16_t count1 = 0, count2 = 0;
  // Without a collection or a handler the rendering empties the cache first.
  rt->GenerateMIMEForRTItem(0, form.body_header, form.alternative_header, form.markup, kMimeOptions,
                            sizeof kMimeOptions - 1, options.c_str(),
                            static_cast<uint16_t>(std::min<size_t>(options.size(), 0xFFFF)), buffer.data(), &length,
                            static_cast<KavelCollection*>(nullptr), nullptr, nullptr, nullptr, &count1, &count2);
  message = CachedText(run.session, kActOnTextCache);
  run.session->CleanUpCachedStuff(kActOnTextCache);
  if (rt->Status) {
    message.clear();
    return rt->Status;
  }
  message.append(buffer.data(), std::min<uint32_t>(length, kSegmentSize));
  return 0;
}

// The JSON form of a message is an object of its own in a JSON run; a
// message that could not be rendered leaves the value empty and is a failure.
void TakeMime(iter_run& run, KavelRTItem* rt, const mime_form& form, rich_result& result) {
  result.failed = RenderedAsMime(run, rt, form, result.text);
  result.kind = (run.format & kExportJSON) && !result.text.empty() ? rich_kind::structured : rich_kind::text;
}

// Renders or reads the entry's item; false when the item does not connect.
bool ReadRichText(iter_run& run, const iter_item& item, rich_result& result) {
  auto rt = std::unique_ptr<KavelRTItem>(new (std::nothrow) KavelRTItem(run.session));
  if (!rt) return false;
  if (rt->ConnectBackend(static_cast<uint32_t>(run.note), item.name, 0) != 0 || !rt->IsConnected) return false;
  const bool shown = RaiseRichTextEvent(run, rt.get());
  const bool plain_definition = item.chunk_definition && CompareAsciiNoCase(item.chunk_definition, "Plain Text") == 0;
  const std::string row_definition = RowChunkDefinition(run, item);
  // The chunk forms and the whole item work on the item with its images
  // converted; the plain text form and item properties as it is stored.
  const bool item_properties = item.property && !ReadsChunkProperties(run, item);
  if (!shown && !plain_definition && !item_properties) ConvertImages(rt.get());
  const char* definition = !row_definition.empty() ? row_definition.c_str()
                           : (item.chunk_definition && !plain_definition) ? item.chunk_definition : kEverything;
  KavelRTChunk* chunk = rt->DefineChunk(definition);
  if (!chunk) return false;
  if (item.property && WantsPropertyList(run, item)) {
    result.text = ReadsChunkProperties(run, item) ? ChunkPropertyList(run, chunk, item, definition)
                                                  : ItemPropertyList(run, chunk, item);
    result.kind = rich_kind::structured;
    return true;
  }
  if (item.property) {
    result = ChunkProperty(run, rt.get(), chunk, item, ReadsChunkProperties(run, item));
    if ((item.flags & kItemBoolean) && !result.failed) result = AsTruth(item, result);
    return true;
  }
  if (plain_definition && (item.flags & kItemOptionM)) {
    TakeMime(run, rt.get(), PlainMimeForm(run, item), result);
    return true;
  }
  const bool whole = !item.chunk_definition && row_definition.empty();
  const bool plain = plain_definition || PlainTextWanted(run, item, whole);
  if (!plain && whole && MimeWanted(run, item)) {
    TakeMime(run, rt.get(), HtmlMimeForm(run), result);
    return true;
  }
  // A part named by a chunk definition renders in the export's markup and
  // is a plain value; the whole item renders as XHTML (an "html" object in
  // JSON).
  const char* markup = !whole && run.markup && run.markup[0] ? run.markup : "XHTML";
  result.text = Rendered(run, chunk, plain ? "Plain Text" : markup);
  result.rendered = !plain && whole;
  result.markup = !plain;
  result.notes_charset = plain;
  return true;
}

// The file of a whole item: "<folder><document name>_<item name>.mht" (a
// web archive) or ".htm" (its XHTML). Both names come from documents and
// are made single file names, so that they cannot leave the folder.
uint16_t WriteRichTextFile(iter_run& run, const iter_item& item, const char* mode, std::string& path) {
  std::string folder = run.attachment_folder[0] ? run.attachment_folder : run.output_folder;
  while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (!folder.empty()) folder += '/';
  const bool archive = FindNoCase(mode, "MHT") || FindNoCase(mode, "Web Archive");
  path = folder + SafeFileName(std::string(run.document_name) + "_" + (item.name ? item.name : "")) +
         (archive ? ".mht" : ".htm");
  auto rt = std::unique_ptr<KavelRTItem>(new (std::nothrow) KavelRTItem(run.session));
  if (!rt) return kStatusOutOfMemory;
  if (rt->ConnectBackend(static_cast<uint32_t>(run.note), item.name, 0) != 0 || !rt->IsConnected) return kStatusNotFound;
  if (!RaiseRichTextEvent(run, rt.get())) ConvertImages(rt.get());
  if (archive) return ExportItemAsWebArchive(run, rt.get(), path.c_str());
  KavelRTChunk* chunk = rt->DefineChunk(kEverything);
  if (!chunk) return kStatusNotFound;
  const std::string html = Rendered(run, chunk, "XHTML");
  // Written under a part name and renamed when whole.
  return plat::WriteThroughPartFile(path.c_str(), kStatusBadInput, [&](const char* part) -> plat::STATUS {
    FILE* file = std::fopen(part, "wb");
    if (!file) return kStatusBadInput;
    const bool written = std::fwrite(html.data(), 1, html.size(), file) == html.size();
    return (std::fclose(file) == 0 && written) ? 0 : kStatusBadInput;
  });
}

// The length of the UTF-8 sequence at `at`, 0 when the bytes there are not one.
size_t SequenceLength(const std::string& text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  const size_t n = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (n == 0 || at + n > text.size()) return 0;
  for (size_t i = 1; i < n; ++i)
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
  return n;
}

// JSON and XML files of the run are UTF-8: a byte of a rendering that is not
// part of a UTF-8 sequence is written as the replacement character.
std::string AsUTF8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t n = SequenceLength(text, at);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++at;
    } else {
      out.append(text, at, n);
      at += n;
    }
  }
  return out;
}

void AppendCDATAText(iter_run& run, std::string text) {
  ReplaceXMLControls(text.data(), text.size());
  // "]]>" inside the text ends one section and opens the next.
  size_t at = 0;
  for (size_t cut; (cut = text.find("]]>", at)) != std::string::npos; at = cut + 2) {
    Append(run, text.data() + at, cut + 2 - at);
    Append(run, "]]><![CDATA[");
  }
  Append(run, text.data() + at, text.size() - at);
}

void AppendXMLText(iter_run& run, const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '<': Append(run, "&lt;"); break;
      case '>': Append(run, "&gt;"); break;
      case '&': Append(run, "&amp;"); break;
      default: Append(run, IsXMLControl(c) ? &kXMLControlStandIn : &c, 1);
    }
  }
}

// The text is UTF-8 by now: escaped byte by byte, whole.
void AppendJSONString(iter_run& run, const std::string& text) {
  Append(run, "\"");
  const std::string escaped = JSONEscaped(text, EscapeSet::kUtf8);
  Append(run, escaped.c_str(), escaped.size());
  Append(run, "\"");
}

bool XMLCDATAOpen(iter_run& run, const iter_item& item) {
  char value[kOptionValueMax + 1] = {};
  return PairYesNo(run, "UseCDATA=", true) && !item.property && !item.compute && !RichTextToFiles(run, value);
}

// The field size limit of CSV: a field whose content (its quotes doubled)
// would pass it is cut before the character that passes it, and the
// collection's error word tells so. CSVFieldSizeLimit=No lifts it.
// The bytes of the character at `at` in the run's output character set:
// the Notes set when the run has none (the text is written as it is), UTF-8
// by its patterns, another set by its table when it could be loaded.
size_t OutputCharacterLength(const iter_run& run, const std::string& text, size_t at) {
  const plat::NlsInfo* set = run.charset == 0 ? plat::NlsProcessInfo()
                             : run.charset != plat::CS_UTF8 && run.session->Globals ? run.session->Globals->export_converter
                                                                                   : nullptr;
  if (!set) return std::max<size_t>(SequenceLength(text, at), 1);
  return plat::NlsCharBytes(set, text.data() + at, static_cast<uint32_t>(text.size() - at));
}

void HoldToFieldLimit(iter_run& run, std::string& text) {
  if (!(run.format & kExportCSV) || !PairYesNo(run, "CSVFieldSizeLimit=", true)) return;
  uint32_t bytes = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t n = std::min(OutputCharacterLength(run, text, at), text.size() - at);
    const uint32_t piece = n == 1 && (text[at] == '"' || text[at] == '\0') ? 2 : static_cast<uint32_t>(n);
    if (bytes + piece > kCSVFieldContentLimit) {
      text.resize(at);
      run.collection->Error = kStatusCSVFieldCut;
      return;
    }
    bytes += piece;
    at += n;
  }
}

// After a rich text entry: a cut field ends the run after this document
// when RaiseErrorOnFieldSizeLimit=Yes; otherwise the run goes on with it.
void ReportFieldCut(iter_run& run) {
  if (run.collection->Error != kStatusCSVFieldCut) return;
  if (PairYesNo(run, "RaiseErrorOnFieldSizeLimit=", false))
    ShowStatusMessage("CSV field size limit exceeded - field truncated");
  else
    run.collection->Error = 0;
}

void WriteResult(iter_run& run, const iter_item& item, item_value& value, rich_result result) {
  // Plain text leaves the renderer in the Notes character set (and is kept
  // so); the markup kinds write their characters as references already.
  if (result.notes_charset) result.text = InOutputCharset(run, result.text);
  if (run.format & (kExportJSON | kExportXML)) result.text = AsUTF8(result.text);
  if (result.kind == rich_kind::structured) {
    Append(run, result.text.c_str());
  } else if (run.format & kExportJSON) {
    if (result.kind == rich_kind::number) Append(run, result.text.c_str());
    else if (result.rendered) {
      Append(run, "{\"type\":\"html\",\n\"content\":");
      AppendJSONString(run, result.text);
      Append(run, "}");
    } else AppendJSONString(run, result.text);
  } else if (run.format & kExportXML) {
    if (XMLCDATAOpen(run, item)) AppendCDATAText(run, result.text);
    else AppendXMLText(run, result.text);
  } else if ((run.format & kExportHTMLView) && result.markup) {
    Append(run, result.text.data(), result.text.size());  // the cell holds the rendering itself
  } else {
    if (result.kind == rich_kind::text) HoldToFieldLimit(run, result.text);
    item_value field = value;
    field.text = result.text.c_str();
    field.length = static_cast<uint32_t>(result.text.size());
    field.type = result.kind == rich_kind::number ? plat::TYPE_NUMBER : plat::TYPE_TEXT;
    field.html_text = result.html_text;
    WriteCSVField(run, item, field, false);
  }
}

void LogCatastrophe(iter_run& run, const iter_item& item) {
  run.collection->DocumentErrorMark = 42;
  char stamp[32] = {};
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  if (FormatLogTimeStamp(&now, stamp))
    LogLine(run, "%s (%s): Catastrophic error while generating HTML for %s field at %d\n", run.unid_text, stamp,
            item.name, kRenderPlace);
  else
    LogLine(run, "%s: Catastrophic error while generating HTML for %s field at %d\n", run.unid_text, item.name,
            kRenderPlace);
  LogText(kStatusBadInput, "%s: Catastrophic error while generating HTML for %s field. Operation aborted. [Line %d]",
          "Tarno", item.name, kRenderPlace);
  LogText(0, "[INF]UNID: %s", run.unid_text);
  char shown[512];
  snprintf(shown, sizeof shown, "Catastrophic error while generating HTML for  %s field. UNID: %s", item.name,
           run.unid_text);
  ShowStatusMessage(shown);
}

// Keeps the value for storing back: cut to the value area.
void KeepValue(iter_run& run, item_value& value, const std::string& text) {
  value.length = PutReturnText(run.session, text.data(), static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX)),
                               kItemValueMax);
  value.text = run.session->ReturnArea;
}

// Reads the entry's item; an item that does not connect leaves the value
// empty, a failure while reading is logged and answered with its status
// (257 when it threw).
[[nodiscard]] uint16_t ReadGuarded(iter_run& run, const iter_item& item, rich_result& result) {
  bool read = false;
  try {
    read = ReadRichText(run, item, result);
  } catch (...) {
    LogCatastrophe(run, item);
    return kStatusBadInput;
  }
  if (read && result.failed) {
    LogCatastrophe(run, item);
    return result.failed;
  }
  if (!read) result = rich_result{};
  return 0;
}

}  // namespace

uint16_t KeepRichTextRendering(iter_run& run, const iter_item& item) {
  if (!item.name || item.name[0] == '$' || !run.note || item.property) return 0;
  rich_result result;
  if (ReadGuarded(run, item, result) != 0) return kStatusBadInput;
  std::string name = ItemOutputName(item);
  if (name.rfind("$$", 0) != 0) name = "$$" + name;
  const auto name_length = static_cast<uint16_t>(std::min<size_t>(name.size(), 0xFFFF));
  (void)plat::ItemDelete(run.note, name.c_str(), name_length);  // none there is no failure
  // A failed store leaves the item out; the export goes on.
  (void)plat::ItemSetText(run.note, name.c_str(), result.text.c_str(),
                          static_cast<uint16_t>(std::min<size_t>(result.text.size(), kItemValueMax)));
  return 0;
}

uint16_t KeepRichTextProperty(iter_run& run, const iter_item& item) {
  if (!item.name || item.name[0] == '$' || !run.note) return 0;
  if (!item.property) return KeepRichTextRendering(run, item);
  const bool chunk_properties = ReadsChunkProperties(run, item);
  if (WantsPropertyList(run, item)) {
    // Each value goes into its "$$" item as it is read (a list item per
    // property of the targets, an item per property of the whole item).
    rich_result result;
    return ReadGuarded(run, item, result);
  }
  const bool count = (item.flags & kItemCount) != 0;
  const bool text = !count && !(item.flags & kItemPropertyNumber) && CompareAsciiNoCase(item.property, "Convertible") != 0;
  // Counts are kept from a chunk, texts from the whole item; the other
  // single values have no "$$" item of their own.
  if (!(count && chunk_properties) && !(text && !chunk_properties)) return 0;
  rich_result result;
  if (ReadGuarded(run, item, result) != 0) return kStatusBadInput;
  const std::string name = KeptPropertyName(item, item.property);
  const auto name_length = static_cast<uint16_t>(std::min<size_t>(name.size(), 0xFFFF));
  (void)plat::ItemDelete(run.note, name.c_str(), name_length);  // none there is no failure
  if (count)
    (void)plat::ItemSetNumber(run.note, name.c_str(), std::strtod(result.text.empty() ? "0" : result.text.c_str(), nullptr));  // a failed store leaves the item out; the export goes on
  else
    (void)plat::ItemSetText(run.note, name.c_str(), result.text.c_str(),  // likewise
                            static_cast<uint16_t>(std::min<size_t>(result.text.size(), kItemValueMax)));
  return 0;
}

uint16_t WriteRichTextValue(iter_run& run, const iter_item& item, item_value& value) {
  rich_result result;
  char files[kOptionValueMax + 1] = {};
  const bool system_item = !item.name || item.name[0] == '$';  // the system's own items stay empty
  if (system_item) {
    // nothing rendered, read or written to a file
  } else if (!item.property && !item.chunk_definition && RowChunkDefinition(run, item).empty() &&
             RichTextToFiles(run, files)) {
    std::string path;
    uint16_t status = kStatusBadInput;
    try {
      status = WriteRichTextFile(run, item, files, path);
    } catch (...) {
      status = kStatusBadInput;
    }
    if (status != 0) {
      LogCatastrophe(run, item);
      return kStatusBadInput;
    }
    result.text = path;
  } else if (ReadGuarded(run, item, result) != 0) {
    return kStatusBadInput;
  }
  WriteResult(run, item, value, result);
  ReportFieldCut(run);
  KeepValue(run, value, result.text);
  // A view cell's end still reads the value from the buffer (a category is
  // compared there); the entry's own flush follows it.
  if (!(run.format & kExportHTMLView)) FlushAfterValue(run);
  return 0;
}
