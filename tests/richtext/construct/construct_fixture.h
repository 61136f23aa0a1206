// Shared set-up of the builder tests: an item on a note of a test database
// and the requests the chunk methods of fields, hotspots and links send,
// with the session, chunk and field blocks filled as those methods fill them.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "format/statuses.h"
#include "tests/richtext/construct/construct_test_util.h"
#include "tests/support/engine_fixture.h"
#include "richtext/model/action_context.h"

namespace constructtest {

class ConstructTest : public enginetest::EngineTest {
 protected:
  // A body of one paragraph of text, and the chunk "Everything" on it.
  void SetUp() override { UseBody({"Body text"}); }
  void UseBody(const std::vector<std::string>& paragraphs, std::vector<testsupport::ItemSpec> more = {}) {
    more.insert(more.begin(), testsupport::CompositeItem("Body", CdStream::TextParagraphs(paragraphs)));
    UseItems(more);
    chunk_ = Chunk("Everything");
  }

  // What AppendField does around its request: the five blocks, the
  // definition, the request with the name and font, the blocks freed.
  struct FieldResult {
    plat::STATUS build = 0;
    uint16_t status = 0;
    std::vector<Bytes> blocks;  // the records the blocks held (empty slots: empty)
  };
  FieldResult AppendField(FieldArguments field, const char* font = "", bool send = true) {
    if (!field.name) field.name = "Untitled";
    if (!field.type) field.type = "Text";
    if (!field.kind) field.kind = "Editable";
    if (!field.description) field.description = "";
    FieldResult result;
    EXPECT_EQ(AllocateFieldBlocks(chunk_), 0);
    result.build = BuildFieldDefinition(item_.get(), field, chunk_);
    for (int i = 0; i < 5; ++i) {
      const auto* block = reinterpret_cast<const uint8_t*>(chunk_->Context->FieldBuffers[i]);
      const uint16_t length = uint16_t(block[2] | block[3] << 8);
      result.blocks.emplace_back(block, block + (block[0] || block[1] ? length : 0));
    }
    if (result.build == 0 && send) {
      chunk_->Error = 0;
      chunk_->AlterRichText(kActionAppendField, 0, 0, 0, 0, const_cast<char*>(field.name),
                            const_cast<char*>(font), nullptr, nullptr);
      result.status = chunk_->Status;
    }
    FreeFieldBlocks(chunk_);
    return result;
  }

  // The chunk's event slots as SetEventRetString leaves them (the chunk's
  // own copies), with the count of event texts in LinkKind.
  void SetSlots(const std::vector<const char*>& texts, uint16_t count) {
    for (int i = 0; i < 6; ++i) {
      std::free(chunk_->EventRetString[i]);
      chunk_->EventRetString[i] = i < int(texts.size()) && texts[size_t(i)] ? strdup(texts[size_t(i)]) : nullptr;
    }
    chunk_->LinkKind = count;
  }

  // What AppendHotspot does: the kind and code kind in the state block, the
  // code in the return area, then request 2423.
  uint16_t AppendHotspot(uint16_t kind, uint32_t code_kind, const std::string& code, const char* properties,
                         const char* label) {
    SessionGlobals* g = session_.Globals;
    g->HotspotKind = kind;
    g->HotspotCodeKind = code_kind;
    std::memcpy(session_.ReturnArea, code.data(), code.size());
    session_.ReturnLength = uint16_t(code.size());
    chunk_->AlterRichText(kActionAppendHotspot, 0, 0, uint32_t(properties ? std::strlen(properties) : 0),
                          uint32_t(label ? std::strlen(label) : 0), const_cast<char*>(properties),
                          const_cast<char*>(label), nullptr, nullptr);
    return chunk_->Status;
  }

  // A builder called straight into a writer of its own (no walk, no
  // commit), handed `handed_`: the records it wrote and its status.
  template <typename Builder>
  std::vector<Bytes> Direct(Builder build, plat::STATUS* status) {
    rtaction_info context{};
    context.session = &session_;
    context.chunk = chunk_;
    answer_ = ActionAnswer{};
    answer_.handed = handed_;
    context.answer = &answer_;
    EXPECT_EQ(InitRecordWriter(&context.writer, &session_, item_.get()), 0);
    *status = build(&context);
    std::vector<Bytes> written = enginetest::RecordBytes(item_->Backend->OutputRecords);
    ReleaseRecordList(&session_, item_->Backend->OutputRecords);
    return written;
  }

  // What AppendLink does: the link kind from the text and target, the six
  // slots lent (and cleared afterwards, not freed), request 2353 with the
  // link text and the four lengths.
  [[nodiscard]] uint16_t AppendLink(const char* text, const std::vector<const char*>& slots, uint32_t comment_length = 0,
                      uint32_t hint_length = 0, uint32_t anchor_length = 0) {
    chunk_->LinkKind = text && *text ? 3 : 1;
    const char* target = slots.empty() ? nullptr : slots[0];
    if (!target || !*target) return kStatusBadArgument;
    if (std::strchr(target, ':')) chunk_->LinkKind = 4;
    for (int i = 0; i < 6; ++i)
      chunk_->EventRetString[i] = i < int(slots.size()) ? const_cast<char*>(slots[size_t(i)]) : nullptr;
    chunk_->AlterRichText(kActionAppendLink, uint32_t(text ? std::strlen(text) : 0), comment_length, hint_length,
                          anchor_length, const_cast<char*>(text), nullptr, nullptr, nullptr);
    for (char*& slot : chunk_->EventRetString) slot = nullptr;
    return chunk_->Status;
  }

  // The records that the last edit added after the body's own.
  std::vector<Bytes> Added() {
    std::vector<Bytes> all = StoredRecords();
    const size_t own = CdStream::TextParagraphs({"Body text"}).RecordCount();
    return all.size() > own ? std::vector<Bytes>(all.begin() + long(own), all.end()) : std::vector<Bytes>{};
  }

  KavelRTChunk* chunk_ = nullptr;
};

}  // namespace constructtest
