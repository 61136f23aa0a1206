// The EPUB 3 book of a collection: a ZIP written straight to its file, one
// XHTML page per document (rendered through its form, or from its own
// item), front and end pages, the pictures the pages use, then the package
// documents that list what was written.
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
#include "collection/export/epub_book.h"
#include "collection/export/export_text.h"
#include "export/export.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/charset.h"
#include "platform/compound_text.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr char kDefaultFile[] = "export.epub";  // in the temporary folder
constexpr char kWhite[] = "#ffffff";
constexpr uint32_t kBreakEvery = 100;
constexpr uint32_t kFreeEvery = 1000;
constexpr uint32_t kPoolCutoff = 4096;
constexpr size_t kImageNameMost = 131;
constexpr uint16_t kFormNameSize = 133;
constexpr size_t kMessageMost = 1024;

std::string UnidText(const plat::UNIVERSALNOTEID& unid) {
  char text[kUNIDTextSize] = {};
  return FormatUNID(&unid, text);
}

long Number(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }

// A character of Unicode in the platform's set ("" when it has none).
std::string CharacterOfCode(uint32_t code, plat::NlsInfo* unicode) {
  if (!unicode || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  std::string units;
  const auto unit = [&units](uint32_t u) { units += static_cast<char>(u & 0xFF), units += static_cast<char>(u >> 8); };
  if (code < 0x10000) {
    unit(code);
  } else {
    unit(0xD800 + ((code - 0x10000) >> 10));
    unit(0xDC00 + ((code - 0x10000) & 0x3FF));
  }
  char out[16] = {};
  uint32_t length = sizeof out;
  if (plat::NlsTranslate(units.data(), static_cast<uint32_t>(units.size()), out, &length,
                         plat::XLATE_TARGET_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE, unicode) != plat::NOERROR)
    return {};
  return std::string(out, length);
}

// The referenced character of "&#N;", "&#xH;" or a markup name at the text's
// start, in the platform's set, and the reference's length; 0 when none.
size_t ReferenceAt(std::string_view text, plat::NlsInfo* unicode, std::string* character) {
  static constexpr struct {
    const char* name;
    char character;
  } kNames[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& n : kNames)
    if (text.substr(0, std::strlen(n.name)) == n.name) {
      *character = std::string(1, n.character);
      return std::strlen(n.name);
    }
  if (text.size() < 4 || text[1] != '#') return 0;
  const bool hex = text[2] == 'x' || text[2] == 'X';
  const size_t end = text.find(';');
  if (end == std::string_view::npos || end > 12 || end <= (hex ? 3u : 2u)) return 0;
  uint32_t code = 0;
  for (size_t i = hex ? 3 : 2; i < end; ++i) {
    const char ch = text[i];
    const int digit = ch >= '0' && ch <= '9' ? ch - '0'
                      : hex && ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                      : hex && ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (digit < 0) return 0;
    code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
  }
  *character = CharacterOfCode(code, unicode);
  return character->empty() ? 0 : end + 1;
}

// The documents in collection order, with what the collection knows of them.
void GatherDocuments(epub_book& book) {
  KavelCollection* c = book.collection;
  for (kavel_collection* node = kavel_collection::GetNext(c->FirstNode, 1, 1); node;
       node = kavel_collection::GetNext(node, 0, 1)) {
    epub_document d;
    d.unid = node->key.note_unid;
    d.replica = node->key.replica_id;
    d.unid_text = UnidText(d.unid);
    d.level = node->response_level;
    if (collection_document* record = node->Document()) {
      d.title = BookTextOfCollection(book, record->title);
      d.linked = record->linked_from != nullptr;
      d.category = record->category;
    }
    book.documents.push_back(std::move(d));
  }
}

bool TitlesMissing(const KavelCollection* c) {
  auto untitled = [](const kavel_collection* node) {
    const collection_document* record = node ? node->Document() : nullptr;
    return !record || !record->title[0];
  };
  return untitled(c->FirstNode) && untitled(c->LastNode);
}

// IncludeTOC=, and whether the collection holds enough documents for it.
void ReadContentsOptions(epub_book& book) {
  bool present = false;
  const std::string include = book.Option("IncludeTOC=", &present);
  long threshold = 1;
  if (present) {
    if (CompareAsciiNoCase(include.c_str(), "No") == 0) threshold = 0;
    else if (CompareAsciiNoCase(include.c_str(), "Yes") == 0) threshold = 1;
    else if (Number(include) > 0) threshold = Number(include);
  }
  book.contents = threshold != 0 && book.collection->Count >= static_cast<unsigned long>(threshold);
  if (book.contents) {
    const long after = Number(book.Option("TOCPositionAfter="));
    book.contents_after = after > 0 ? static_cast<uint32_t>(after) : 0;
  }
  const long expand = Number(book.Option("Expand="));
  book.expand = expand > 0 ? static_cast<int>(expand) : 1;
  if (book.contents) {
    const std::string threadmap = book.Option("Threadmap=", &present);
    book.threadmap = present && CompareAsciiNoCase(threadmap.c_str(), "No") != 0;
  }
}

// The name of an image resource a record names; a formula is evaluated on
// the note. Empty for anything that gives no text.
std::string ResourceNameOf(const uint8_t* record, uint32_t length, RAZAviZiredod* session, plat::NOTEHANDLE note) {
  namespace rr = resource_ref;
  auto word = [&](uint32_t at) -> uint32_t { return at + 2 <= length ? uint32_t(record[at] | record[at + 1] << 8) : 0; };
  const uint32_t flags = word(rr::kFlags) | word(rr::kFlags + 2) << 16;
  const uint32_t start = rr::kTexts + rr::kReplicaIdSize + word(rr::kServerHintLength) + word(rr::kFileHintLength);
  const uint32_t n = word(rr::kNameLength);
  if (start >= length) return {};
  std::string text(reinterpret_cast<const char*>(record + start), std::min<uint32_t>(n, length - start));
  if (flags & rr::kNameIsFormula) {
    std::string result(65343, '\0');
    uint16_t type = 0;
    if (EvaluateFormulaToText(session, note, text.c_str(), uint16_t(text.size()), 0, &type, result.data(),
                              uint32_t(result.size()), 0, 0, 0) != 0)
      return {};
    text = result.c_str();
  }
  const size_t bar = text.find('|');
  return bar == std::string::npos ? text : text.substr(0, bar);
}

void AddResourceNode(epub_book& book, const std::string& name, uint16_t slot) {
  for (const epub_image& image : book.images)
    if (image.kind == 1 && image.slot == slot &&
        EqualsNoCase(image.name.c_str(), image.name.size(), name.c_str(), name.size()))
      return;
  book.images.push_back({1, name, slot, {}});
  // Written now: the page that names it renders next, and keeps only the
  // pictures its package holds.
  WriteEpubImageResource(book, book.images.back());
}

// The image resources the item's records name, each once per database.
void ScanItem(epub_book& book, KavelRTItem* item, uint16_t slot) {
  if (!item->Handle || !item->FieldName) return;
  const plat::NOTEHANDLE eval = item->EvalNoteHandle ? item->EvalNoteHandle : item->Handle;
  const uint16_t name_length = uint16_t(std::strlen(item->FieldName));
  plat::ItemRef ref{};
  for (plat::STATUS s = plat::ItemFind(item->Handle, item->FieldName, name_length, &ref); s == plat::NOERROR;
       s = plat::ItemFindNext(item->Handle, ref.item, item->FieldName, name_length, &ref)) {
    if (ref.type != plat::TYPE_COMPOSITE || ref.length < 2) continue;
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    if (value) ScanResourceRecords(book, value + 2, ref.length - 2, eval, slot);
    plat::UnlockBlock(ref.value);
  }
}

// The pictures of the page: one entry per JPEG, GIF or PNG graphic.
void AddPagePictures(epub_book& book, KavelRTItem* item, const std::string& unid, uint16_t slot) {
  AddEpubPagePictures(item, book.zip, "EPUB/images/", unid, kImageNameMost, [&](const std::string& name, bool written) {
    book.images.push_back({0, name, slot, {}});
    if (written) book.written.insert(name);
  });
}

// Loads the item's records, with its default chunk and its pictures made
// renderable; false when there is nothing to render.
bool PrepareItem(KavelRTItem* item) {
  item->SuppressMessages = 1;
  SetMessageSuppression(item->Session, 1);
  if (!item->Everything) item->Everything = item->DefineChunk("Everything");
  if (!item->Everything) return false;
  item->Everything->ConvertBitmaps("");
  return LoadExportRecords(item);
}

struct page_state {
  std::string options;       // the options the pages are rendered with
  std::string page_colour;   // " bgcolor='...'" of the last front or end page
};

std::string ColourOption(const char* colour) {
  if (std::strlen(colour) != 7 || CompareAsciiNoCase(colour, kWhite) == 0) return {};
  return std::string(" bgcolor='") + colour + "'";
}

// A front or end page.
void WriteOuterPage(epub_book& book, KavelRTItem* item, const char* entry, page_state& state,
                    QueryLinkDataHandler query_link_data, bool* scripted) {
  if (!item || !item->IsConnected || !PrepareItem(item)) return;
  ScanItem(book, item, book.collection->CurrentSlot);
  char unid[kUNIDTextSize] = {};
  AddPagePictures(book, item, FormatNoteUNID(item->Handle, unid), 0);
  char colour[8] = {};
  NotePageColourText(item->Handle, colour);
  state.page_colour = ColourOption(colour);
  const std::string options = book.options + state.page_colour;
  plat::ORIGINATORID oid{};
  (void)plat::NoteGetHeader(item->Handle, plat::NOTE_OID, &oid);  // a zero ID names no document
  (void)item->Everything->GenerateHTMLToEPub(book.zip, entry, options.c_str(), uint16_t(options.size()), nullptr, nullptr,  // always empty: a page's failure is its own, the book goes on
                                             book.collection, query_link_data, book.icons, &book.section_icons, nullptr, &oid, 0);
  *scripted = book.zip->IsScripted(entry);
  book.written.insert(entry);
}

// The platform's text of a status, or its number when it has none.
std::string TextOfStatus(plat::STATUS status) {
  char error[512] = {};
  (void)plat::StatusText(status, error, sizeof error);  // an unknown status leaves the text empty
  return error[0] ? std::string(error) : "status " + std::to_string(status);
}

// Shows the failure and answers why the document gets no page.
std::string ShowRenderFailure(const std::string& title, plat::STATUS status) {
  char error[512] = {};
  (void)plat::StatusText(status, error, sizeof error);  // an unknown status leaves the text empty
  std::string message = title.empty() ? "RenderWithForm: " : "RenderWithForm [" + title + "]: ";
  message += error;
  message.resize(std::min(message.size(), kMessageMost));
  ShowStatusMessage(message.c_str());
  return "its form could not render it: " + TextOfStatus(status);
}

struct form_state {
  bool on = true;
  std::string suffix = "-EPUB";
  std::string options;  // the options of the last form looked up
  plat::NOTEHANDLE form = 0;
};

// The document rendered through its form into a new note's "Body"; the new
// note, or 0 when the document gets no page (`failure` says why).
plat::NOTEHANDLE RenderThroughForm(epub_book& book, form_state& f, const page_state& pages, plat::NOTEHANDLE note,
                                   const std::string& title, std::string* failure) {
  KavelCollection* c = book.collection;
  plat::NOTEHANDLE rendered = 0;
  if (const plat::STATUS status = plat::NoteCreate(c->DatabaseHandles[0], &rendered)) {
    *failure = "no note to render it into could be made: " + TextOfStatus(status);
    return 0;
  }
  plat::HCOMPOUNDTEXT text = 0;
  if (const plat::STATUS status = plat::CompoundTextCreate(rendered, "Body", &text)) {
    *failure = ShowRenderFailure(title, status);
    (void)plat::NoteClose(rendered);  // read only: the failure is shown above
    return 0;
  }
  char form_name[kFormNameSize] = {};
  (void)plat::ItemGetText(note, "Form", form_name, sizeof form_name);  // none: the default form
  if (form_name[0] || (c->RenderWithFormPattern && c->RenderWithFormPattern[0])) {
    char colour[8] = {}, background[32] = {};
    f.form = c->RenderFormHandle(form_name, f.suffix.c_str(), colour, background);
    f.options = book.options + ColourOption(colour);
    if (background[0]) f.options += std::string(" BackgroundImgNoteID='") + background + "'";
  } else if (f.options.empty()) {
    f.options = book.options + pages.page_colour;
  }
  plat::STATUS status = plat::CompoundTextAddRenderedNote(text, note, f.form, 0);
  if (status) {
    *failure = ShowRenderFailure(title, status);
    (void)plat::CompoundTextDiscard(text);  // a release after the failure shown above
    (void)plat::NoteClose(rendered);  // read only: the failure is shown above
    return 0;
  }
  if (const plat::STATUS closed = plat::CompoundTextClose(text)) {
    *failure = "its rendering could not be closed: " + TextOfStatus(closed);
    (void)plat::CompoundTextDiscard(text);  // a release after a failed close
    (void)plat::NoteClose(rendered);  // read only
    return 0;
  }
  return rendered;
}

void ReportProgress(const epub_book& book, uint32_t count, uint32_t interval) {
  const uint32_t total = book.collection->Count;
  if (!interval || (count % interval != 0 && count != total)) return;
  char text[96];
  std::snprintf(text, sizeof text, "%ld of %ld rendered to EPUB", long(count), long(total));
  ShowStatusMessage(text);
  LogText(0, "%s", text);
}

bool BreakRequested() {
  const InterruptionHook hook = GetInterruptionHook();
  return hook && hook() != 0;
}

// One document's page; false when the loop is to end.
bool WriteDocument(epub_book& book, epub_document& d, form_state& f, const page_state& pages, uint32_t* count,
                   uint32_t interval, QueryLinkDataHandler query_link_data) {
  KavelCollection* c = book.collection;
  if (!c->GetAvailableDatabase(&d.replica, 1) || !c->DatabaseHandles[c->CurrentSlot]) {
    ReportNotExported(c, d.unid_text, "its database could not be opened");
    return true;
  }
  const uint16_t slot = c->CurrentSlot;
  const plat::DBHANDLE db = c->DatabaseHandles[slot];
  plat::NOTEHANDLE note = 0;
  if (const plat::STATUS status = plat::NoteOpenByUNID(db, &d.unid, 0, &note)) {
    ReportNotExported(c, d.unid_text, "it could not be opened: " + TextOfStatus(status));
    return true;
  }
  ++*count;
  ReportProgress(book, *count, interval);
  if (*count % kBreakEvery == 0 && BreakRequested()) {
    (void)plat::NoteClose(note);  // read only
    return false;
  }
  if (*count % kFreeEvery == 0) KavelFreeUpExcess(book.session, 0, kPoolCutoff);
  auto item = std::make_unique<KavelRTItem>(book.session);
  plat::NOTEHANDLE rendered = 0;
  std::string options = book.options + pages.page_colour;
  bool connected = false;
  std::string failure = "its rich text could not be read";
  if (f.on) {
    rendered = RenderThroughForm(book, f, pages, note, d.title, &failure);
    if (rendered && item->ConnectBackend(rendered, "Body", 0) == 0 && item->IsConnected) {
      item->EvalNoteHandle = note;
      options = f.options;
      connected = true;
    }
  } else if (!plat::ItemIsPresent(note, "BodyEpub", 8) && !plat::ItemIsPresent(note, "Body", 4)) {
    failure = "it has no Body item";
  } else {
    const char* name = plat::ItemIsPresent(note, "BodyEpub", 8) ? "BodyEpub" : "Body";
    connected = item->ConnectBackend(note, name, 0) == 0 && item->IsConnected;
  }
  if (!connected || !PrepareItem(item.get())) {
    ReportNotExported(c, d.unid_text, failure);
  } else {
    c->RaiseActOnResult(item.get());
    ScanItem(book, item.get(), slot);
    if (!book.icons[0] && !book.icons[1] && !book.icons[2] && !book.icons[3]) {
      if (KavelRTChunk* link = item->DefineChunk("Doclink 1"); link && link->Exists())
        book.icons[0] = book.icons[1] = book.icons[2] = book.icons[3] = 1;
    }
    AddPagePictures(book, item.get(), d.unid_text, slot);
    std::string manifest(kEpubManifestSize, '\0');
    book.session->Globals->epub_manifest = manifest.data();
    (void)item->Everything->AddAttachmentsToZip(book.zip, ("EPUB/xhtml/" + d.unid_text).c_str());  // not looked at: a document's attachments are its own, the book goes on
    book.session->Globals->epub_manifest = nullptr;
    book.attachments += manifest.c_str();
    plat::ORIGINATORID oid{};
    (void)plat::NoteGetHeader(note, plat::NOTE_OID, &oid);  // a zero ID names no document
    const std::string page = d.Page();
    (void)item->Everything->GenerateHTMLToEPub(book.zip, page.c_str(), options.c_str(), uint16_t(options.size()), nullptr,  // always empty: a page's failure is its own, the book goes on
                                               nullptr, c, query_link_data, book.icons, &book.section_icons, nullptr, &oid,
                                               uint16_t(slot + 1));
    d.scripted = book.zip->IsScripted(page.c_str());
    d.written = true;
    book.written.insert(page);
  }
  item.reset();
  if (rendered) (void)plat::NoteClose(rendered);  // read only
  (void)plat::NoteClose(note);  // read only
  return true;
}

bool AnyChapter(const epub_book& book) {
  return std::any_of(book.documents.begin(), book.documents.end(), [](const epub_document& d) { return d.written; });
}

}  // namespace

