// Chunk tests that look at the requests a method sends: every request of
// every chunk is recorded with what the session lends at that moment, and
// the messages shown to the user are kept.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "platform/environment.h"
#include "richtext/construct/construct.h"
#include "rtchunk/chunk_requests.h"
#include "session/globals.h"
#include "tests/support/engine_fixture.h"

namespace chunktest {

// Records each chunk request together with a snapshot of the session state around it, so a test
// can run a method and afterwards check what it sent. RequestTest registers Watch with itself as
// context; Watch fills a SentRequest and appends it to sent_, which Of and One then search by
// action code. Strings are copied, because the session's buffers may change before the test looks,
// while other stays a borrowed pointer, useful for comparing identity. Messages take a separate
// path, through Capture into the list that Shown returns.
struct SentRequest {
  uint16_t action = 0;
  uint32_t n[4] = {};
  std::string text1, text2, sub;
  bool has_text1 = false, has_text2 = false;
  const KavelRTChunk* other = nullptr;
  uint32_t append_flag = 0;
  // What the session lends.
  std::string options;
  bool has_options = false;
  uint16_t hotspot_type = 0;
  uint32_t hotspot_flags = 0;
  std::string code;  // the return area's ReturnLength bytes
  uint16_t pab_id = 0;
  uint16_t table_width = 0;
  std::vector<uint16_t> widths, fixed;
  std::vector<std::string> column_texts;  // 20 slots, "" for none
  int32_t hide_switch = 0, view_switch = 0;
  std::vector<std::string> slots;  // the chunk's six EventRetString slots
  uint16_t link_kind = 0;
  plat::DBHANDLE source_db = 0;
  plat::NOTEHANDLE source_note = 0;
  std::string source_item;
  std::string scratch1, scratch3;
};

// Null and "" both come out empty; the has_ flags in SentRequest keep the two apart where that
// matters.
inline std::string Copy(const char* text) { return text ? std::string(text) : std::string(); }

class RequestTest : public enginetest::EngineTest {
 protected:
  RequestTest() {
    SetChunkRequestWatcher(&session_, &Watch, this);
    plat::SetHostMessageHandler(&Capture);
    Shown().clear();
  }
  // The watcher holds this fixture's address, so it is removed before the fixture goes away.
  ~RequestTest() override {
    SetChunkRequestWatcher(&session_, nullptr, nullptr);
    plat::SetHostMessageHandler(nullptr);
  }

  // The list is static because the message handler gets no context pointer. It therefore outlives
  // a test, and the constructor clears it.
  static std::vector<std::string>& Shown() {
    static std::vector<std::string> messages;
    return messages;
  }
  static bool WasShown(const std::string& text) {
    for (const std::string& m : Shown())
      if (m == text) return true;
    return false;
  }

  // The requests of one action code, in order.
  std::vector<SentRequest> Of(uint16_t action) const {
    std::vector<SentRequest> out;
    for (const SentRequest& r : sent_)
      if (r.action == action) out.push_back(r);
    return out;
  }
  // The one request of that code (fails the test when there is not exactly one).
  SentRequest One(uint16_t action) const {
    const std::vector<SentRequest> all = Of(action);
    EXPECT_EQ(all.size(), 1u) << "requests of action " << action;
    // EXPECT does not stop the test, so with no match the caller gets a blank request instead of
    // reading all[0] of an empty vector; with several, it gets the first.
    return all.empty() ? SentRequest{} : all[0];
  }

  std::vector<SentRequest> sent_;
  int columns_watched_ = 20;

 private:
  [[nodiscard]] static plat::STATUS Capture(const char* text, uint16_t) {
    Shown().emplace_back(text ? text : "");
    return 0;
  }
  static void Watch(KavelRTChunk* chunk, const ChunkRequest& request, void* context) {
    auto* self = static_cast<RequestTest*>(context);
    RAZAviZiredod* session = chunk->Session;
    const SessionGlobals* g = session->Globals;
    SentRequest r;
    r.action = request.action;
    // The size comes from the destination: four 32-bit numbers, 16 bytes.
    std::memcpy(r.n, request.numbers, sizeof r.n);
    r.has_text1 = request.text1 != nullptr;
    r.has_text2 = request.text2 != nullptr;
    r.text1 = Copy(request.text1);
    r.text2 = Copy(request.text2);
    r.sub = Copy(request.sub_definition);
    r.other = request.other;
    r.append_flag = chunk->AppendFlag;
    r.has_options = g->GlobalProperties != nullptr;
    r.options = Copy(g->GlobalProperties);
    r.hotspot_type = g->HotspotKind;
    r.hotspot_flags = g->HotspotCodeKind;
    // Taken by length, so zero bytes inside the code are kept and no terminator is needed.
    r.code.assign(session->ReturnArea, session->ReturnLength);
    r.pab_id = g->PABID;
    r.table_width = g->table_width;
    for (int i = 0; i < kTableLayoutColumns; ++i) {
      r.widths.push_back(TableColumnWidth(g, i));
      r.fixed.push_back(TableColumnFixed(g, i));
    }
    // An unset column still adds "", so index i in column_texts is always column i.
    for (int i = 0; i < 20; ++i) r.column_texts.push_back(Copy(g->CellTexts[i]));
    r.hide_switch = TableHideFormulaSwitch();
    r.view_switch = TableViewSwitch();
    for (const char* slot : chunk->EventRetString) r.slots.push_back(Copy(slot));
    r.link_kind = chunk->LinkKind;
    r.source_db = g->lookup_db;
    r.source_note = g->lookup_note;
    r.source_item = Copy(g->source_item_name);
    r.scratch1 = session->ScratchText1;
    r.scratch3 = session->ScratchText3;
    self->sent_.push_back(r);
  }
};

}  // namespace chunktest
