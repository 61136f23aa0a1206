// The MIME export of an item and the document that holds it: its frame
// from the arguments to the result. The steps are in the files beside it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "export/export.h"
#include "export/mail_names.h"
#include "export/mime_export.h"
#include "platform/charset.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "rtitem/rtitem.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint16_t kUtf8Charset = 171;

std::string Given(const char* text, uint16_t length) {
  if (!text) return {};
  return length ? std::string(text, strnlen(text, length)) : std::string(text);
}

// EvalHandle= names the document whose items feed the headers: only a note
// open in this process is taken, anything else is ignored.
plat::NOTEHANDLE DocumentNote(const mime_export& x) {
  const std::string value = MimeGenerationOption(x, "EvalHandle=");
  if (const plat::NOTEHANDLE note = EvalHandleNote(value)) return note;
  if (!value.empty()) plat::LogWrite(kStatusBadInput, "TARNO: EvalHandle= names no open note; ignored");
  return x.item->EvalNoteHandle ? x.item->EvalNoteHandle : x.item->Handle;
}

// The item holds its content as MIME parts rather than rich text: it is
// connected as a MIME item and its note holds part items of its name (an
// item converted into part items of another name keeps its rich text).
bool IsMimeItem(const mime_export& x) {
  return x.item->Backend && x.item->Backend->container_type == kContainerMime &&
         GetItemDataType(x.item->Handle, x.item->FieldName) == plat::TYPE_MIME_PART;
}

void ReadMailSwitches(mime_export& x) {
  x.no_mail_headers = !x.message;
  x.mail_fields = false;
  const std::string value = MimeOption(x, "UseMailFields=");
  if (CompareAsciiNoCase(value.c_str(), "Yes") == 0) {
    x.mail_fields = true;
    x.no_mail_headers = false;
  } else if (CompareAsciiNoCase(value.c_str(), "skip") == 0 && !IsMimeItem(x)) {
    x.no_mail_headers = true;
  }
}

// The item is stored as a plain value (text, a list, a number...): neither
// rich text nor MIME parts.
bool HoldsPlainValue(const mime_export& x) {
  const uint16_t type = GetItemDataType(x.item->Handle, x.item->FieldName);
  return type && type != plat::TYPE_COMPOSITE && type != plat::TYPE_MIME_PART;
}

// With the mail fields a plain value going to a file is sent as it stands:
// its text, list entries joined by ";", is the whole body of the message.
bool SendsItemTextAsBody(const mime_export& x) {
  return x.mail_fields && x.target == mime_target::file && x.file && HoldsPlainValue(x);
}

// The empty line ends the header lines; the text follows unchanged, whole:
// a list joined or a value written as text takes at most a few times its
// stored bytes.
void WriteItemTextBody(mime_export& x) {
  constexpr uint32_t kBytesPerStoredByte = 16;  // a number or a time as text is longer than stored
  constexpr uint32_t kItemTextSize = 65341 + 1;
  plat::ItemRef ref{};
  const uint32_t stored = plat::ItemFind(x.item->Handle, x.item->FieldName, ShortTextLength(x.item->FieldName), &ref) == 0
                              ? ref.length : 0;
  const uint32_t size = std::max(kItemTextSize, stored * kBytesPerStoredByte + 256);
  std::string text(size, '\0');
  text.resize(plat::ItemConvertToText(x.item->Handle, x.item->FieldName, text.data(), size, ";"));
  MimeWrite(x, kMimeEol);
  MimeWrite(x, text);
}

// The message is the whole item: a default chunk the host narrowed (to one
// paragraph, say) is made the whole item again before the rendering. False
// when it cannot be (memory ran out).
bool MakeDefaultChunkWhole(KavelRTItem* item) {
  if (!item->Everything) {
    item->Everything = item->DefineChunk("Everything");
    return true;  // an item that cannot have one renders nothing, as before
  }
  const char* definition = item->Everything->Definition;
  if (definition && CompareAsciiNoCase(definition, "Everything") == 0) return true;
  return item->Everything->DefineChunk(nullptr, "Everything") != nullptr;
}

void InstallHandler(mime_export& x) {
  if (!x.act_on_text) return;
  if (x.collection)
    x.collection->ActOnText = x.act_on_text;
  else if (x.item->Everything)
    x.item->Everything->SetActOnText(x.act_on_text);
}

