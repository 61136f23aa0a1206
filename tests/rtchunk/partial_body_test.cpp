// A stored body that does not load whole: every modifying action refuses it
// with 1027 and leaves the note's stored value byte for byte as it was, also
// after Save; read-only actions read the records that did load.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "tests/support/cd_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::HeaderForm;

// Builds stored bodies that each start with one good text record followed by damaged bytes, then
// runs chunk actions against them through a real note. Every case goes through Connect, which
// writes a fresh document and opens its Body item, so no case sees what an earlier one did. The
// edit test compares the stored values before and after edit and Save; the read test checks which
// text records a chunk can find.
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Abc() { return testsupport::TextRecord("abc"); }  // 11 bytes: a pad byte follows

struct PartialBody {
  const char* name;
  Bytes records;  // the stored value after its type word
};

// The zero after Abc() makes its 11 bytes 12, so the damage starts on an even offset, where the
// next record is expected. In the cut word header, 0x85 0xFF 20 gives the signature and the low
// length byte, but the high byte is absent. In the cut long header only two of the four length
// bytes are there.
std::vector<PartialBody> PartialBodies() {
  const Bytes abc_padded = Join({Abc(), {0}});
  return {
      {"a header of length 0 after the text", Join({abc_padded, {0, 0}})},
      {"a last record cut short", Join({abc_padded, testsupport::RecordWithLength(0xFF85, HeaderForm::Word, 40, {1, 0, 0, 10, 'x'})})},
      {"a word header cut off", Join({abc_padded, {0x85, 0xFF, 20}})},
      {"a long header cut off", Join({abc_padded, {0xA3, 0x00, 20, 0}})},
      {"a record longer than the value", Join({abc_padded, {0x81, 0x30}})},
      {"a zero signature", Join({abc_padded, {0x00, 0x02, 0, 0}})},
  };
}

struct Edit {
  const char* name;
  const char* definition;
  std::function<uint16_t(KavelRTChunk*)> run;  // 0 on success, else the status
};

// AppendParagraph reports success as nonzero, the reverse of the text calls, so its lambda turns
// success into 0 and failure into the chunk's Status.
std::vector<Edit> Edits() {
  return {
      {"AppendText on Everything", "Everything", [](KavelRTChunk* c) { return c->AppendText("new", 3, nullptr); }},
      {"AppendText on Text 1", "Text 1", [](KavelRTChunk* c) { return c->AppendText("new", 3, nullptr); }},
      {"InsertText on Everything", "Everything", [](KavelRTChunk* c) { return c->InsertText("new", 3, nullptr); }},
      {"AppendParagraph", "Everything",
       [](KavelRTChunk* c) { return uint16_t(c->AppendParagraph("", nullptr, nullptr, 0) ? 0 : c->Status); }},
  };
}

class PartialBodyTest : public testsupport::DataDirTest {
 protected:
  PartialBodyTest() : db_("partial.nsf") {}

  void Connect(const Bytes& records) {
    // The item was built on the raw session pointer, so it must go before the session is replaced.
    // The member order gives the same sequence at destruction.
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    note_id_ = db_.AddDocument({{"Body", plat::TYPE_COMPOSITE, 0, records}});
    item_ = std::make_unique<KavelRTItem>(session_.get());
    // A failed ASSERT leaves only Connect; the calling test carries on.
    ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
  }
  // The stored values of "Body" as a fresh open of the note finds them.
  std::vector<Bytes> Stored() const {
    testsupport::OpenNote note(db_.handle(), note_id_);
    return testsupport::StoredValues(note.handle(), "Body");
  }

  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<KavelRTItem> item_;
};

TEST_F(PartialBodyTest, AnEditIsRefusedAndTheStoredBodyKeptByteForByte) {
  for (const PartialBody& body : PartialBodies()) {
    for (const Edit& edit : Edits()) {
      SCOPED_TRACE(std::string(body.name) + " / " + edit.name);
      Connect(body.records);
      const std::vector<Bytes> before = Stored();
      KavelRTChunk* chunk = item_->DefineChunk(edit.definition);
      ASSERT_NE(chunk, nullptr);
      EXPECT_EQ(edit.run(chunk), kStatusBadStructure);
      // Save must succeed even though the edit was refused.
      EXPECT_EQ(item_->Save(), 0);
      EXPECT_EQ(Stored(), before);
    }
  }
}

TEST_F(PartialBodyTest, AReadOnlyActionReadsWhatLoaded) {
  for (const PartialBody& body : PartialBodies()) {
    SCOPED_TRACE(body.name);
    Connect(body.records);
    KavelRTChunk* first = item_->DefineChunk("Text 1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Exists(), 1);
    KavelRTChunk* second = item_->DefineChunk("Text 2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Exists(), 0) << "only the text record loaded";
  }
}

}  // namespace
