// Paragraph-definition consolidation before a rendering: which definitions
// are grouped, the translation table and the references rewritten to each
// group's first definition.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "render/paragraph_consolidation.h"
#include "render/render_parts.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "tests/support/cd_records.h"
#include "tests/support/render_harness.h"
#include "richtext/model/action_context.h"
#include "richtext/model/rtbackend.h"
#include "richtext/records/records.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::ParagraphDefinition;

Bytes HideRecord(uint16_t id) {
  Bytes r(14, 0);
  r[0] = 0xBB; r[1] = 0xFF; r[2] = 14; r[4] = uint8_t(id); r[5] = uint8_t(id >> 8);
  return r;
}

// Definition a (ID 1) and b (ID 2), each used by one paragraph.
CdStream TwoParagraphs(ParagraphDefinition a, ParagraphDefinition b, bool hide_second = false) {
  a.id = 1;
  b.id = 2;
  CdStream body;
  body.Add(testsupport::PabDefinitionRecord(a)).Add(testsupport::PabDefinitionRecord(b));
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1))
      .Add(testsupport::TextRecord("one"));
  if (hide_second) body.Add(HideRecord(2));
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(2))
      .Add(testsupport::TextRecord("two"));
  return body;
}

struct Consolidation {
  uint16_t status;
  uint16_t listed;
  std::vector<std::pair<uint16_t, uint16_t>> table;
  std::vector<uint16_t> references;  // the IDs of the paragraph references afterwards
};

// How consolidation learns the list: by a walk of its own, from a survey
// another walk took, or from a survey taken before a record node was made.
enum class Learns { kOwnWalk, kSurvey, kStaleSurvey };

Consolidation Consolidate(const CdStream& body, const std::string& options = "",
                          Learns learns = Learns::kOwnWalk) {
  testsupport::RenderHarness h;
  h.SetRecords(body);
  render_info* c = h.Prepare({"HTML", options});
  if (learns != Learns::kOwnWalk) {
    BeginConsolidationSurvey(c, h.item().Backend->records);
    std::vector<cdrecord_info*> records = h.Records();
    // A stale survey saw no paragraph reference: were it taken, nothing
    // would count as referenced and the table would stay empty.
    uint32_t place = 0;
    for (cdrecord_info* r : records) {
      ++place;
      if (NotedBySurvey(r->record_type) && (learns == Learns::kSurvey || r->record_type != 131))
        SurveyForConsolidation(c, r, place);
    }
    EndConsolidationSurvey(c);
    if (learns == Learns::kStaleSurvey) DeleteRecordNode(NewRecordNode(0));
  }
  KavelRTChunk chunk(&h.session(), &h.item());
  auto action = std::make_unique<rtaction_info>();
  action->session = &h.session();
  action->chunk = &chunk;
  Consolidation out{};
  out.status = ConsolidateParagraphDefinitions(action.get(), c);
  out.listed = c->ConsolidatedDefCount;
  for (uint16_t i = 0; i < c->RemapCount; ++i) out.table.emplace_back(c->RemapFromIds[i], c->RemapToIds[i]);
  for (cdrecord_info* r : h.Records())
    if (r->record_type == 131) out.references.push_back(uint16_t(r->data[2] | r->data[3] << 8));
  return out;
}

using Table = std::vector<std::pair<uint16_t, uint16_t>>;

TEST(PabConsolidation, DefinitionsThatRenderAlikeAreGrouped) {
  ParagraphDefinition plain;
  ParagraphDefinition bullet;
  bullet.flags = 0x0100 | 0x0400;
  ParagraphDefinition keep = plain;
  keep.flags = 0x0100 | 0x0004;  // keep with next: not a difference in the output
  ParagraphDefinition hide_read = plain;
  hide_read.flags = 0x0100 | 0x0010;
  ParagraphDefinition centred = plain;
  centred.justification = 3;
  ParagraphDefinition tabs = plain;
  tabs.tab_count = 1;
  ParagraphDefinition other_tabs = tabs;
  other_tabs.tabs = {1440};  // the stops themselves are not compared
  ParagraphDefinition page_break = plain;
  page_break.flags = 0x0100 | 0x0001;
  ParagraphDefinition hide_web = plain;
  hide_web.flags2 = 0x0494 | 0x0001;
  ParagraphDefinition right_to_left = plain;
  right_to_left.flags2 = 0x0494 | 0x4000;
  struct Case {
    const char* name;
    ParagraphDefinition a, b;
    bool hide;
    const char* options;
    bool grouped;
  } cases[] = {
      {"equal but for the ID", plain, plain, false, "", true},
      {"two bullet lists are never grouped", bullet, bullet, false, "", false},
      {"a definition with a hide record keeps its ID", plain, plain, true, "", false},
      {"keep-with-next does not count", plain, keep, false, "", true},
      {"hide-read counts with RespectHiddenFormulas", plain, hide_read, false,
       "RespectHiddenFormulas=Yes", false},
      {"hide-read does not count without it", plain, hide_read, false, "RespectHiddenFormulas=No", true},
      {"justification counts", plain, centred, false, "", false},
      {"tab stops do not count", tabs, other_tabs, false, "", true},
      {"page break before counts", plain, page_break, false, "", false},
      {"hide-from-web counts with RespectHiddenFormulas", plain, hide_web, false, "RespectHiddenFormulas=Yes",
       false},
      {"hide-from-web does not count without it", plain, hide_web, false, "RespectHiddenFormulas=No", true},
      {"right to left counts", plain, right_to_left, false, "", false},
      {"right to left counts the other way round", right_to_left, plain, false, "", false},
  };
  for (const Case& c : cases) {
    const Consolidation out = Consolidate(TwoParagraphs(c.a, c.b, c.hide), c.options);
    // A survey of the same list, fresh or stale, gives the same result.
    for (const Learns learns : {Learns::kSurvey, Learns::kStaleSurvey}) {
      const Consolidation surveyed = Consolidate(TwoParagraphs(c.a, c.b, c.hide), c.options, learns);
      EXPECT_EQ(surveyed.table, out.table) << c.name << " " << int(learns);
      EXPECT_EQ(surveyed.references, out.references) << c.name << " " << int(learns);
    }
    EXPECT_EQ(out.status, 0) << c.name;
    EXPECT_EQ(out.listed, 2) << c.name;
    if (c.grouped) {
      EXPECT_EQ(out.table, (Table{{1, 1}, {2, 1}})) << c.name;
      EXPECT_EQ(out.references, (std::vector<uint16_t>{1, 1})) << c.name;
    } else {
      EXPECT_EQ(out.table, (Table{{1, 1}, {2, 2}})) << c.name;
      EXPECT_EQ(out.references, (std::vector<uint16_t>{1, 2})) << c.name;
    }
  }
}

