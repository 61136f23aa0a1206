// CD-record files copied into an item through the insert action: paragraph
// IDs shifted past the session's base, faces remapped, font tables merged
// and not written, unreadable files reported; and the record font IDs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>

#include "copy/copy.h"
#include "richtext/model/action_context.h"
#include "richtext/model/rtbackend.h"
#include "richtext/records/records.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;
using testsupport::FontId;
using testsupport::ParagraphDefinition;

class CompositeFileCopy : public enginetest::EngineTest {
 protected:
  std::string WriteFile(const CdStream& records) {
    const std::string path = data_dir().File("records.cd");
    std::ofstream out(path, std::ios::binary);
    const Bytes value = records.ItemValue();
    out.write(reinterpret_cast<const char*>(value.data()), std::streamsize(value.size()));
    return path;
  }
  // Appends the file at the end of the item; the action's status.
  [[nodiscard]] plat::STATUS Append(const std::string& path, uint16_t base) {
    KavelRTChunk* chunk = Chunk("Everything");
    session_.Globals->PABID = base;
    std::string text1 = path, text2;
    return Run(chunk, kActionAppendImportFile, 0, text1.data(), text2.data());
  }
  // The records of the stored item after the first `skip`.
  std::vector<Bytes> After(size_t skip) {
    std::vector<Bytes> records = StoredRecords();
    return std::vector<Bytes>(records.begin() + std::ptrdiff_t(std::min(skip, records.size())), records.end());
  }
};

uint16_t Sig(const Bytes& r) { return ReadWord(r.data()); }

TEST_F(CompositeFileCopy, ParagraphIdsFollowTheBase) {
  UseRecords(CdStream::TextParagraphs({"own"}));
  const size_t own = StoredRecords().size();
  ParagraphDefinition one, two;
  two.id = 2;
  const CdStream file{testsupport::PabDefinitionRecord(one), testsupport::PabDefinitionRecord(two),
                      testsupport::PabReferenceRecord(1), testsupport::TextRecord("a"),
                      testsupport::ParagraphRecord(), testsupport::PabReferenceRecord(2),
                      testsupport::TextRecord("b")};
  ASSERT_EQ(Append(WriteFile(file), 3), 0);
  std::vector<uint16_t> definitions, references;
  for (const Bytes& r : After(own)) {
    if (Sig(r) == kSigPabDefinition) definitions.push_back(ReadWord(r.data() + 4));
    if ((Sig(r) & 0xFF) == kSigPabReference) references.push_back(ReadWord(r.data() + 2));
  }
  EXPECT_EQ(definitions, (std::vector<uint16_t>{129, 130}));
  EXPECT_EQ(references, (std::vector<uint16_t>{129, 130}));
}

TEST_F(CompositeFileCopy, FacesRemappedAndFontTablesNotWritten) {
  struct Row {
    uint8_t face;
    uint8_t mapped_to;
    uint8_t expected;
  };
  const Row rows[] = {{3, 12, 3}, {9, 12, 12}, {9, 255, 9}};
  for (const Row& row : rows) {
    UseRecords(CdStream::TextParagraphs({"own"}));
    const size_t own = StoredRecords().size();
    FontId font;
    font.face = row.face;
    // The file's font table comes last: merging a table rebuilds the remap
    // from its faces, and this one (empty) would clear the remap set here.
    const CdStream file{testsupport::PabReferenceRecord(1), testsupport::TextRecord("x", font),
                        testsupport::PlainRecord(kSigFontTable, 6)};
    session_.Globals->font_remap_active = 1;
    session_.Globals->font_remap[0][0] = row.face;
    session_.Globals->font_remap[1][0] = row.mapped_to;
    ASSERT_EQ(Append(WriteFile(file), 0), 0);
    session_.Globals->font_remap_active = 0;
    int texts = 0;
    for (const Bytes& r : After(own)) {
      EXPECT_NE(Sig(r), kSigFontTable);
      if (Sig(r) != kSigText) continue;
      ++texts;
      EXPECT_EQ(r[4], row.expected) << int(row.face) << " to " << int(row.mapped_to);
    }
    EXPECT_EQ(texts, 1);
  }
}

