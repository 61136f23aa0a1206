// The HTML export of an item: rendered through its default chunk into a
// file, through the caller's buffer to its text handler, or into an item
// of the document (a new rich text item holding the HTML as text, text
// items, or one composite item); a MIME item gives its stored HTML part.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/call_words.h"
#include "export/export.h"
#include "export/mime_export.h"
#include "format/record_signatures.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "richtext/records/records.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

constexpr char kDefaultFile[] = "export.htm";
constexpr char kStdoutPrefix[] = "<stdout>.";
constexpr uint32_t kBlockTextOffset = 16;
constexpr uint16_t kTextHeaderSize = 8;
constexpr uint16_t kPassthruRecordSize = 8;
constexpr uint16_t kPartFileTag = 2;

struct html_export {
  KavelRTItem* item = nullptr;
  std::string path;
  const char* markup = nullptr;
  std::string options;
  char* buffer = nullptr;
  bool to_file = false;
  std::FILE* given_file = nullptr;
  std::FILE* file = nullptr;
  bool own_file = false;
  std::string part_file;  // the part file `path` is written under ("" when in place)
  std::string block;  // the memory block of the note target
  char* area = nullptr;
  ActOnTextHandler act_on_text = nullptr;
  std::unique_ptr<KavelRTItem> new_item;
  // The note target's items as they were, put back when the export fails:
  // an item replaced with Overwrite=Yes goes only once its successor is whole.
  std::optional<KeptItems> kept;
};

std::string Option(const html_export& h, const char* key) {
  char value[kOptionValueMax + 1] = {};
  return GetOptionValueN(h.options.c_str(), key, value, kOptionValueMax) ? std::string(value) : std::string();
}

bool OptionIs(const html_export& h, const char* key, const char* word) {
  return CompareAsciiNoCase(Option(h, key).c_str(), word) == 0;
}

void Fail(KavelRTItem* item, uint16_t status) {
  item->Status = status;
  item->Error = kStatusDependencyFailed;
}

// EvalHandle= names the document note: only a note open in this process.
void ChooseDocument(const html_export& h) {
  KavelRTItem* item = h.item;
  if (const plat::NOTEHANDLE note = EvalHandleNote(Option(h, "EvalHandle="))) {
    item->EvalNoteHandle = note;
    return;
  }
  if (!item->EvalNoteHandle) item->EvalNoteHandle = item->Handle;
}

void Count(KavelRTItem* item, uint16_t* attachment_count, uint16_t* graphic_count) {
  if (!attachment_count || !graphic_count || !item->Backend || !item->Backend->records) return;
  for (const cdrecord_info* r = item->Backend->records->first_record; r; r = r->next) {
    if (r->record_type == kSigGraphic) ++*graphic_count;
    if (IsFileHotspot(r)) ++*attachment_count;
  }
}

// A MIME item is not rendered: its stored HTML part is written out. A
// failure of the writer is reported. Into a file, the memo frame is built
// first and the item's pictures are written beside BasePathname=, where
// the HTML names them (nothing without one: no folder is guessed).
void ExportMimeItem(html_export& h) {
  KavelRTItem* item = h.item;
  const char* name = item->FieldName ? item->FieldName : "";
  if (h.given_file) {
    const std::string base = Option(h, "BasePathname=");
    RAZAviZiredod* s = item->Session;
    if (!base.empty()) {
      (void)item->WrapMailFields(base.c_str(), s->ReturnArea, nullptr, 0);  // the wrapped text goes to the return area, cleared below
      int converted = 0;
      (void)item->ConvertCIDToDisk(base.c_str(), &converted);  // pictures that cannot be written keep their cid: names
    }
    s->ReturnArea[0] = '\0';
    s->ReturnLength = 0;
  }
  const uint16_t status = h.given_file ? WriteMIMEItemsToFile(item->Session, item->Handle, name, h.given_file, 1)
                                       : WriteMIMEItemsToCache(item->Session, item->Handle, name, 1);
  if (h.given_file) std::fflush(h.given_file);
  if (status) Fail(item, status);
}

