// Shared set-up of the tests of popups, image maps, layers and images: an
// item on a note, the requests the chunk methods send for them, builders
// called straight into a writer, and reading the records they leave.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "platform/formula.h"
#include "format/statuses.h"
#include "tests/richtext/construct/construct_test_util.h"
#include "tests/support/engine_fixture.h"
#include "richtext/model/action_context.h"

namespace elementtest {

using testsupport::Bytes;
using testsupport::CdStream;

using constructtest::Count;
using constructtest::Dword;
using constructtest::First;
using constructtest::Sig;
using constructtest::Signatures;
using constructtest::Signed;
using constructtest::Text;
using constructtest::Word;

// A BEGIN (221) or END (222) record naming `element`.
inline bool Names(const Bytes& r, uint16_t marker, uint16_t element) {
  return Sig(r) == marker && r.size() >= 6 && Word(r, 4) == element;
}

// A graphic group as stored: BEGIN 153, graphic, image header, END 153.
inline CdStream GraphicGroup() {
  return CdStream{testsupport::BeginRecord(153), testsupport::GraphicRecord(),
                  testsupport::ImageHeaderRecord(10, 10), testsupport::EndRecord(153)};
}

class ElementTest : public enginetest::EngineTest {
 protected:
  void SetUp() override { UseBody({"Body text"}); }
  ~ElementTest() override {
    session_.ReturnLength = 0;
    session_.Globals->HotspotCodeKind = 0;
  }

  // A body of paragraphs, then the given records.
  void UseBody(const std::vector<std::string>& paragraphs, const CdStream& more = {}) {
    CdStream body = CdStream::TextParagraphs(paragraphs);
    body.Add(more);
    own_records_ = body.RecordCount();
    UseRecords(body);
  }

  // A request as the chunk methods send it, on the chunk of the definition.
  uint16_t Send(const char* definition, uint16_t code, uint32_t n1, uint32_t n2, uint32_t n3, uint32_t n4,
                const char* text1, const char* text2) {
    KavelRTChunk* chunk = Chunk(definition);
    texts_[0] = text1 ? text1 : "";
    texts_[1] = text2 ? text2 : "";
    chunk->AlterRichText(code, n1, n2, n3, n4, text1 ? texts_[0].data() : nullptr,
                         text2 ? texts_[1].data() : nullptr, nullptr, nullptr);
    return chunk->Status;
  }

  // A builder called straight into a writer of its own, standing at the
  // loaded record `anchor` (1-based; 0: none). The records it wrote.
  template <typename Builder>
  std::vector<Bytes> Direct(Builder build, plat::STATUS* status, uint32_t anchor = 0) {
    KavelRTChunk* chunk = Chunk("Everything");
    EXPECT_EQ(ProcessRichTextAction(chunk, note_, name_.c_str(), kActionLocate, 0, 0, 0, 0, nullptr, nullptr,
                                    nullptr, nullptr, nullptr),
              0);
    rtaction_info context{};
    context.session = &session_;
    context.chunk = chunk;
    answer_ = ActionAnswer{};
    answer_.handed = handed_;
    context.answer = &answer_;
    context.paragraph_record[0] = 129;
    context.paragraph_record[1] = 2;
    EXPECT_EQ(InitRecordWriter(&context.writer, &session_, item_.get()), 0);
    cdrecord_info* node = item_->Backend->records ? item_->Backend->records->first_record : nullptr;
    for (uint32_t i = 1; node && i < anchor; ++i) node = node->next;
    context.node = anchor ? node : nullptr;
    *status = build(&context);
    std::vector<Bytes> written = enginetest::RecordBytes(item_->Backend->OutputRecords);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    return written;
  }

  // The records that the last edit added after the body's own.
  std::vector<Bytes> Added() {
    std::vector<Bytes> all = StoredRecords();
    return all.size() > own_records_ ? std::vector<Bytes>(all.begin() + long(own_records_), all.end())
                                     : std::vector<Bytes>{};
  }

  // A compiled formula handed to the builders Direct calls, as the chunk
  // methods hand it.
  void LendFormula(const char* formula) {
    plat::DHANDLE handle = 0;
    uint32_t length = 0;
    ASSERT_EQ(plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &handle, &length), 0);
    handed_.assign(static_cast<const char*>(plat::MemLock(handle)), length);
    plat::MemUnlock(handle);
    plat::MemFree(handle);
  }

  size_t own_records_ = 0;
  std::string texts_[2];
};

}  // namespace elementtest