// Without Charset= the collection keeps its titles and categories escaped
// for HTML (references for the characters beyond ASCII and for markup): the
// book escapes its texts for XML itself, so the references are resolved
// first rather than escaped a second time. A text translated into the set
// Charset= names is taken as it is.
std::string BookTextOfCollection(const epub_book& book, const char* title) {
  const std::string charset = book.Option("Charset=");
  if (!charset.empty() && CompareAsciiNoCase(charset.c_str(), "XHTML") != 0) return plat::LmbcsToUtf8(title);
  plat::NlsInfo* unicode = nullptr;
  if (plat::NlsLoad(plat::CS_UNICODE, &unicode) != plat::NOERROR) unicode = nullptr;
  const std::string_view text(title);
  std::string lmbcs;
  for (size_t i = 0; i < text.size();) {
    std::string character;
    const size_t length = text[i] == '&' ? ReferenceAt(text.substr(i), unicode, &character) : 0;
    if (length) {
      lmbcs += character;
      i += length;
    } else {
      lmbcs += text[i++];
    }
  }
  if (unicode) plat::NlsUnload(unicode);
  return plat::LmbcsToUtf8(lmbcs);
}


void ScanResourceRecords(epub_book& book, const uint8_t* records, uint32_t size, plat::NOTEHANDLE note,
                         uint16_t slot) {
  for (uint32_t at = 0; at < size;) {
    uint32_t length = 0;
    uint16_t signature = 0;
    if (ReadRecordHeader(records + at, size - at, &length, &signature) != 0 || length == 0 || length > size - at)
      return;
    const uint8_t* record = records + at;
    const bool reference = signature == 0xFFF6 || signature == 0xFF71 || signature == 0xFF78 || signature == 0xFF5A;
    if (reference && length > resource_ref::kClass + 2 &&
        (record[resource_ref::kType] | record[resource_ref::kType + 1] << 8) == resource_ref::kTypeNamedElement &&
        (record[resource_ref::kClass] | record[resource_ref::kClass + 1] << 8) == resource_ref::kClassImage)
      AddResourceNode(book, ResourceNameOf(record, length, book.session, note), slot);
    at += length + (length & 1);
  }
}

