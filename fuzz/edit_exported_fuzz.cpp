// A run of edits through the exported classes on any stored body. The first
// byte says how many items the body is stored in; then come four calls of
// three bytes each (the method, the chunk it acts on, an argument); the rest
// is the body's records. All calls go to one connected item, and the item is
// saved after each. Whenever a call or its save fails, the note's stored body
// is byte for byte what it was before the call.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/note.h"
#include "tests/support/edit_property.h"
#include "tests/support/test_database.h"

namespace {

constexpr size_t kCalls = 4;

const char* const kChunks[] = {
    "Everything",      "Text 1",         "Text 2",     "Paragraph 1", "Paragraph 2",
    "Table 1",         "Table 1; Row 1", "Table 1; Row 1; Column 1",    "Hotspot 1",
    "Graphic 1",       "Section 1",      "Text *",     "Row 2",       "Table 2",
    "Inside Table 1; Text 1",
};

const std::string kTexts[] = {"", "tarno", "a\tb", std::string("x\0y", 3), "<b>html</b>", "line one\nline two"};

const char* const kParagraphStyles[] = {"", "LeftMargin=2", "Justify=Right", "Tabs=\"L1;R2;D3\"",
                                        "LineSpacing=Double", "LeftMargin=x", "Bullet=Yes"};

const char* const kTableProperties[] = {nullptr, "", "BorderType=None", "Width=Fit",
                                        "RowDisplay=Tabs", "ColumnWidths=1,x"};

template <typename T, size_t N>
const T& Pick(const T (&values)[N], uint8_t byte) {
  return values[byte % N];
}

struct Call {
  uint8_t method;
  uint8_t chunk;
  uint8_t argument;
};

// Runs one call on a chunk of the item: its status, 0 on success.
uint16_t RunCall(KavelRTItem& item, const Call& call) {
  KavelRTChunk* chunk = item.DefineChunk(Pick(kChunks, call.chunk));
  if (!chunk) return item.Error ? item.Error : uint16_t(1);
  const std::string text = Pick(kTexts, call.argument);
  const auto length = uint16_t(text.size() + (call.argument & 0x80 ? 1 : 0));  // with the terminator at times
  const uint16_t rows = uint16_t(1 + call.argument % 3);
  const uint16_t columns = uint16_t(1 + (call.argument >> 2) % 4);
  switch (call.method % 16) {
    case 0: return chunk->AppendText(text.c_str(), length, nullptr);
    case 1: return chunk->InsertText(text.c_str(), length, call.argument & 0x40 ? "Bold 12" : nullptr);
    case 2: return chunk->AppendPassthruHTML(text.c_str(), length, nullptr);
    case 3:
    case 4: {
      const char* style = Pick(kParagraphStyles, call.argument);
      const char* formula = call.argument & 0x40 ? "@True" : nullptr;
      const auto formula_length = uint16_t(formula ? 5 : 0);
      const int done = call.method % 16 == 3 ? chunk->AppendParagraph(style, nullptr, formula, formula_length)
                                             : chunk->InsertParagraph(style, nullptr, formula, formula_length);
      return done ? 0 : (chunk->Status ? chunk->Status : uint16_t(1));
    }
    case 5: return chunk->AppendTable(rows, columns, Pick(kTableProperties, call.argument >> 4), "a", "b");
    case 6: return chunk->InsertTable(rows, columns, Pick(kTableProperties, call.argument >> 4));
    case 7: return chunk->AppendNewLines(uint16_t(call.argument % 4), call.argument & 0x40);
    case 8: return chunk->AppendTabs(uint16_t(call.argument % 4));
    case 9: return chunk->AppendPageBreak();
    case 10: return chunk->AppendAnchor(text.c_str(), uint16_t(text.size()));
    case 11: return chunk->Remove();
    case 12: return chunk->RemoveFields(text.c_str(), uint16_t(text.size()));
    case 13: return chunk->RemoveHotspots();
    case 14: return chunk->RemoveLinks(call.argument & 1);
    default: return chunk->RemoveSections();
  }
}

const char* MethodName(uint8_t method) {
  static const char* const kNames[] = {
      "AppendText",     "InsertText",   "AppendPassthruHTML", "AppendParagraph", "InsertParagraph",
      "AppendTable",    "InsertTable",  "AppendNewLines",     "AppendTabs",      "AppendPageBreak",
      "AppendAnchor",   "Remove",       "RemoveFields",       "RemoveHotspots",  "RemoveLinks",
      "RemoveSections",
  };
  return kNames[method % 16];
}

std::vector<testsupport::Bytes> StoredBody(testsupport::TestDatabase& db, plat::NOTEID id) {
  testsupport::OpenNote note(db.handle(), id);
  return testsupport::StoredValues(note.handle(), "Body");
}

void RunCalls(testsupport::TestDatabase& db, plat::NOTEID id, const std::array<Call, kCalls>& calls) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  if (item.Connect("", db.path().c_str(), id, "Body", 0, "")) return;
  for (const Call& call : calls) {
    const std::vector<testsupport::Bytes> before = StoredBody(db, id);
    const uint16_t status = RunCall(item, call);
    const uint16_t saved = item.Save();
    if ((status || saved) && StoredBody(db, id) != before) {
      std::fprintf(stderr, "%s on \"%s\" failed with status %u (save %u) but changed the stored body\n",
                   MethodName(call.method), Pick(kChunks, call.chunk), unsigned(status), unsigned(saved));
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const size_t items = 1 + input.Byte() % 3;
  std::array<Call, kCalls> calls{};
  for (Call& call : calls) call = {input.Byte(), input.Byte(), input.Byte()};
  const testsupport::Bytes records = input.Rest();

  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  std::vector<testsupport::ItemSpec> stored;
  for (const testsupport::Bytes& value : testsupport::SplitAtRecords(records, items))
    stored.push_back({"Body", plat::TYPE_COMPOSITE, 0, value});
  const plat::NOTEID id = db.AddDocument(stored);
  RunCalls(db, id, calls);
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only; a leftover note does not affect the next input
  return 0;
}