bool OpenFile(html_export& h) {
  if (h.given_file) {
    h.file = h.given_file;
    return true;
  }
  if (CompareAsciiNoCaseUpTo(h.path.c_str(), kStdoutPrefix, sizeof kStdoutPrefix - 1) == 0) {
    h.file = stdout;
    return true;
  }
  h.file = plat::OpenPartFile(h.path.c_str(), "w", &h.part_file);
  if (!h.file) {
    char text[kOptionValueMax + 64];
    std::snprintf(text, sizeof text, "TARNO: Export to HTML filename '%.*s' invalid", kOptionValueMax,
                  h.path.c_str());
    ShowStatusMessage(text);
    h.item->Error = kStatusNotFound;
    return false;
  }
  h.own_file = true;
  return true;
}

// The note target: the item named by the path is replaced only with
// Overwrite=Yes; the HTML goes to text items, one composite item, or a new
// rich text item whose default chunk receives it as text.
bool PrepareNoteTarget(html_export& h) {
  KavelRTItem* item = h.item;
  RAZAviZiredod* s = item->Session;
  const plat::NOTEHANDLE note = item->EvalNoteHandle;
  const uint16_t length = static_cast<uint16_t>(h.path.size());
  if (plat::ItemIsPresent(note, h.path.c_str(), length) && !OptionIs(h, "Overwrite=", "Yes")) {
    Fail(item, kStatusItemExists);
    return false;
  }
  h.kept.emplace(note, h.path.c_str());
  if (plat::STATUS status = h.kept->status()) {
    h.kept.reset();
    Fail(item, static_cast<uint16_t>(status));
    return false;
  }
  if (plat::ItemIsPresent(note, h.path.c_str(), length)) {
    if (plat::STATUS status = plat::ItemDelete(note, h.path.c_str(), length)) {
      Fail(item, static_cast<uint16_t>(status));
      return false;
    }
  }
  if (s->Globals->text_field_name) {
    h.act_on_text = AppendTextCallback;
    return true;
  }
  if (item->Backend) item->Backend->container_type = kContainerRichText;
  h.act_on_text = nullptr;
  if (OptionIs(h, "CreateRTItem=", "No")) return true;
  h.new_item = std::make_unique<KavelRTItem>(s);
  if (uint16_t status = h.new_item->CreateBackend(note, h.path.c_str(), 1)) {
    Fail(item, status);
    return false;
  }
  KavelRTChunk* chunk = h.new_item->DefineChunk("Everything");
  if (!chunk) return false;
  s->Globals->output_chunk = chunk;
  h.new_item->CacheRecords = 1;
  h.act_on_text = AppendTextCallback;
  return true;
}

void PutWord(std::string& out, uint16_t word) {
  out.push_back(static_cast<char>(word & 0xFF));
  out.push_back(static_cast<char>(word >> 8));
}

// One composite item: the HTML as one text record, between pass-through
// records when PassthruHTML= asks for them.
void StoreComposite(html_export& h, const char* text, uint32_t length) {
  KavelRTItem* item = h.item;
  if (length > 0xFFFF - kTextHeaderSize) length = 0xFFFF - kTextHeaderSize;
  const std::string passthru = Option(h, "PassthruHTML=");
  const bool marked = !passthru.empty() && CompareAsciiNoCase(passthru.c_str(), "No") != 0;
  std::string value;
  if (marked) {
    PutWord(value, kSigPassthruBegin);
    PutWord(value, kPassthruRecordSize);
    value.append(4, '\0');
  }
  PutWord(value, kSigText);
  PutWord(value, static_cast<uint16_t>(length + kTextHeaderSize));
  value.push_back(static_cast<char>(item->DefaultFont[3]));
  value.push_back(static_cast<char>(item->DefaultFont[2]));
  value.push_back(static_cast<char>(item->DefaultFont[1]));
  value.push_back(static_cast<char>(item->DefaultFont[0]));
  value.append(text, length);
  if (length & 1) value.push_back('\0');
  if (marked) {
    PutWord(value, kSigPassthruEnd);
    PutWord(value, kPassthruRecordSize);
    value.append(4, '\0');
  }
  if (plat::STATUS status = plat::ItemAppend(item->EvalNoteHandle, 0, h.path.c_str(),
                                             static_cast<uint16_t>(h.path.size()), plat::TYPE_COMPOSITE,
                                             value.data(), static_cast<uint32_t>(value.size())))
    Fail(item, static_cast<uint16_t>(status));
}

