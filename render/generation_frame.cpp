// The document frame of a chunk's generation run: the context's set-up for
// the run, what precedes the body (declaration, document type, html element,
// generator comment, head with title, base, character set and abstract) and
// what follows it (fragment close, thread map, postscript). The chunk
// renders the body between the two.
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "html/import/import.h"
#include "platform/charset.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/timedate.h"
#include "richtext/records/records.h"
#include "render/render_parts.h"
#include "session/session.h"
#include "zip/zip.h"

using namespace genopt;

namespace {

bool Same(const char* a, const char* b) { return CompareAsciiNoCase(a, b) == 0; }

// Bounds a title read from a note's item; a "Title=" option is returned before this limit comes
// into play.
constexpr uint32_t kTitleMax = 63;
constexpr uint32_t kLanguageMax = 10;
constexpr size_t kFormOptionMax = 255;
constexpr uint32_t kFormItemMax = 256;
// The room for a value is handed on as a 16-bit number, so this cap keeps a longer options text
// from wrapping to a small one.
constexpr size_t kLongestRunOption = 0xFFFF;

std::string Option(const generation_frame& f, const char* key, bool* given = nullptr) {
  return RunOption(f.options, key, given);
}

// A null handle gives an empty text, so callers can try one note after another without testing
// each handle first.
std::string NoteText(plat::NOTEHANDLE note, const char* name, uint32_t maximum) {
  if (!note) return {};
  return ItemTextWhole(note, name, maximum);
}

// Writes by length and without formatting, so a "%" in an option's value comes out as it stands.
// Texts of unknown content belong here, or as an argument of WriteF, not as its format.
void Write(render_info* c, const std::string& text) {
  CatchUpMainCursor(c);
  WriteOutputBytes(c, kMainOutput, text.data(), static_cast<uint32_t>(text.size()));
}

// The attribute has the compiler check the calls: the format is parameter 2, its values start at
// parameter 3.
void WriteF(render_info* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void WriteF(render_info* c, const char* format, ...) {
  CatchUpMainCursor(c);
  va_list args;
  va_start(args, format);
  AppendOutputFormatV(c, kMainOutput, format, args);
  va_end(args);
}

// Any kind not matched below counts as HTML. EmptyTagEnd is put before the closing bracket of
// elements without content, so XHTML ends them in " /" and HTML adds nothing.
void SetFlavourOfKind(render_info* c, const char* kind) {
  c->Flavour = FlavourHTML;
  c->EmptyTagEnd = "";
  if (StartsWithNoCase(kind, nullptr, "XHTML 1.0") || Same(kind, "XHTML")) {
    c->Flavour = FlavourXHTML;
    c->EmptyTagEnd = " /";
  } else if (Same(kind, "Plain Text") || Same(kind, "Passthrough")) {
    c->Flavour = FlavourPlain;
  }
  // Called after the branches above so that NbspTextFor sees the new flavour in the context, not
  // that of an earlier run.
  c->NbspText = NbspTextFor(c);
}

// Switches are only cleared here, never set: an event goes out if the context asked for it and the
// host takes it. A collection export keeps its switches whatever the host flags say.
void SetEventSwitches(render_info* c, const generation_frame& f) {
  if (!f.collection && !f.text_events) {
    c->OptionFlagsA &= ~OutputToEvent;
    c->OptionFlagsC &= ~OutputAllToEvent;
    if (!f.file) c->BlockSize = 0;
  }
  if (!f.collection && !f.link_events) c->OptionFlagsA &= ~(RaiseLinkEventDoc | RaiseLinkEventURL);
  if (!f.collection && !f.names_events)
    c->OptionFlagsG &= ~(RaiseNamesEventImages | RaiseNamesEventFiles);
}

// A context the session caches is not put through the full options reader here; just the flavour
// and the ICS bit are brought up to date for this run. Any other context has the whole options
// text read into it.
void FillOptions(render_info* c, generation_frame& f) {
  if (f.session->Globals->cached_render == c) {
    SetFlavourOfKind(c, f.kind);
    char scratch[16];
    // Saved without the ICS bit, before the option is looked at. WriteDocumentClosing restores
    // this value, so "ICS=" of one run does not carry over to the next run on the same cached
    // context.
    f.saved_format = c->OutputFormat & ~ICSOutput;
    if (GetOptionYesNo(f.options, "ICS=", scratch, 0)) c->OutputFormat = ICSOutput;
    else c->OutputFormat &= ~ICSOutput;
    return;
  }
  f.session->PreprocessXMLProperties(c, 0, f.mime, f.kind, f.options, f.options_length, f.file ? 1 : 0,
                                     f.file_name);
  // Taken after the options are read, so the format they chose is the one restored at the end.
  f.saved_format = c->OutputFormat;
}

void WithoutCollection(render_info* c) {
  c->IncludeTOC = 0;
  TARNO_FREE(c->Session, c->CollectionPrefix);
  // The context may outlive this run; a pointer left here would lead to freed memory and could be
  // freed again.
  c->CollectionPrefix = nullptr;
  // A value without a leading dot, such as the "none" that SetExtension can leave, goes back to
  // the default. SetExtension runs afterwards, so an "Extension=" option still wins.
  if (c->Extension[0] != '.') std::strcpy(c->Extension, ".html");
  c->Capsule = 0;
}

// Three cases: a value is copied, cut to the field; the key with an empty value gives "none";
// without the key, an extension that starts with a dot stays and anything else becomes ".html".
void SetExtension(render_info* c, const generation_frame& f) {
  bool given = false;
  const std::string value = Option(f, "Extension=", &given);
  char* ext = c->Extension;
  if (given && !value.empty()) {
    std::strncpy(ext, value.c_str(), sizeof c->Extension - 1);
    // strncpy writes no terminator when the value fills the room it is given.
    ext[sizeof c->Extension - 1] = '\0';
  } else if (given) {
    std::strcpy(ext, "none");
  } else if (ext[0] != '.') {
    std::strcpy(ext, ".html");
  }
}

// The stored text of the export's picture of that name ("" for none).
std::string ListedPicture(const _Image_Offset_Info* list, const char* name) {
  // The first entry of that name wins, and entries without a name are passed over. Stored is read
  // up to the size of its array, so a text that fills it needs no terminator.
  for (const _Image_Offset_Info* entry = list; entry; entry = entry->Next)
    if (entry->Name && std::strcmp(entry->Name, name) == 0)
      return std::string(entry->Stored, strnlen(entry->Stored, sizeof entry->Stored));
  return {};
}

// One link graphic slot: the Domino symbol, the option's value (less one
// trailing separator), the content ID of MIME output, else the picture of
// the MIME export's list named as that content, else left empty.
void FillGraphic(render_info* c, const generation_frame& f, char** slot, const char* symbol,
                 const char* key, const char* content_id) {
  // A slot already filled is kept, which also keeps its allocation from being lost.
  if (*slot) return;
  std::string value;
  if (symbol && c->LocalDominoSymbols) value = symbol;
  if (value.empty()) {
    value = Option(f, key);
    if (!value.empty() && (value.back() == '/' || value.back() == '\\')) value.pop_back();
  }
  if (value.empty() && content_id) {
    // sizeof counts the terminator, so this is 5 - 1 = 4. Skipping 4 characters turns
    // "cid:_a_dblink" into "_a_dblink", the name looked up in the picture list.
    constexpr size_t kScheme = sizeof "cid:" - 1;
    value = c->MimeOutput ? std::string(content_id) : ListedPicture(c->ImageList, content_id + kScheme);
  }
  if (!value.empty()) *slot = KavelAllocateString(f.session, __LINE__, __FILE__, value.c_str(),
                                                  static_cast<uint32_t>(value.size()));
}

void FillLinkGraphics(render_info* c, const generation_frame& f) {
  FillGraphic(c, f, &c->DBLinkGraphic, "icons/dblink.gif", "DBLinkGraphic=", "cid:_a_dblink");
  FillGraphic(c, f, &c->ViewLinkGraphic, "icons/viewlink.gif", "ViewLinkGraphic=", "cid:_a_viewlink");
  FillGraphic(c, f, &c->DoclinkGraphic, "icons/doclink.gif", "DoclinkGraphic=", "cid:_a_doclink");
  FillGraphic(c, f, &c->AnchorLinkGraphic, "icons/textlink.gif", "AnchorLinkGraphic=",
              "cid:_an_anchorlink");
  FillGraphic(c, f, &c->CollapseIconURL, nullptr, "CollapseGraphic=", kBuiltInCollapseIcon);
  // These last three have neither a symbol nor a content ID, so without their option they stay
  // unset.
  FillGraphic(c, f, &c->BrokenLinkGraphic, nullptr, "BrokenLinkGraphic=", nullptr);
  FillGraphic(c, f, &c->BrokenLinkURL, nullptr, "BrokenLinkURL=", nullptr);
  FillGraphic(c, f, &c->ExpandIconURL, nullptr, "ExpandGraphic=", nullptr);
}

// Inside this namespace the function's name hides the option flag of the same name, hence the
// qualified genopt::Fragment.
bool Fragment(const render_info* c) { return c->OptionFlagsA & genopt::Fragment; }
bool Sparse(const render_info* c) { return c->OptionFlagsA & SparseGeneration; }
// Both are needed: WriteDocumentClosing calls the package with the entry name.
bool EPub(const render_info* c) { return c->EPubZip && c->EPubEntryName; }

std::string ForwardSlashes(std::string path) {
  for (char& ch : path)
    if (ch == '\\') ch = '/';
  return path;
}

// The database's path as the server names it: under the data directory the
// part below it, else the whole path, with forward slashes and one leading
// "/" (a second would start a host name).
std::string WikiDatabasePath(const char* file_path) {
  std::string path = ForwardSlashes(file_path ? file_path : "");
  std::string data = ForwardSlashes(plat::DataDirectory());
  while (!data.empty() && data.back() == '/') data.pop_back();
  // The character after the prefix must be a slash, so only whole directory names match. With data
  // directory "/data/", trimmed to "/data", the path "/data/apps/x.nsf" becomes "/apps/x.nsf",
  // while "/data2/x.nsf" stays whole.
  if (!data.empty() && path.size() > data.size() && path.compare(0, data.size(), data) == 0 &&
      path[data.size()] == '/')
    path.erase(0, data.size());
  // Leading slashes are dropped and one is put back; an empty path, or one of slashes alone, gives
  // "/".
  const size_t first = path.find_first_not_of('/');
  return "/" + (first == std::string::npos ? std::string() : path.substr(first));
}

// The base of wiki links: "ResolveWiki=", else the database's path (under
// the data directory) with the form, to the form or to the resolving agent.
void SetWikiBase(render_info* c, const generation_frame& f) {
  if (c->WikiBase) return;
  std::string base = Option(f, "ResolveWiki=");
  // Without an item there is no database to point to, so the base stays unset unless the option
  // gave one.
  if (base.empty() && f.item) {
    const std::string path = WikiDatabasePath(f.file_path);
    std::string form = Option(f, "Form=");
    // The cut falls at the end of a whole LMBCS character, since half of a multi-byte character
    // would spoil the form's name.
    form.resize(plat::WholeCharacterLength(plat::CS_LMBCS, form, kFormOptionMax));
    if (form.empty()) form = NoteText(f.note, "Form", kFormItemMax);
    if (form.empty()) form = "Document";
    // Makes the name fit a URL path: "Main\Topic A" becomes "Main/Topic+A".
    for (char& ch : form) {
      if (ch == '\\') ch = '/';
      if (ch == ' ') ch = '+';
    }
    bool given = false;
    const std::string script = Option(f, "UseJavaScript=", &given);
    // The key alone, even with an empty value, selects the form; a missing key or "no" selects the
    // agent. For "/x.nsf" and "Document" the first gives "/x.nsf/Document?OpenForm". The agent's
    // address has its ampersands already escaped for markup and ends in an open "WikiText="
    // parameter.
    base = given && !Same(script.c_str(), "no")
               ? path + "/" + form + "?OpenForm"
               : path + "/ResolveWikiLink?OpenAgent&amp;Form=" + form + "&amp;WikiText=";
  }
  if (!base.empty())
    c->WikiBase = KavelAllocateString(f.session, __LINE__, __FILE__, base.c_str(),
                                      static_cast<uint32_t>(base.size()));
}

void WritePreface(render_info* c, const generation_frame& f) {
  bool given = false;
  const std::string preface = Option(f, "Preface=", &given);
  // The presence of the key decides, not its value: "Preface=" with nothing after it suppresses
  // the declaration. "Doctype=", "OpeningTag=" and "HeadTag=" are tested the same way.
  if (given) return Write(c, preface);
  if (Fragment(c) || Sparse(c)) return;
  if (EPub(c)) return Write(c, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n");
  const std::string charset = Option(f, "Charset=");
  // UTF-8 is what XML assumes without a declaration, so one is written just for another character
  // set.
  if (c->Flavour == FlavourXHTML && !charset.empty() && !Same(charset.c_str(), "UTF8") &&
      !Same(charset.c_str(), "UTF-8"))
    WriteF(c, "<?xml version=\"1.0\" encoding=\"%s\" ?>", charset.c_str());
}

void WriteDoctype(render_info* c, const generation_frame& f) {
  bool given = false;
  const std::string doctype = Option(f, "Doctype=", &given);
  if (given) return Write(c, doctype);
  // An EPUB entry gets its XML declaration from WritePreface but no document type, unless
  // "Doctype=" supplies one.
  if (Fragment(c) || Sparse(c) || EPub(c)) return;
  if (c->Flavour == FlavourXHTML)
    Write(c, "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
             "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
  else
    Write(c, "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
}

// The language of the html element: the caller's "LanguageAbbrev=" as it
// stands, else the note's "$LANGUAGE" (the document's text, escaped as an
// attribute value), else "en".
void WriteLanguage(render_info* c, const generation_frame& f) {
  const std::string given = Option(f, "LanguageAbbrev=");
  if (!given.empty()) return Write(c, given);
  const std::string stored = f.item ? NoteText(f.eval_note, "$LANGUAGE", kLanguageMax) : "";
  if (stored.empty()) return Write(c, "en");
  AppendTextAsHTML(c, stored.c_str(), static_cast<uint16_t>(stored.size()), nullptr, 1, 0, 0, 0, 0);
}

void WriteOpeningTag(render_info* c, const generation_frame& f) {
  bool given = false;
  const std::string opening = Option(f, "OpeningTag=", &given);
  // This mode puts a bare html element in place of both a given opening tag and the nothing a
  // fragment would otherwise get.
  const bool brix = c->OptionFlagsE & BrixLinksMode;
  if (given || Fragment(c)) {
    if (brix) Write(c, "<html>");
    else if (given) Write(c, opening);
  } else if (Sparse(c)) {
    Write(c, "<html>");
  } else if (EPub(c)) {
    Write(c, "<html xmlns=\"http://www.w3.org/1999/xhtml\">");
  } else {
    Write(c, c->Flavour == FlavourXHTML ? "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"" : "<html lang=\"");
    WriteLanguage(c, f);
    Write(c, "\">");
  }
  // The generator comment follows only an element chosen here for a full page or an EPUB entry.
  if (given || Fragment(c) || Sparse(c)) return;
  plat::TIMEDATE now{};
  plat::TimeNow(&now);
  plat::TimeFields today{};
  (void)plat::TimeToFields(&now, &today);  // the current time always converts
  char version[64 + 320];
  std::snprintf(version, sizeof version, "%s %.2f", f.session->ProductName, f.session->Version);
  // Month and day are padded to two digits, so 3 is written as 03.
  WriteF(c, "<!-- %s, %.2d/%.2d/%.4d -->", version, today.month, today.day, today.year);
}

std::string Title(const generation_frame& f) {
  std::string given = Option(f, "Title=");
  if (!given.empty()) return given;
  if (!f.item) return {};
  // Both names are tried on the evaluation note before the item's own note is looked at, so a
  // "Subject" there comes before a "Title" on the other. If all four are empty, the head still
  // gets an empty title element.
  for (plat::NOTEHANDLE note : {f.eval_note, f.note})
    for (const char* name : {"Title", "Subject"}) {
      std::string text = NoteText(note, name, kTitleMax);
      if (!text.empty()) return text;
    }
  return {};
}

// Definition "Section" with sub-definition "Intro" gives "Section; Intro"; "Everything" with
// "Intro" gives "Rendering of chunk 'Intro'"; "Everything" alone writes no element. The
// sub-definition is never null by the frame's contract, so testing its first character is enough.
void WriteAbstract(render_info* c, const generation_frame& f) {
  const char* definition = f.definition ? f.definition : "Everything";
  const char* sub = f.sub_definition;
  std::string text;
  if (std::strcmp(definition, "Everything") != 0) {
    text = definition;
    if (*sub) text += std::string("; ") + sub;
  } else if (*sub && !Same(sub, "Everything")) {
    text = std::string("Rendering of chunk '") + sub + "'";
  } else {
    return;
  }
  Write(c, "<meta name=\"ABSTRACT\" content=\"");
  AppendTextAsHTML(c, text.c_str(), static_cast<uint16_t>(text.size()), nullptr, 1, 0, 0, 0, 0);
  WriteF(c, "\"%s>", c->EmptyTagEnd);
}

// Takes a closing head tag off the end of the text, in any letter case, so the head stays open for
// what is written next. The default head of WriteHead is left open too.
void DropClosingHead(render_info* c) {
  const uint32_t length = MainTextLength(c);
  // The length test also keeps the subtraction of 7 from wrapping below zero.
  if (length <= 10 || !Same(std::string(c->MainBuffer + length - 7, 7).c_str(), "</head>"))
    return;
  // The terminator and the cursor move together: at length 30 both go to 23. Moving one alone
  // would leave the text's end and the writing position apart.
  c->MainBuffer[length - 7] = '\0';
  c->MainCursor = c->MainBuffer + length - 7;
}

void WriteHead(render_info* c, const generation_frame& f) {
  bool given = false;
  const std::string head = Option(f, "HeadTag=", &given);
  // A given head replaces title, base, character set and abstract together; none of them is added
  // to it.
  if (given) {
    Write(c, head);
  } else if (!Fragment(c)) {
    Write(c, "<head><title>");
    const std::string title = Title(f);
    AppendTextAsHTML(c, title.c_str(), static_cast<uint16_t>(title.size()), nullptr, 1, 0, 0, 0, 0);
    Write(c, "</title>");
    const std::string base = Option(f, "BaseHREF=");
    if (!base.empty()) WriteF(c, "<base href=\"%s\"%s>", base.c_str(), c->EmptyTagEnd);
    const std::string charset = Option(f, "Charset=");
    if (!charset.empty())
      WriteF(c, "<meta http-equiv=\"content-type\" content=\"text/html; charset=%s\" %s>",
             charset.c_str(), c->EmptyTagEnd);
    WriteAbstract(c, f);
  }
  DropClosingHead(c);
}

// An ID that fails this test counts as no ID at all, so it causes no closing tag in
// WriteAfterBody.
bool SafeAjaxId(const std::string& id) {
  return !id.empty() && id.find_first_of(" \"&'<") == std::string::npos;
}

void WriteAfterBody(render_info* c, const generation_frame& f) {
  // The closing tag has to pair with a division opened for the same "Capsule=" or "AjaxID="
  // option; a change to one condition needs the same change to the other.
  if (Fragment(c)) {
    if (Option(f, "Capsule=").find(':') != std::string::npos || SafeAjaxId(Option(f, "AjaxID=")))
      Write(c, "</div>");
  }
  bool given = false;
  const std::string threadmap = Option(f, "Threadmap=", &given);
  if (f.collection && given && !Same(threadmap.c_str(), "No"))
    WriteThreadMapOfEntries(c, f.item, f.thread_entries ? f.thread_entries(f.collection) : std::vector<thread_entry>{},
                            threadmap.c_str());
}

}  // namespace

// The text ends at the first zero byte, or at the capacity if there is none. A run without a
// buffer has length 0.
uint32_t RunTextLength(const render_info* c) {
  return c->MainBuffer ? static_cast<uint32_t>(strnlen(c->MainBuffer, c->BufferCapacity)) : 0;
}

// A value is read whole, however long: the texts written verbatim (a
// preface, a head, a postscript) may be longer than an ordinary value.
std::string RunOption(const char* options, const char* key, bool* given) {
  // A value cannot be longer than the text that contains it, so the options' own length is room
  // enough: 40 characters of options give room for 40 and a buffer of 41.
  const size_t length = options ? std::strlen(options) : 0;
  const uint16_t room = static_cast<uint16_t>(length < kLongestRunOption ? length : kLongestRunOption);
  std::string value(size_t(room) + 1, '\0');  // a key not found leaves it empty
  const int found = GetOptionValueN(options, key, value.data(), room);
  if (given) *given = found != 0;
  // Drops the unused zeros, so that size() is the length of the value and empty() works for
  // callers.
  value.resize(std::strlen(value.c_str()));
  return value;
}

// The session is set first because later steps free and allocate through it. A refused option
// returns before any output buffer is attached.
uint16_t BeginGenerationFrame(render_info* c, generation_frame& f) {
  c->Session = f.session;
  c->RenderedItem = f.item;
  c->RenderedChunk = f.chunk;
  SetEventSwitches(c, f);
  FillOptions(c, f);
  if (c->RefusedOptionStatus) return c->RefusedOptionStatus;
  c->MimeOutput = f.mime ? 1 : 0;
  c->CollectionBeingExported = f.collection;
  c->MimePartNumber = f.part_file_number;
  c->OutputFile = f.file;
  // A caller's buffer that cannot hold even the terminator takes no text:
  // refused as a buffer too small for the text is.
  if (f.buffer && f.buffer_size == 0) return kStatusOutOfMemory;
  if (const uint16_t status = AttachMainBuffer(c, f.buffer, f.buffer ? f.buffer_size : 0)) return status;
  // RunTextLength looks for the first zero byte, so old contents of the caller's buffer must not
  // be taken for text.
  if (f.buffer) std::memset(f.buffer, 0, f.buffer_size);
  if (!f.collection) WithoutCollection(c);
  SetExtension(c, f);
  return 0;
}

void ApplyStyleSheet(render_info* c, plat::NOTEHANDLE resource, const char* text, uint32_t size) {
  if (c->ExportStylesheet && *c->ExportStylesheet)
    (void)ExportFileDataToFile(resource, c->ExportStylesheet);  // the copy on disk is a convenience: the rendering uses the text read here
  (void)ParseStyleSheet(nullptr, &c->RestoredStyles, text, size);  // a sheet that cannot be read is left out like a missing one: the run goes on
}

// Graphics and wiki base are set even for plain output, which then stops after the preface. The
// preface goes first because an XML declaration has to stand at the very start of a document.
void WriteDocumentOpening(render_info* c, const generation_frame& f) {
  FillLinkGraphics(c, f);
  SetWikiBase(c, f);
  WritePreface(c, f);
  if (c->Flavour == FlavourPlain) return;
  WriteDoctype(c, f);
  WriteOpeningTag(c, f);
  WriteHead(c, f);
}

uint32_t WriteDocumentClosing(render_info* c, const generation_frame& f) {
  CatchUpMainCursor(c);
  if (c->Flavour != FlavourPlain) WriteAfterBody(c, f);
  bool given = false;
  const std::string postscript = Option(f, "Postscript=", &given);
  if (given) Write(c, postscript);
  // Measured after the postscript, so that it counts in the result and goes into the EPUB entry.
  const uint32_t length = RunTextLength(c);
  if (EPub(c))
    c->EPubZip->AddDataToZip(c->EPubEntryName, c->MainBuffer, length, c->EPubFirstBlock ? 1 : 0, 1, 0);
  // Undoes the format chosen for this run, using the value FillOptions saved; the frame must be
  // the one BeginGenerationFrame filled.
  c->OutputFormat = f.saved_format;
  return length;
}
