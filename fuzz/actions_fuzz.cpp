// Every action of the engine's table on any stored body, through the chunk's
// gateway. The first two bytes are the action code: every code the gateway
// accepts but those whose texts a host never gives as texts (packages, files
// read from a path, pages fetched or imported through the item); another
// word picks one of those codes in turn. The next six bytes give numbers 1
// to 4, the next the chunk definition and whether the action gets another
// chunk (the same records in a second note); the first line is text 1, the
// second text 2, the third the sub-definition (none when empty); the rest is
// the body's records. An action whose first text names a file it writes gets
// a file of the fuzz program's own folder. Whatever the status, a failed
// action leaves the stored body as it was.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/model/action_table.h"
#include "session/globals.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;

// Codes whose texts are not texts (a package's address), files read from a
// path or fetched, or state the item sets up before it calls the gateway;
// the exported methods that send them are reached by other entry points.
constexpr uint16_t kLeftOut[] = {
    kActionAddImageToZip,     kActionAddAttachmentsToZip, kActionAppendImportFile, kActionInsertImportFile,
    kActionAppendGraphic,     kActionInsertGraphic,       kActionAppendHTML,       kActionInsertHTML,
    kActionAppendFileAttachment, kActionInsertFileAttachment, kActionJSONScript,
};

// Codes whose first text is the path of a file the action writes.
constexpr uint16_t kWritesToPath[] = {kActionExportGraphic, kActionExtractOLEFile};

bool In(uint16_t code, const auto& codes) {
  for (uint16_t c : codes)
    if (c == code) return true;
  return false;
}

const std::vector<uint16_t>& Codes() {
  static const std::vector<uint16_t> codes = [] {
    std::vector<uint16_t> all;
    for (const ActionRange& range : ActionRanges())
      for (uint32_t code = range.first; code <= range.last; ++code)
        if (!In(uint16_t(code), kLeftOut)) all.push_back(uint16_t(code));
    return all;
  }();
  return codes;
}

// The chunk definitions: each element type, first or every one, and a few
// that narrow into tables.
std::string Definition(uint8_t byte) {
  static const char* const kNested[] = {"Table 1; Row 1", "Table 1; Row 1; Column 1", "Table *; Row *",
                                        "Inside Table 1; Text 1", "Section 1; Text 1", "Text 'a' 1"};
  const int choice = byte % (CHUNK_TYPE_COUNT + int(std::size(kNested)));
  if (choice >= CHUNK_TYPE_COUNT) return kNested[choice - CHUNK_TYPE_COUNT];
  return std::string(ChunkTypeName(choice, "Everything")) + (byte & 0x80 ? " *" : " 1");
}

Bytes StoredBody(plat::NOTEHANDLE note) { return testsupport::StoredRecords(note, "Body"); }

plat::NOTEHANDLE NoteWith(const Bytes& records) {
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(fuzzsupport::FuzzDatabase().handle(), &note)) std::abort();
  // Fuzzed records may be refused as an item; the action then finds a note without them.
  (void)plat::ItemAppend(note, 0, "Body", 4, plat::TYPE_COMPOSITE, records.data(), uint32_t(records.size()));
  if (plat::ItemSetText(note, "Title", "abc", 3)) std::abort();
  return note;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzsupport::OutputFolder output("actions");
  fuzzsupport::InputReader input(data, size);
  const uint16_t pick = uint16_t(input.Byte() | input.Byte() << 8);
  const uint16_t code = IsKnownActionCode(pick) && !In(pick, kLeftOut) ? pick : Codes()[pick % Codes().size()];
  uint32_t numbers[4] = {};
  numbers[0] = uint32_t(input.Byte() | input.Byte() << 8);
  numbers[1] = uint32_t(input.Byte() | input.Byte() << 8);
  numbers[2] = input.Byte();
  numbers[3] = input.Byte();
  const uint8_t definition_byte = input.Byte();
  const bool with_other = definition_byte & 0x40;
  const std::string definition = Definition(definition_byte);
  std::string text1 = input.Line();
  const std::string text2 = input.Line();
  const std::string sub_definition = input.Line();
  const Bytes records = input.Rest();
  if (In(code, kWritesToPath)) text1 = output.File(text1);
  const fuzzsupport::ExactText t1(text1), t2(text2), sub(sub_definition);

  static RAZAviZiredod session;
  plat::NOTEHANDLE note = NoteWith(records);
  plat::NOTEHANDLE other_note = with_other ? NoteWith(records) : 0;
  {
    KavelRTItem item(&session), other_item(&session);
    KavelRTChunk chunk(&session, &item), other(&session, &other_item);
    if (!item.ConnectBackend(note, "Body", 0) && item.Backend && chunk.DefineChunk(nullptr, definition.c_str()) == &chunk) {
      const bool other_ready = other_note && !other_item.ConnectBackend(other_note, "Body", 0) &&
                               other_item.Backend && other.DefineChunk(nullptr, "Everything") == &other;
      session.Globals->lookup_note = note;
      const Bytes before = StoredBody(note);
      chunk.AlterRichText(code, numbers[0], numbers[1], numbers[2], numbers[3], t1.get(), t2.get(),
                          sub_definition.empty() ? nullptr : sub.get(), other_ready ? &other : nullptr);
      if (chunk.Status && StoredBody(note) != before) {
        std::fprintf(stderr, "actions: action %u failed with %u and changed the body\n", unsigned(code),
                     unsigned(chunk.Status));
        std::abort();
      }
      session.Globals->lookup_note = 0;
    }
  }
  if (other_note) plat::NoteClose(other_note);
  plat::NoteClose(note);
  return 0;
}