void MarkPassthru(html_export& h) {
  const std::string value = Option(h, "PassthruHTML=");
  if (value.empty() || !h.new_item) return;
  if (CompareAsciiNoCase(value.c_str(), "ALL") == 0) {
    if (KavelRTChunk* chunk = h.new_item->Everything) (void)chunk->SetPropertyNumber("PassthruHTML", -1);  // a target that refuses keeps its text
  } else if (CompareAsciiNoCase(value.c_str(), "Text") == 0) {
    KavelRTChunk* text = h.new_item->DefineChunk("NonBlankText 1");
    if (!text) return;
    for (int more = text->Exists(); more; more = text->GetNextTarget())
      (void)text->SetPropertyNumber("PassthruHTML", -1);  // a target that refuses keeps its text
  }
}

// MarkDelimitedHTML=Yes: every "[<" and ">]" becomes a run of its own in
// the highlight font "Bold Black", where the renderer's pre-pass finds the
// delimiters of the HTML between them. The item's highlight font and merge
// switch are its own again afterwards.
void HighlightDelimiters(const html_export& h, KavelRTChunk* chunk) {
  char scratch[16];
  if (!chunk || !GetOptionYesNo(h.options.c_str(), "MarkDelimitedHTML=", scratch, 0)) return;
  KavelRTItem* item = h.item;
  char* const font = item->HighlightFont;
  const uint16_t merge = item->AutoMergeText;
  item->HighlightFont = const_cast<char*>("Bold Black");
  item->AutoMergeText = 0;
  for (const char* delimiter : {"[<", ">]"})
    (void)chunk->HighlightText(delimiter, 2);  // an item without the delimiter is left as it is
  item->HighlightFont = font;
  item->AutoMergeText = merge;
  (void)LoadExportRecords(item);  // the records as highlighted; none left renders nothing below
}

