// The element scan of the iteration export: which elements each code text
// finds over the stored segments of an item, and its fuzz entry in the
// normal test run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/export/iter_run.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/item.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "fuzz/support/fuzz_store.h"
#include "tests/support/fuzz_loops.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

// Renames the entry point of the included fuzz source to ElementScanFuzzOne, so that the last test
// can pass it to the seeded loop as an ordinary function. The macro is undefined straight after
// the include.
#define LLVMFuzzerTestOneInput ElementScanFuzzOne
#include "fuzz/element_scan_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using namespace std::string_literals;

class ElementScan : public testsupport::DataDirTest {
 protected:
  // The scan of a document's "Body" items: the answer and the name found.
  // With `text_after`, a text item of the name follows the stored segments.
  std::pair<uint16_t, std::string> Scan(const std::vector<testsupport::ItemSpec>& items, const char* code,
                                        bool text_after = false) {
    // Created on the first scan and kept for the rest of the test. Each scan adds a document of
    // its own, so the items of earlier scans do not mix with it.
    if (!db_) db_ = std::make_unique<testsupport::TestDatabase>("scan.nsf");
    // Declared before the session and the item, so the note is destroyed last and its handle
    // outlasts both.
    testsupport::OpenNote note(db_->handle(), db_->AddDocument(items));
    RAZAviZiredod session;
    KavelRTItem item(&session);
    (void)item.ConnectBackend(note.handle(), "Body", 0);
    // Clears whatever the connect left, so the error word read after the scan is the scan's own.
    // The connect's result is ignored because one case scans a document without a "Body" item.
    item.Error = 0;
    if (text_after) {
      EXPECT_EQ(plat::ItemAppend(note.handle(), 0, "Body", 4, plat::TYPE_TEXT, "plain", 5), 0);
    }
    // Zeroed so that a scan that writes no name gives an empty string. The longest name expected
    // below, "Tabbed or Animated table", takes 25 bytes with its terminator.
    char found[32] = {};
    const uint16_t status = ScanItemForIterExport(&item, code, found);
    error_ = item.Error;
    return {status, found};
  }
  std::unique_ptr<testsupport::TestDatabase> db_;
  // The error word of the latest scan, copied out because the item does not outlive Scan. The next
  // scan overwrites it.
  uint16_t error_ = 0;
};

// Surrounds the elements with text, so that none is the first or last record of the body. An empty
// list leaves just the two texts.
CdStream Body(const std::vector<Bytes>& elements) {
  CdStream body;
  body.Add(testsupport::TextRecord("before"));
  for (const Bytes& element : elements) body.Add(element);
  body.Add(testsupport::TextRecord("after"));
  return body;
}

// The two forms differ in the byte at offset 18 alone, and code "2" finds only the one where it is
// 1. A record too short for that offset makes at() throw.
Bytes PreTable(bool tabbed) {
  Bytes record = testsupport::PreTableBeginRecord(1, 1);
  if (tabbed) record.at(18) = 1;
  return record;
}

TEST_F(ElementScan, EachCodeFindsItsKindsOnly) {
  using testsupport::HotspotBeginRecord;
  const Bytes button = HotspotBeginRecord(3), action = HotspotBeginRecord(2, 0, false);
  // The popup and the computed text share hotspot type 1 and differ in the flag 0x40000. The rows
  // below hold them apart: "7" finds the first and not the second, "x8" finds the second.
  const Bytes section = HotspotBeginRecord(12), popup = HotspotBeginRecord(1), computed = HotspotBeginRecord(1, 0x40000);
  const Bytes ole = testsupport::PlainRecord(kSigOleObject, 8), layout = testsupport::PlainRecord(kSigLayoutRegion, 4);
  struct row {
    std::vector<Bytes> elements;
    const char* code;
    uint16_t status;
    const char* name;
  };
  // Status 1 goes with the name of the element found, 0 with an empty name. The row of five
  // elements under "+" shows that kinds outside the code are passed over, even side by side.
  const std::vector<row> rows = {
      {{button}, "+", 1, "Button"},
      {{action}, "+", 1, "Action Hotspot"},
      {{ole}, "+", 1, "OLE object"},
      {{section, popup, computed, layout, PreTable(true)}, "+", 0, ""},
      {{section}, "*", 1, "Section"},
      {{popup}, "7", 1, "Popup"},
      {{computed}, "7", 0, ""},
      {{computed}, "x8", 1, "Computed Text"},
      {{layout}, "9", 1, "Layout region"},
      {{PreTable(false)}, "2", 0, ""},
      {{PreTable(true)}, "2", 1, "Tabbed or Animated table"},
      {{popup, button}, "*", 1, "Popup"},  // the first element of any kind
      {{button, ole}, "4", 1, "OLE object"},
      {{}, "*", 0, ""},
  };
  for (const row& r : rows) {
    const auto [status, name] = Scan({testsupport::CompositeItem("Body", Body(r.elements))}, r.code);
    EXPECT_EQ(status, r.status) << r.code << " " << r.name;
    EXPECT_EQ(name, r.name) << r.code;
  }
}

TEST_F(ElementScan, EverySegmentIsScannedUpToATextItem) {
  CdStream body = Body({});
  for (int i = 0; i < 12; ++i) body.Add(testsupport::TextRecord("filler text of the first segment"));
  // The button is the last record, behind twelve fillers of 32 characters, so a scan that stopped
  // after the first segment would miss it.
  body.Add(testsupport::HotspotBeginRecord(3));
  const std::vector<testsupport::ItemSpec> segments = testsupport::CompositeItems("Body", body, 120);
  ASSERT_GE(segments.size(), 3u);
  EXPECT_EQ(Scan(segments, "+"), std::make_pair(uint16_t{1}, std::string("Button")));

  // A text item of the name ends the scan with the item's error word set,
  // unless an element was found before it.
  EXPECT_EQ(Scan(segments, "+", true).first, 1);
  EXPECT_EQ(Scan(segments, "7", true).first, 0);
  // Must directly follow the scan for "7", as error_ holds only the latest scan's word.
  EXPECT_EQ(error_, kStatusNotRichText);

  EXPECT_EQ(Scan(segments, "").first, kStatusBadInput);
  EXPECT_EQ(Scan({testsupport::TextItem("Other", "x")}, "+").first, 0);  // no item of the name
}

TEST_F(ElementScan, FuzzCorpusAndSeededRecordsGiveAnAnswerNeverACrash) {
  testsupport::TestDatabase db("fuzzloop.nsf");
  const fuzzsupport::LoopDatabase loop(db);
  const std::vector<std::string> corpus = testsupport::Corpus("element_scan");
  // Without this check a missing corpus would go unnoticed and leave the seeded records alone to
  // be tried.
  ASSERT_FALSE(corpus.empty());
  // The s suffix keeps the zero byte at the end of the string; converted from a plain literal, the
  // string would stop before it.
  testsupport::RunSeeded(&ElementScanFuzzOne, corpus, 0x5ca9, 250,
                         "+*23456789\n\x01\x02\x03\x10\x12\x7e\xa9\xad\xa7\xfb\xb7\xff\x85\x00"s, 120);
}

}  // namespace
