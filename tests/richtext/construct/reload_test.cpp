// What the field, hotspot and link actions write is stored, loads again from
// the database and is found by the chunk definitions of its element types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/note.h"
#include "tests/richtext/construct/construct_fixture.h"

namespace constructtest {
namespace {

class Reload : public ConstructTest {
 protected:
  // Stores the note, reopens it from the database and connects a new item.
  void StoreAndReopen() {
    ASSERT_EQ(plat::NoteUpdate(note_, 0), 0);
    ReleaseChunks();
    item_.reset();
    plat::NoteClose(note_);
    note_ = 0;
    ASSERT_EQ(plat::NoteOpen(db_.handle(), note_id_, 0, &note_), 0);
    item_ = std::make_unique<KavelRTItem>(&session_);
    ASSERT_EQ(item_->ConnectBackend(note_, "Body", 0), 0);
  }
  // The first record of the element a definition names, past the BEGIN
  // of its group.
  Bytes FirstOf(const char* definition) {
    const enginetest::Located found = Locate(definition);
    EXPECT_EQ(found.status, 0) << definition;
    const std::vector<Bytes> records = LoadedRecords();
    if (found.first == 0 || found.first > records.size()) return {};
    size_t at = found.first - 1;
    if (Sig(records[at]) == 221 && at + 1 < records.size()) ++at;
    return records[at];
  }
};

TEST_F(Reload, BuiltElementsAreFoundByTheirTypes) {
  FieldArguments field{};
  field.name = "Amount";
  field.type = "Number";
  ASSERT_EQ(AppendField(field).status, 0);
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  ASSERT_EQ(plat::FormulaCompile("@Command([FileSave])", 20, &compiled, &compiled_length), 0);
  const std::string code(static_cast<const char*>(plat::MemLock(compiled)), compiled_length);
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  ASSERT_EQ(AppendHotspot(3, 0x10, code, "", "Save"), 0);
  ASSERT_EQ(AppendHotspot(2, 0x10, code, "", "Act"), 0);
  ASSERT_EQ(AppendHotspot(1, 0, std::string("Tip\0", 4), "", "Hover"), 0);
  ASSERT_EQ(AppendLink("Doc", {"0123456789ABCDEF", "00000001000000020000000300000004",
                               "A0000001B0000002C0000003D0000004"}),
            0);
  ASSERT_EQ(AppendLink("Web", {"http://example.com/"}), 0);
  ASSERT_EQ(AppendLink(nullptr, {"FEDCBA9876543210"}), 0);
  StoreAndReopen();

  const struct {
    const char* definition;
    uint16_t signature;
    uint16_t type;  // hotspot type at 4, 0 when not a hotspot
  } cases[] = {
      {"Field 1", 0xFFFE, 0},          {"Button 1", 0xFFA9, 3},    {"ActionHotspot 1", 0xFFAD, 2},
      {"Popup 1", 0xFFA9, 1},          {"Hyperlink 1", 0xFF7E, 32}, {"URLLink 1", 0xFF7E, 32},
      {"Doclink 1", 0xFF92, 0},        {"Doclink 2", 0xFF92, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.definition);
    const Bytes first = FirstOf(c.definition);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(Sig(first), c.signature);
    if (c.type) {
      EXPECT_EQ(Word(first, 4), c.type);
    }
  }
  EXPECT_EQ(Locate("Field 2").first, 0u);
  EXPECT_EQ(Locate("Hyperlink 2").status, 0);
  const Bytes url = FirstOf("URLLink 1");
  ASSERT_FALSE(url.empty());
}

}  // namespace
}  // namespace constructtest