void KavelCollection::SaveAsEPubInternal(const char* path, const char* /*markup*/, const char* properties,
                                         uint16_t properties_length, QueryLinkDataHandler query_link_data,
                                         KavelRTItem* front_pages, KavelRTItem* end_pages) {
  Guarded(this, [&] {
    // Each run answers for itself: a failure of an earlier run is not this one's.
    Status = 0;
    Error = 0;
    epub_book book;
    book.collection = this;
    book.session = Session;
    book.path = path && path[0] ? std::string(path) : plat::TempDirectory() + kDefaultFile;
    if (properties)
      book.options.assign(properties, properties_length ? strnlen(properties, properties_length) : std::strlen(properties));
    if (FirstNode && TitlesMissing(this)) (void)SortCollection(nullptr, nullptr, nullptr, book.options.c_str());  // an unsorted collection is written as it stands
    GatherDocuments(book);
    ReadContentsOptions(book);
    if (!FirstNode || !GetAvailableDatabase(&FirstNode->key.replica_id, 1) || !DatabaseHandles[CurrentSlot]) {
      Status = kStatusNotFound;
      Error = kStatusDependencyFailed;
      return;
    }
    const uint32_t interval = uint32_t(std::max(0L, Number(book.Option("ReportInterval="))));
    book.theme = book.Option("UseTheme=").substr(0, 63);
    if (!book.contents) book.theme.clear();
    form_state form;
    bool present = false;
    const std::string with_form = book.Option("RenderWithForm=", &present);
    if (present && CompareAsciiNoCase(with_form.c_str(), "No") == 0) form.on = false;
    else if (present && CompareAsciiNoCase(with_form.c_str(), "Exact") == 0) form.suffix.clear();
    else if (present && !with_form.empty() && CompareAsciiNoCase(with_form.c_str(), "Yes") != 0) {
      free(RenderWithFormPattern);
      RenderWithFormPattern = strdup(with_form.c_str());
    }
    // The book is written under a part name beside its path and takes the
    // path only once it is whole: a failed or interrupted run leaves no
    // partial book, and a book that stood there is kept.
    bool opened = true, no_chapter = false;
    const plat::STATUS status = plat::WriteThroughPartFile(book.path.c_str(), kStatusBadInput,
                                                           [&](const char* part) -> plat::STATUS {
      zipstorage zip(Session);
      book.zip = &zip;
      if (zip.OpenZipForWriting(0, part) != 0) {
        opened = false;
        return kStatusBadInput;
      }
      (void)zip.AddDataToZip("mimetype", "application/epub+zip", 20, 1, 1, 1);  // a failure shows in the close
      page_state pages;
      if (front_pages && front_pages->IsConnected) {
        book.front = true;
        WriteOuterPage(book, front_pages, "EPUB/xhtml/FrontPages.xhtml", pages, query_link_data, &book.front_scripted);
      }
      if (end_pages && end_pages->IsConnected) {
        book.end = true;
        WriteOuterPage(book, end_pages, "EPUB/xhtml/EndPages.xhtml", pages, query_link_data, &book.end_scripted);
      }
      book.front = book.written.count("EPUB/xhtml/FrontPages.xhtml") != 0;
      book.end = book.written.count("EPUB/xhtml/EndPages.xhtml") != 0;
      uint32_t count = 0;
      for (epub_document& d : book.documents)
        if (d.HasUnid() && !WriteDocument(book, d, form, pages, &count, interval, query_link_data)) break;
      if (!AnyChapter(book)) {
        // A book without a document's page is no book of the collection.
        no_chapter = true;
        (void)zip.CloseZipWriter();  // the part is removed
        book.zip = nullptr;
        return plat::STATUS(kStatusNotFound);
      }
      WriteEpubContainer(book);
      WriteEpubStyleSheet(book);
      WriteEpubCover(book);
      WriteEpubIcons(book);
      WriteEpubTitlePage(book);
      WriteEpubPackageDocument(book);
      WriteEpubContentsPages(book);
      WriteEpubNavigation(book);
      WriteEpubNcx(book);
      const int closed = zip.CloseZipWriter();
      const plat::STATUS written = zip.WriteZipBufferToFile(part);
      book.zip = nullptr;
      if (written) return written;
      return closed ? plat::STATUS(kStatusBadInput) : plat::STATUS(0);
    });
    CloseAllDatabases();
    if (opened) KavelFreeUpExcess(Session, 1, kPoolCutoff);
    if (no_chapter) {
      ShowStatusMessage("TARNO: The book was not written: none of the collection's documents got a page");
      Status = kStatusNotFound;
      Error = kStatusDocumentsNotExported;
    } else if (status) {
      // Nothing written when the book could not be opened: said, not taken for a book.
      Status = uint16_t(status);
      Error = kStatusDependencyFailed;
    }
  });
}