// Definition IDs are words: a body may use any of them, the highest too,
// and reference IDs that no definition has.
TEST(PabConsolidation, IdsAnywhereInTheirRangeAreGrouped) {
  ParagraphDefinition high;
  high.id = 65535;
  ParagraphDefinition low;
  low.id = 7;
  CdStream body;
  body.Add(testsupport::PabDefinitionRecord(high)).Add(testsupport::PabDefinitionRecord(low));
  for (const uint16_t id : {uint16_t(65535), uint16_t(7), uint16_t(40000)})
    body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(id))
        .Add(testsupport::TextRecord("text"));
  for (const Learns learns : {Learns::kOwnWalk, Learns::kSurvey}) {
    const Consolidation out = Consolidate(body, "", learns);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.listed, 2);
    EXPECT_EQ(out.table, (Table{{65535, 65535}, {7, 65535}}));
    EXPECT_EQ(out.references, (std::vector<uint16_t>{65535, 65535, 40000}));
  }
}

TEST(PabConsolidation, OneReferencedDefinitionGivesNoTable) {
  ParagraphDefinition a;
  CdStream body;
  body.Add(testsupport::PabDefinitionRecord(a));
  ParagraphDefinition unused;
  unused.id = 2;
  body.Add(testsupport::PabDefinitionRecord(unused));  // no reference uses it
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1))
      .Add(testsupport::TextRecord("one"));
  const Consolidation out = Consolidate(body);
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(out.listed, 0);
  EXPECT_TRUE(out.table.empty());
}

// A hide formula the hidden-ID list has no room for still keeps its
// definition apart: with more of them than the list holds nothing is
// grouped, rather than a hidden paragraph taking a visible one's ID.
TEST(PabConsolidation, MoreHideFormulasThanTheListHoldsGroupNothing) {
  for (const bool overfull : {false, true}) {
    SCOPED_TRACE(overfull);
    CdStream body = TwoParagraphs({}, {});
    for (uint16_t id = 100; id < (overfull ? 611 : 110); ++id) body.Add(HideRecord(id));
    body.Add(HideRecord(2));
    for (const Learns learns : {Learns::kOwnWalk, Learns::kSurvey}) {
      const Consolidation out = Consolidate(body, "", learns);
      EXPECT_EQ(out.status, 0);
      if (overfull) {
        EXPECT_TRUE(out.table.empty());
      }
      EXPECT_EQ(out.references, (std::vector<uint16_t>{1, 2}));
    }
  }
}

// An ID defined again means another definition from there on: a reference
// rewritten to it would take whichever definition stands before it, so
// nothing is grouped.
TEST(PabConsolidation, AnIdDefinedTwiceGroupsNothing) {
  ParagraphDefinition left;
  ParagraphDefinition centred;
  centred.justification = 3;
  ParagraphDefinition other = left;
  other.id = 2;
  CdStream body;
  body.Add(testsupport::PabDefinitionRecord(left)).Add(testsupport::PabReferenceRecord(1))
      .Add(testsupport::TextRecord("x"));
  body.Add(testsupport::PabDefinitionRecord(centred)).Add(testsupport::PabDefinitionRecord(other));
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(2)).Add(testsupport::TextRecord("y"));
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabReferenceRecord(1)).Add(testsupport::TextRecord("z"));
  const Consolidation out = Consolidate(body);
  EXPECT_EQ(out.status, 0);
  EXPECT_TRUE(out.table.empty());
  EXPECT_EQ(out.references, (std::vector<uint16_t>{1, 2, 1}));
}

TEST(PabConsolidation, TruncatedRecordsAreReadSafely) {
  // Definitions shorter than their fixed part and references without an ID.
  CdStream body;
  Bytes short_pab(20, 0);
  short_pab[0] = 0x82; short_pab[1] = 0xFF; short_pab[2] = 20;
  body.Add(short_pab).Add(short_pab);
  Bytes short_ref = {131, 2};
  body.Add(short_ref).Add(testsupport::TextRecord("x"));
  const Consolidation out = Consolidate(body);
  EXPECT_EQ(out.status, 0);
}

}  // namespace