// The item's bitmaps are converted before the rendering, with CVTB='s value
// as the conversion's properties (empty when absent). "No" converts nothing,
// unless the export was given no option string at all. A MIME item holds
// its pictures in its parts: it has no bitmap records, and a conversion
// would write rich text over the parts; a plain value has no bitmaps, and
// would be replaced by rich text too.
void ConvertBitmapsFirst(mime_export& x) {
  KavelRTItem* item = x.item;
  const std::string value = MimeGenerationOption(x, "CVTB=");
  const bool refused = !x.options_absent && CompareAsciiNoCase(value.c_str(), "No") == 0;
  if (refused || IsMimeItem(x) || HoldsPlainValue(x) || !item->IsConnected || !item->Everything) return;
  item->Everything->ConvertBitmaps(value.c_str());
  if (!item->Backend->records) (void)LoadExportRecords(item);  // a list that cannot come back fails the rendering
}

void ChooseTarget(mime_export& x) {
  if (!x.to_file && !x.given_file && x.part_number < 0) {
    x.target = mime_target::note;
  } else if (x.part_number < 0) {
    x.target = mime_target::file;
  } else {
    x.target = mime_target::caller;
    x.capacity = x.length ? *x.length : 0;
  }
}

// Closes the output; a file opened here is kept only when the export went
// through (`keep`) and every write reached it.
void CloseOutput(mime_export& x, bool keep) {
  FinishMailboxMessage(x);
  if (!x.file) return;
  std::fflush(x.file);
  if (x.own_file && !plat::ClosePartFile(x.file, x.part_file, x.path.c_str(), keep && !x.status) && keep &&
      !x.status) {
    x.status = plat::ERR_IO;
    x.item->Status = x.status;
    x.item->Error = kStatusDependencyFailed;
  }
  x.file = nullptr;
}

// Whether items of that name on that note are the item's own.
bool ReplacesItsOwnItem(const KavelRTItem* item, plat::NOTEHANDLE note, const char* name) {
  return item->FieldName && name && note == item->Handle && CompareAsciiNoCase(name, item->FieldName) == 0;
}

void Finish(mime_export& x) {
  KavelRTItem* item = x.item;
  FinishMailboxMessage(x);
  if (x.target == mime_target::note && !x.status) x.status = DeleteReplacedItems(x);
  if (x.status) {
    item->Status = x.status;
    item->Error = kStatusDependencyFailed;
    if (x.target == mime_target::note) RemoveAppendedParts(x);
  } else if (x.target == mime_target::note) {
    // Only a body converted into part items makes the document a MIME
    // document, and only the item whose own parts they are a MIME item: an
    // item that keeps its rich text beside the parts of another name stays
    // rich text (as MIME its records would be written back over it).
    if (item->Backend && !x.cache_journal_header && ReplacesItsOwnItem(item, item->Handle, x.path.c_str()))
      item->Backend->container_type = kContainerMime;
    ForgetRecordsReplacedBy(item, item->Handle, x.path.c_str());
    StoreMimeMarkers(x);
  }
  CloseOutput(x, true);
  MimeFlush(x);
  if (item->Backend) FreeFileImageList(item->Backend);
  if (x.length) *x.length = x.target == mime_target::caller ? x.fill : 0;
  if (x.count2) *x.count2 = 0;
}

