// The table, graphic, attachment and field value actions on any stored body.
// The first byte picks the action, the second the chunk definition; the
// rest is the body's records, stored with a text item that fields can take
// their value from. A failing edit leaves the stored body as it was.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/engine/action_values.h"
#include "session/globals.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;

struct Action {
  uint16_t code;
  int32_t n1;
  int32_t n2;
  const char* t1;
  const char* t2;
};

constexpr Action kActions[] = {
    {kActionSortKeysByRow, 0, 1, nullptr, "TEXT"}, {kActionSortKeys, 0, 0, nullptr, "SECTION"},
    {kActionTableFitToWindowSet, 2347, 1, nullptr, nullptr}, {kActionRowLabel, 2608, 3, "abc", nullptr},
    {kActionCellColorRead, 0, 0, nullptr, nullptr}, {kActionMergeMargins, 1, 1, nullptr, nullptr},
    {kActionGraphicHeightRead, 0, 0, nullptr, nullptr}, {kActionGraphicWidthSet, 2346, 99, nullptr, nullptr},
    {kActionGraphicFormat, 0, 0, nullptr, nullptr}, {kActionGraphicOffset, 0, 0, nullptr, nullptr},
    {kActionGraphicContentId, 0, 0, nullptr, nullptr}, {kActionGraphicStorageSet, 2630, 7, "storage", nullptr},
    {kActionGraphicStorageSet, 2630, 6, "inline", nullptr}, {kActionGraphicMD5, 0, 0, nullptr, nullptr},
    {kActionGraphicRatio, 0, 0, nullptr, nullptr}, {kActionGraphicAltText, 0, 0, nullptr, nullptr},
    {kActionFileNames, 2621, 0, nullptr, nullptr}, {kActionFileCompression, 0, 0, nullptr, nullptr},
    {kActionAttachmentMD5, 0, 0, nullptr, nullptr}, {kActionRenderNote, 2829, 0, nullptr, nullptr},
    {kActionSwitchRTFieldsToHTMLEditor, 1, 0, nullptr, nullptr},
    {kActionSwitchRTFieldToNotSaveAsMIME, 5, 0, "Title", nullptr},
};

constexpr const char* kDefinitions[] = {"Everything", "Table 1", "Graphic 1", "Field 1", "Table *; Row *"};

Bytes StoredBody(plat::NOTEHANDLE note) { return testsupport::StoredRecords(note, "Body"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const Action& action = kActions[input.Byte() % std::size(kActions)];
  const char* definition = kDefinitions[input.Byte() % std::size(kDefinitions)];
  const Bytes records = input.Rest();
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db.handle(), &note)) std::abort();
  // fuzzed records may be refused as an item; the readers then see a note without them
  (void)plat::ItemAppend(note, 0, "Body", 4, plat::TYPE_COMPOSITE, records.data(), uint32_t(records.size()));
  if (plat::ItemSetText(note, "Title", "abc", 3)) std::abort();
  static RAZAviZiredod session;
  {
    KavelRTItem item(&session);
    if (!item.ConnectBackend(note, "Body", 0) && item.Backend) {
      session.Globals->lookup_note = note;
      const Bytes before = StoredBody(note);
      KavelRTChunk chunk(&session, &item);
      if (chunk.DefineChunk(nullptr, definition) == &chunk) {
        chunk.AlterRichText(action.code, uint32_t(action.n1), uint32_t(action.n2), 0, 0, const_cast<char*>(action.t1),
                            const_cast<char*>(action.t2), nullptr, nullptr);
        if (chunk.Status && StoredBody(note) != before) {
          std::fprintf(stderr, "values: action %d failed with %d and changed the body\n", action.code, chunk.Status);
          std::abort();
        }
      }
      session.Globals->lookup_note = 0;
    }
  }
  plat::NoteClose(note);
  return 0;
}