TEST_F(CompositeFileCopy, UnreadableFilesAreReported) {
  UseRecords(CdStream::TextParagraphs({"own"}));
  const std::vector<Bytes> before = StoredRecords();
  EXPECT_NE(Append(data_dir().File("missing.cd"), 0), 0);
  EXPECT_EQ(chunks_.back()->Error, 20029);
  EXPECT_EQ(StoredRecords(), before);
  // Damaged files: never a crash, and the item stays loadable.
  std::mt19937 random(104);
  for (int round = 0; round < 40; ++round) {
    CdStream file{testsupport::PabReferenceRecord(1), testsupport::TextRecord("x")};
    Bytes value = file.ItemValue();
    for (int flips = 0; flips < 4; ++flips) value[2 + random() % (value.size() - 2)] = uint8_t(random());
    value.resize(2 + random() % (value.size() - 1));
    const std::string path = data_dir().File("bad.cd");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(value.data()),
                                                std::streamsize(value.size()));
    // A damaged file may be refused; the item must stay loadable either way.
    (void)Append(path, 0);
    EXPECT_FALSE(StoredRecords().empty());
  }
}

// The copy writes its fresh default paragraph into the action's default
// definition; the definition in force at the insertion point, which the
// action writes again after the copied records, stays as it was.
TEST_F(CompositeFileCopy, KeepsTheParagraphInForce) {
  UseRecords(CdStream::TextParagraphs({"own"}));
  StoredRecords();
  const CdStream file{testsupport::PabReferenceRecord(1), testsupport::TextRecord("x")};
  rtaction_info c{};
  c.session = &session_;
  c.chunk = Chunk("Everything");
  c.action_code = kActionAppendImportFile;
  ASSERT_EQ(InitRecordWriter(&c.writer, &session_, item_.get()), 0);
  ParagraphDefinition in_force;
  in_force.id = 7;
  in_force.left_margin = 2880;
  const Bytes in_force_record = testsupport::PabDefinitionRecord(in_force);
  std::memcpy(c.writer.current_pab, in_force_record.data(), std::min(in_force_record.size(), sizeof c.writer.current_pab));
  Bytes before(c.writer.current_pab, c.writer.current_pab + sizeof c.writer.current_pab);
  ASSERT_EQ(CopyCompositeBuffer(WriteFile(file).c_str(), &c), 0);
  EXPECT_EQ(Bytes(c.writer.current_pab, c.writer.current_pab + sizeof c.writer.current_pab), before);
  EXPECT_EQ(ReadWord(c.found_pab), kSigPabDefinition);
  EXPECT_EQ(ReadWord(c.found_pab + 4), 1);
  EXPECT_EQ(ReadWord(c.found_pab + kPabLeftMargin), 1440);
  EXPECT_EQ(ReadWord(c.found_pab + kPabFirstTab), 720);
  ReleaseRecordList(&session_, item_->Backend->OutputRecords);
}

TEST(RecordFontIds, ByTheSignaturesPlace) {
  Bytes text = testsupport::TextRecord("abc", FontId{9, 1, 2, 12});
  EXPECT_EQ(FindRecordFontID(kSigText, text.data()), ReadDword(text.data() + 4));
  EXPECT_EQ(FindRecordFontID(kSigParagraph, text.data()), 0u);
  struct Row {
    uint16_t signature;
    size_t offset;
  };
  const Row rows[] = {{kSigStyleName, 44}, {kSigTabs, 48}, {kSigCaption, 7}, {kSigField, 18},
                      {kSigFontHolderFF8E, 37}, {kSigEmbeddedElement, 8}, {kSigKeywordLayout, 14}};
  for (const Row& row : rows) {
    Bytes record(64, 0xEE);
    SetRecordFontID(row.signature, record.data(), 0x0A0B0C0D);
    Bytes expected(64, 0xEE);
    WriteDword(expected.data() + row.offset, 0x0A0B0C0D);
    EXPECT_EQ(record, expected) << row.signature;
    EXPECT_EQ(FindRecordFontID(row.signature, record.data()), 0x0A0B0C0Du);
  }
  Bytes untouched(64, 0xEE);
  SetRecordFontID(kSigParagraph, untouched.data(), 1);
  EXPECT_EQ(untouched, Bytes(64, 0xEE));
}

}  // namespace