void Run(mime_export& x) {
  KavelRTItem* item = x.item;
  x.document = DocumentNote(x);
  if (!ReadMimeLayout(x)) return;
  // The JSON form has a stream to go to, and no text for an envelope.
  x.json = MimeOptionYes(x, "JSON=") && !x.envelope && (x.to_file || x.given_file || x.part_number >= 0);
  MakeMimeBodyHeader(x);
  MakeMimeCalendarHeader(x);
  MakeMimeBoundaries(x);
  if (!LoadExportRecords(item)) {
    item->Status = kStatusOutOfMemory;
    item->Error = kStatusDependencyFailed;
    return;
  }
  if (plat::STATUS status = ListFileAttachments(x.session, item->Handle, kUtf8Charset, &item->Backend->FileImages, 0)) {
    item->Status = static_cast<uint16_t>(status);
    item->Error = kStatusDependencyFailed;
    return;
  }
  if (!MakeDefaultChunkWhole(item)) {
    FreeFileImageList(item->Backend);
    item->Status = kStatusOutOfMemory;
    item->Error = kStatusDependencyFailed;
    return;
  }
  InstallHandler(x);
  ConvertBitmapsFirst(x);
  ChooseTarget(x);
  if (x.target == mime_target::file && !OpenMimeOutput(x)) {
    FreeFileImageList(item->Backend);
    return;
  }
  FillMailDomain(x.session);
  if (x.json) {
    WriteMimeJsonOpener(x);
  } else if (x.target != mime_target::note) {
    ReadMailSwitches(x);
    WriteMimeHeaders(x);
    MimeFlush(x);
    if (SendsItemTextAsBody(x)) {
      WriteItemTextBody(x);
      Finish(x);
      return;
    }
  } else if (uint16_t status = PrepareMimeNoteTarget(x)) {
    if (status != kStatusItemExists) {
      item->Status = status;
      item->Error = kStatusDependencyFailed;
    }
    FreeFileImageList(item->Backend);
    return;
  }
  if (x.mail_fields && IsMimeItem(x) && x.part_number <= 0) {
    if (uint16_t status = WriteStoredMimeItems(x)) x.status = status;
    Finish(x);
    return;
  }
  // Without its stored parts a MIME item is rendered like rich text.
  MimeItemAsRichText rich_text;
  if (IsMimeItem(x)) {
    if (uint16_t status = rich_text.Convert(item)) {
      x.status = status;
      Finish(x);
      return;
    }
    x.body_item = rich_text.item();
  }
  if (!ReadMimeBodySources(x)) {
    if (x.target == mime_target::note) RemoveAppendedParts(x);
    CloseOutput(x, false);
    FreeFileImageList(item->Backend);
    return;
  }
  ScanMimeLevels(x);
  WriteMimeBody(x);
  Finish(x);
}

}  // namespace

bool LoadExportRecords(KavelRTItem* item) {
  if (!item->Backend) return false;
  if (item->Backend->records && item->CacheRecords) (void)item->Commit();  // its status stays in the item
  if (!item->Backend->records) item->Backend->records = LoadRichTextRecords(item, nullptr, 0, 0, nullptr);
  return item->Backend->records != nullptr;
}

void ForgetRecordsReplacedBy(KavelRTItem* item, plat::NOTEHANDLE note, const char* name) {
  if (!item->Backend || !item->Backend->records || !ReplacesItsOwnItem(item, note, name)) return;
  ReleaseRecordList(item->Session, item->Backend->records);
  item->Backend->records = nullptr;
  item->Modified = 0;
}

void KavelRTItem::SaveAsMimeInternal(const char* path, const char* body_header, const char* alternative_header,
                                     const char* markup, const char* options, uint16_t options_length,
                                     const char* generation_options, uint16_t generation_length, char* buffer,
                                     uint32_t* length, int convert_first, int to_file, KavelCollection* collection,
                                     void* act_on_text, void* query_link_data, plat::ORIGINATORID* originator,
                                     uint16_t render_index, uint16_t force_mixed, std::FILE* file,
                                     uint16_t* count1, uint16_t* count2) {
  Guarded(this, [&] {
    if (!Session) return;
    (void)GetDebugLevel(Session);  // a level, not a status: nothing here traces
    mime_export x;
    x.item = this;
    x.session = Session;
    x.path = path ? path : "";
    x.body_header = body_header ? body_header : "";
    x.alternative_header = alternative_header ? alternative_header : "";
    x.markup = markup;
    x.options = Given(options, options_length);
    x.options_absent = options == nullptr;
    x.generation_options = Given(generation_options, generation_length);
    x.given_generation_options = x.generation_options;
    x.buffer = buffer;
    x.length = length;
    x.convert_first = convert_first;
    x.to_file = to_file;
    x.collection = collection;
    x.act_on_text = reinterpret_cast<ActOnTextHandler>(act_on_text);
    x.query_link_data = reinterpret_cast<QueryLinkDataHandler>(query_link_data);
    x.originator = originator;
    x.render_index = render_index;
    x.force_mixed = force_mixed;
    x.given_file = file;
    x.count1 = count1;
    x.count2 = count2;
    Run(x);
  });
}

void KavelRTItem::SaveAsMimeInternal(const char* path, const char* body_header, const char* alternative_header,
                                     const char* markup, const char* options, uint16_t options_length,
                                     const char* generation_options, uint16_t generation_length, char* buffer,
                                     uint32_t* length, int convert_first, int to_file, KavelCollection* collection,
                                     void* act_on_text, void* query_link_data, plat::ORIGINATORID* originator,
                                     uint16_t render_index, uint16_t* count1, uint16_t* count2) {
  SaveAsMimeInternal(path, body_header, alternative_header, markup, options, options_length, generation_options,
                     generation_length, buffer, length, convert_first, to_file, collection, act_on_text,
                     query_link_data, originator, render_index, 0, nullptr, count1, count2);
}
