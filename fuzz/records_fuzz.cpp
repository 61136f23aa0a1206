// The record loader, the read-only walk, the text and file-resource
// extraction and the write-back on any stored value. The first byte picks
// the number of items the value is stored in (split at records, or
// anywhere) and a chunk definition to walk; the rest is the records. A
// value that loads whole is written back and loads again to the same
// records.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/edit_property.h"

namespace {

using testsupport::Bytes;

constexpr const char* kDefinitions[] = {
    "Everything", "Text 2", "Table 1; Row 2; Column 1", "Paragraph 2", "Section 1", "Graphic 1",
    "Inside Hotspot 1", "After Table 1", "Field 1", "Text starts 'a' 1", "Record 3", "Table *; Row *",
};

struct Record {
  uint16_t type;
  Bytes bytes;
  bool operator==(const Record&) const = default;
};

std::vector<Record> RecordsOf(const rtbody_info* list) {
  std::vector<Record> out;
  for (const cdrecord_info* n = list ? list->first_record : nullptr; n; n = n->next)
    out.push_back({n->record_type, Bytes(n->data, n->data + n->record_length)});
  return out;
}

// A body that is one record of no more than 2 bytes (a paragraph start,
// or any other bare header) is written back as no item at all.
bool StoresNoItem(const std::vector<Record>& records) {
  return records.size() == 1 && records[0].bytes.size() <= 2;
}

bool Whole(const rtbody_info* list) { return list && !list->load_status && RecordListIsComplete(list); }

std::vector<Bytes> Values(const Bytes& records, uint8_t choice) {
  const size_t count = 1 + choice % 3;
  if (choice & 4) return testsupport::SplitAtRecords(records, count);
  std::vector<Bytes> values;
  for (size_t part = 0; part < count; ++part)
    values.emplace_back(records.begin() + long(part * records.size() / count),
                        records.begin() + long((part + 1) * records.size() / count));
  return values;
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "records: %s\n", what);
  std::abort();
}

// Loads, walks read-only, and when the load is whole writes back and loads again.
void Exercise(plat::NOTEHANDLE note, const char* definition) {
  // One session for the process: making one clears several large blocks,
  // which would cost more than the input itself.
  static RAZAviZiredod session;
  KavelRTItem item(&session);
  if (item.ConnectBackend(note, "Body", 0) || !item.Backend) return;
  {
    KavelRTChunk chunk(&session, &item);
    if (chunk.DefineChunk(nullptr, definition) == &chunk) {
      chunk.Exists();
      chunk.GetCount("Text");
    }
  }
  // The plain text of the records, and the file-resource data they may hold.
  for (const uint16_t mode : {uint16_t(kExtractText), uint16_t(kExtractFileResource)}) {
    char* text = nullptr;
    uint32_t size = 0;
    (void)ExtractItemText(note, "Body", &text, &size, 1, mode, 1, 1);  // any status: the reading stays in bounds
    std::free(text);
  }
  rtbody_info* list = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
  if (!list) return;
  if (Whole(list)) {
    const std::vector<Record> loaded = RecordsOf(list);
    const plat::STATUS written = WriteRichTextRecords(list, &item);
    if (written && written != kStatusBadStructure) Fail("the write-back of a whole list failed");
    if (!written && StoresNoItem(loaded)) {
      if (plat::ItemIsPresent(note, "Body", 4)) Fail("a lone short record is stored");
    } else if (!written) {
      rtbody_info* again = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
      if (!Whole(again)) Fail("a written list does not load whole");
      if (RecordsOf(again) != loaded) Fail("a written list loads to other records");
      ReleaseRecordList(&session, again);
    }
  }
  ReleaseRecordList(&session, list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const Bytes records = input.Rest();
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db.handle(), &note)) Fail("no note");
  // a fuzzed value may be refused as an item; the readers then see the others
  for (const Bytes& value : Values(records, choice))
    (void)plat::ItemAppend(note, 0, "Body", 4, plat::TYPE_COMPOSITE, value.data(), uint32_t(value.size()));
  Exercise(note, kDefinitions[(choice >> 3) % std::size(kDefinitions)]);
  plat::NoteClose(note);
  return 0;
}