void Run(html_export& h, KavelCollection* collection, QueryLinkDataHandler query_link_data,
         plat::ORIGINATORID* originator, uint16_t render_index, uint16_t* attachment_count,
         uint16_t* graphic_count) {
  KavelRTItem* item = h.item;
  RAZAviZiredod* s = item->Session;
  if (h.path.empty()) h.path = h.to_file ? kDefaultFile : (item->FieldName ? item->FieldName : "");
  if (h.path.empty()) {
    Fail(item, kStatusNotFound);
    return;
  }
  ChooseDocument(h);
  if (!LoadExportRecords(item)) {
    Fail(item, kStatusOutOfMemory);
    return;
  }
  const bool mime = item->Backend->container_type == kContainerMime;
  const bool note_target = !h.to_file && !h.buffer;
  if (mime) {
    ExportMimeItem(h);
    return;
  }
  if (!item->Everything) item->Everything = item->DefineChunk("Everything");
  KavelRTChunk* chunk = item->Everything;
  if (chunk && item->IsConnected && chunk->Item == item) HighlightDelimiters(h, chunk);
  if (h.to_file && !OpenFile(h)) return;
  if (!h.to_file) h.file = h.given_file;
  if (note_target && !PrepareNoteTarget(h)) return;
  if (h.buffer) {
    h.area = h.to_file && h.file ? h.buffer : h.buffer + kHTMLBufferTextOffset;
  } else if (!(h.to_file && h.file)) {
    // Room for the whole capacity behind the offset and its closing zero.
    h.block.assign(kBlockTextOffset + kHTMLBufferCapacity + 1, '\0');
    h.area = h.block.data() + kBlockTextOffset;
  }
  if (h.area) h.area[0] = '\0';
  if (chunk && item->IsConnected && chunk->Item == item) {
    Count(item, attachment_count, graphic_count);
    uint32_t size = h.area ? kHTMLBufferCapacity : 0;
    // An HTML file is no MIME body: the MIME switch is off, and the tag
    // names the run's part files.
    chunk->GenerateHTMLToMime(0, 0, h.markup, h.options.c_str(), static_cast<uint16_t>(h.options.size()), h.area,
                              h.area ? &size : nullptr, kPartFileTag, nullptr, h.file, h.path.c_str(), collection,
                              h.act_on_text, query_link_data, nullptr, nullptr, nullptr, originator, render_index);
    if (chunk->Status) Fail(item, chunk->Status);
    // The text the rendering left in the block goes to the target as well.
    if (note_target && h.act_on_text && h.area && h.area[0]) {
      const size_t left = strnlen(h.area, kHTMLBufferCapacity);
      (void)h.act_on_text(chunk, h.area, static_cast<uint16_t>(left > 0xFFFF ? 0xFFFF : left));  // the host's handler answers nothing the export reads
    }
    if (note_target && !s->Globals->text_field_name && OptionIs(h, "CreateRTItem=", "No") && h.area &&
        !item->Status)
      StoreComposite(h, h.area, static_cast<uint32_t>(strnlen(h.area, kHTMLBufferCapacity)));
    MarkPassthru(h);
  }
  if (h.file) {
    std::fflush(h.file);
    // The caller's FILE and standard output stay open; a file of our own is
    // kept only whole.
    const bool keep = !item->Status && !item->Error;
    if (h.own_file && !plat::ClosePartFile(h.file, h.part_file, h.path.c_str(), keep) && keep)
      Fail(item, plat::ERR_IO);
    h.file = nullptr;
  }
  if (h.new_item) {
    if (uint16_t status = h.new_item->Commit(); status && !item->Status) Fail(item, status);
    h.new_item.reset();
    if (!item->Status) ForgetRecordsReplacedBy(item, item->EvalNoteHandle, h.path.c_str());
  }
  if (note_target) s->Globals->output_chunk = nullptr;
}

}  // namespace

void KavelRTItem::SaveAsHTMLInternal(const char* path, const char* markup, const char* options,
                                     uint16_t options_length, char* buffer, uint32_t* length, int to_file,
                                     KavelCollection* collection, void* act_on_text, void* query_link_data,
                                     plat::ORIGINATORID* originator, uint16_t render_index, std::FILE* file,
                                     uint16_t* attachment_count, uint16_t* graphic_count) {
  Guarded(this, [&] {
    if (attachment_count && graphic_count) *attachment_count = *graphic_count = 0;
    if (!Session || !Session->Globals) return;
    const call_words<KavelRTItem> words(this);
    html_export h;
    h.item = this;
    h.path = path ? path : "";
    h.markup = markup ? markup : "HTML";
    if (options) h.options = options_length ? std::string(options, strnlen(options, options_length)) : options;
    h.buffer = buffer;
    h.to_file = to_file != 0;
    h.given_file = file;
    h.act_on_text = reinterpret_cast<ActOnTextHandler>(act_on_text);
    Run(h, collection, reinterpret_cast<QueryLinkDataHandler>(query_link_data), originator, render_index,
        attachment_count, graphic_count);
    if (h.kept && Status) (void)h.kept->PutBack();  // a put-back that fails leaves the note as it was before it
    if (length) *length = 0;
  });
}
