// A stored paragraph definition shorter than its layout, then an appended
// paragraph or table: what is saved must split into whole records again.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::HeaderForm;

constexpr uint16_t kPab = 0xFF82;

// A paragraph definition of `length` bytes whose header says so: its id 1,
// the rest zero.
Bytes ShortDefinition(uint32_t length) {
  Bytes body(length - 4, 0);
  if (body.size() >= 2) body[0] = 1;
  return testsupport::Record(kPab, body, HeaderForm::Word);
}

CdStream BodyWithDefinition(uint32_t length) {
  CdStream body;
  body.Add(ShortDefinition(length)).Add(testsupport::PabReferenceRecord(1)).Add(testsupport::TextRecord("one"));
  return body;
}

// Whether every byte of the stream belongs to a record whose header says
// its length, and each definition's length field is the record's length.
void ExpectWholeRecords(const Bytes& records) {
  size_t covered = 0;
  for (const auto& [at, length] : testsupport::RecordSpans(records)) {
    EXPECT_EQ(at, covered) << "record at " << at;
    covered = at + length + (length & 1);
  }
  std::string dump;
  for (size_t i = covered; i < records.size() && i < covered + 16; ++i) dump += std::to_string(records[i]) + " ";
  EXPECT_EQ(covered, records.size()) << "bytes after the last whole record: " << dump;
}

class ShortStoredDefinition : public testsupport::DataDirTest {
 protected:
  ShortStoredDefinition() : db_("short.nsf") {}

  KavelRTItem* Connect(const CdStream& body) {
    note_id_ = db_.AddDocument({testsupport::CompositeItem("Body", body)});
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    return item_.get();
  }
  // The records the database holds for the note now.
  Bytes Stored() const {
    plat::NOTEHANDLE note = 0;
    EXPECT_EQ(plat::NoteOpen(db_.handle(), note_id_, 0, &note), 0);
    const Bytes records = testsupport::StoredRecords(note, "Body");
    plat::NoteClose(note);
    return records;
  }

  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<KavelRTItem> item_;
};

TEST_F(ShortStoredDefinition, AppendedParagraphOrTableSavesWholeRecords) {
  struct Edit {
    const char* name;
    std::function<bool(KavelRTChunk*)> run;  // true when the edit answered success
  } edits[] = {
      {"paragraph", [](KavelRTChunk* c) { return c->AppendParagraph(nullptr, nullptr, nullptr, 0) == 1; }},
      {"table", [](KavelRTChunk* c) { return c->AppendTable(1, 2) == 0; }},
  };
  for (const Edit& edit : edits) {
    for (uint32_t length : {4u, 6u, 20u, 64u, 69u}) {
      SCOPED_TRACE(std::string(edit.name) + " after a definition of " + std::to_string(length) + " bytes");
      KavelRTItem* item = Connect(BodyWithDefinition(length));
      const Bytes before = Stored();
      KavelRTChunk* chunk = item->DefineChunk("Everything");
      ASSERT_NE(chunk, nullptr);
      const bool done = edit.run(chunk);
      if (done) {
        ASSERT_EQ(item->Save(), 0);
      }
      const Bytes after = Stored();
      ExpectWholeRecords(after);
      // Done, the item grew; refused, it is as it was.
      if (done) {
        EXPECT_GT(after.size(), before.size());
      } else {
        EXPECT_EQ(after, before);
      }
    }
  }
}

}  // namespace
