// The hotspot frame over hotspots written by the button builder
// (CreateButton): the depth of nested popups and the end of a popup.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "render/elements/elements.h"
#include "richtext/construct/construction.h"
#include "tests/render/elements/built_records.h"
#include "tests/support/cd_records.h"
#include "richtext/model/action_context.h"

namespace builttest {
namespace {

using testsupport::RenderHarness;
using testsupport::TextRecord;

constexpr uint16_t kPopup = 1;

// The second byte decides the form: 0xFF there makes a two-byte signature, any other value leaves
// only the first byte to compare. A9 FF gives 0xFFA9, while AA 05 gives 170.
uint16_t Signature(const Bytes& r) { return r[1] == 0xFF ? uint16_t(0xFF00 | r[0]) : r[0]; }

// A popup hotspot as the builder writes it, left open or with its end.
std::vector<Bytes> BuiltPopup(RenderHarness& h, bool unfinished) {
  const std::string options = unfinished ? "LeaveHotspotUnfinished=Yes" : "";
  plat::STATUS status = 0;
  std::vector<Bytes> records = BuiltRecords(
      h,
      [&](rtaction_info* c) {
        // The length 4 takes in the terminating zero of "tip".
        return CreateButton(kPopup, 0, "label", 5, options.c_str(), uint16_t(options.size()),
                            std::string_view("tip", 4), c);
      },
      &status);
  EXPECT_EQ(status, 0);
  return records;
}

// A signature that does not occur gives records.size(), so callers compare with the size before
// they use the result as an index.
size_t IndexOf(const std::vector<Bytes>& records, uint16_t signature) {
  for (size_t i = 0; i < records.size(); ++i)
    if (Signature(records[i]) == signature) return i;
  return records.size();
}

struct Walk {
  uint16_t depth = 0;
  size_t stopped_at = 0;
  std::string output;
};

Walk RunHotspot(RenderHarness& h, const std::vector<Bytes>& records, size_t first) {
  h.SetRecords(StreamOf({records}));
  render_info* c = h.Prepare({"HTML", ""});
  // The node pointers are taken before the hotspot runs, because its stopping place is found by
  // comparing CurrentRecord with them.
  const std::vector<cdrecord_info*> nodes = h.Records();
  c->CurrentRecord = nodes.at(first);
  EXPECT_EQ(ProcessXMLHotspot(c, 0, 0), 0);
  Walk w;
  w.depth = c->HotspotDepth;
  // This value stays when CurrentRecord is null or none of the nodes, so it cannot be mistaken for
  // an index.
  w.stopped_at = nodes.size();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i] == c->CurrentRecord) w.stopped_at = i;
  w.output = h.Output();
  return w;
}

TEST(BuiltHotspots, FiftyNestedPopupsShareDepthFortyNine) {
  RenderHarness h;
  const std::vector<Bytes> popup = BuiltPopup(h, true);
  ASSERT_LT(IndexOf(popup, 0xFFA9), popup.size());
  EXPECT_EQ(IndexOf(popup, 170), popup.size());
  std::vector<Bytes> records{TextRecord("x")};
  // No copy has an end record, so each popup opens inside the one before it.
  for (int i = 0; i < 50; ++i) records.insert(records.end(), popup.begin(), popup.end());
  EXPECT_EQ(RunHotspot(h, records, 1 + IndexOf(popup, 0xFFA9)).depth, 49);
}

TEST(BuiltHotspots, APopupEndsAtItsEndRecord) {
  RenderHarness h;
  const std::vector<Bytes> popup = BuiltPopup(h, false);
  const size_t end = IndexOf(popup, 170);
  ASSERT_LT(end, popup.size());
  std::vector<Bytes> records{TextRecord("x")};
  records.insert(records.end(), popup.begin(), popup.end());
  records.push_back(TextRecord("out"));
  // The text record in front shifts every index within popup up by one.
  const Walk w = RunHotspot(h, records, 1 + IndexOf(popup, 0xFFA9));
  EXPECT_EQ(w.depth, 0);
  EXPECT_EQ(w.output.find("out"), std::string::npos) << w.output;
  // The last index is that of "out": the hotspot leaves it as the current record without rendering
  // it.
  EXPECT_EQ(w.stopped_at, records.size() - 1);
}

}  // namespace
}  // namespace builttest
