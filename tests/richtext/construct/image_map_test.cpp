// Image map areas: the framing of a new or an existing map, shapes and
// coordinates from texts and options, attributes, actions and targets, and
// the image-map hotspot action at the end of a graphic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/richtext/construct/element_fixture.h"
#include "richtext/model/action_context.h"

namespace elementtest {
namespace {

// The tests build an area in a loaded rich text item and read the resulting records back as raw
// bytes at fixed offsets. The body always has a graphic, and the anchor passed to the builder
// decides which framing is written around the area: a whole new map, a rewritten copy of an
// existing one, or the area group alone. Most tests call the builder directly; the last goes
// through the action, so it also covers a second area joining the map that the first call stored.
constexpr uint16_t kBegin = 221, kEnd = 222, kMap = 0xFFF4, kArea = 0xFFF5;
// Anchors count records from 1, so 7 is the graphic's END at index 6 of the loaded records. That
// leaves 0 free to mean no anchor.
constexpr uint32_t kGraphicEnd = 7;  // the END of the graphic behind the body's three records

// The records of an existing map of one rectangle: BEGIN, map, area group, END.
CdStream ExistingMap(uint16_t rectangles = 1) {
  // The bytes follow a four-byte record head, so the shape counters land at offsets 10, 12, 14 and
  // 16, with the rectangles at 12. The parameter sets only that counter; there is one area group
  // whatever its value.
  testsupport::ByteWriter map;
  map.U32(0).U16(0).U16(1).U16(rectangles).U16(1).U16(1).Zeros(16);
  testsupport::ByteWriter area;
  // Behind the head, the shape is at offset 8 and the coordinates 1, 2, 3, 4 start at 30. A test
  // can tell this area from a new one by the 1 at offset 30.
  area.U32(0).U16(1).U16(0).Zeros(18).U32(1).U32(2).U32(3).U32(4);
  return CdStream{testsupport::BeginRecord(kMap), testsupport::Record(kMap, map.bytes()),
                  testsupport::BeginRecord(kArea), testsupport::Record(kArea, area.bytes()),
                  testsupport::EndRecord(kArea), testsupport::EndRecord(kMap)};
}

class ImageMaps : public ElementTest {
 protected:
  // The graphic group follows the text so that kGraphicEnd points at its END. Tests that need an
  // existing map call UseBody again with a longer stream, and the graphic's position stays the
  // same.
  void SetUp() override { UseBody({"Body text"}, GraphicGroup()); }

  // Arguments of one builder call; a null text means the argument is not given, which differs from
  // an empty one. The members are plain pointers, so strings behind them must outlive the call to
  // Add.
  struct Area {
    const char* shape = "rect";
    const char* coordinates = nullptr;
    const char* url = nullptr;
    const char* id = nullptr;
    const char* target = nullptr;
    uint32_t first = 1;
    uint32_t last = 1;
    const char* options = nullptr;
  };
  // Runs the builder on the context that Direct supplies and returns the records it wrote. The
  // code in handed_ goes along on each call, so a test that wants an action fills it beforehand.
  std::vector<Bytes> Add(const Area& a, plat::STATUS* status, uint32_t anchor = kGraphicEnd) {
    return Direct(
        [&](rtaction_info* c) {
          return CreateImageMapHotspot(a.shape, a.coordinates, a.url, a.id, a.target, a.first, a.last, a.options,
                                       0, handed_, c);
        },
        status, anchor);
  }
  // The area record of a new map's single area.
  Bytes AreaRecord(const Area& a) {
    // Starting from a nonzero status makes the check fail if the call never sets it. The refusal
    // tests start from 0 for the same reason.
    plat::STATUS status = 1;
    const std::vector<Bytes> records = Add(a, &status);
    EXPECT_EQ(status, 0);
    const Bytes* area = First(records, kArea);
    // First points into the local records, so the area is returned as a copy. With no area the
    // result is empty, and the caller has to check that before reading offsets.
    return area ? *area : Bytes{};
  }
};

TEST_F(ImageMaps, FirstRectangleOfANewMap) {
  plat::STATUS status = 1;
  const std::vector<Bytes> records = Add({}, &status);
  ASSERT_EQ(status, 0);
  // Six records are the map's BEGIN and definition, the area's BEGIN, definition and END, and the
  // map's END.
  ASSERT_EQ(records.size(), 6u);
  EXPECT_TRUE(Names(records[0], kBegin, kMap));
  const Bytes& map = records[1];
  ASSERT_EQ(map.size(), 34u);
  EXPECT_EQ(Word(map, 2), 34);
  // The counters at 10, 12, 14 and 16 belong to default, rectangle, circle and polygon. They start
  // at 1, and the new area has already raised its own, so one rectangle gives 1, 2, 1, 1.
  EXPECT_EQ(Word(map, 8), 0);
  EXPECT_EQ((std::vector<uint16_t>{Word(map, 10), Word(map, 12), Word(map, 14), Word(map, 16)}),
            (std::vector<uint16_t>{1, 2, 1, 1}));
  EXPECT_TRUE(Names(records[2], kBegin, kArea));
  const Bytes& area = records[3];
  ASSERT_EQ(area.size(), 46u);
  EXPECT_EQ(Word(area, 8), 1);
  // Without coordinates or options a rectangle gets left 0, top 0, right 20, bottom 20.
  EXPECT_EQ((std::vector<int32_t>{Signed(area, 30), Signed(area, 34), Signed(area, 38), Signed(area, 42)}),
            (std::vector<int32_t>{0, 0, 20, 20}));
  EXPECT_TRUE(Names(records[4], kEnd, kArea));
  EXPECT_TRUE(Names(records[5], kEnd, kMap));
  EXPECT_EQ(Word(records[0], 2), 1);  // version 1
}

TEST_F(ImageMaps, ShapesAndCoordinates) {
  // Polygons keep whole pairs only and drop a last point equal to the first, so 10,20,30,40,10,20
  // leaves two points, yet 1,1,1,1 keeps both of its two. A circle becomes its box with top and
  // bottom swapped: 50,50,10 gives 40, 60, 60, 40. Too few numbers for a circle or rectangle fall
  // back to the default box, and extra ones are ignored.
  const struct {
    const char* shape;
    const char* coordinates;
    const char* options;
    uint16_t kind;
    std::vector<int32_t> values;  // after the shape: left, top, right, bottom; or count and points
  } cases[] = {
      {"default", nullptr, nullptr, 4, {}},
      {"Default", "1,2,3,4", "left=5", 4, {}},
      {"polygon", "10,20,30,40,10,20", nullptr, 3, {2, 10, 20, 30, 40}},
      {"poly", "10,20,30", nullptr, 3, {1, 10, 20}},
      {"poly", "1,1,2,2,3,3,1,1", nullptr, 3, {3, 1, 1, 2, 2, 3, 3}},
      {"poly", "1,1,1,1", nullptr, 3, {2, 1, 1, 1, 1}},
      {"poly", "", nullptr, 3, {}},
      {"poly", nullptr, "NumPoints=2 x1=5 y1=-6 y2=9", 3, {2, 5, -6, 0, 9}},
      {"poly", nullptr, "NumPoints=0 x1=5", 3, {}},
      {"poly", nullptr, "NumPoints=101", 3, {}},
      {"circle", "50,50,10", nullptr, 2, {40, 60, 60, 40}},
      {"circle", "5,5,10", nullptr, 2, {-5, 15, 15, -5}},
      {"circle", "50,50", nullptr, 2, {0, 0, 20, 20}},
      {"rect", "1,2,3,4,5,6", nullptr, 1, {1, 2, 3, 4}},
      {"rect", "1,2,3", nullptr, 1, {0, 0, 20, 20}},
      {"rect", "-5,-6,10,10", nullptr, 1, {-5, -6, 10, 10}},
      {"rect", "70000,2,99999999999,4", nullptr, 1, {70000, 2, 2147483647, 4}},
      {"rect", nullptr, "left=100", 1, {100, 0, 120, 20}},
      {"rect", nullptr, "right=10", 1, {0, 0, 10, 20}},
      {"rect", nullptr, "left=50 right=30", 1, {10, 0, 30, 20}},
      {"rect", nullptr, "left=10 width=5 top=7 height=-3", 1, {10, 7, 15, 27}},
      {"rect", nullptr, "top=30 bottom=10", 1, {0, -10, 20, 10}},
      {"area", nullptr, nullptr, 1, {0, 0, 20, 20}},
      {nullptr, nullptr, nullptr, 1, {0, 0, 20, 20}},
  };
  // For rectangles from options, a missing side lies 20 from its opposite. With left=50 right=30
  // the right side wins and left becomes 30 - 20 = 10. A width of 5 from left=10 gives right 15,
  // while the negative height is ignored and bottom becomes 7 + 20 = 27.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shape ? c.shape : "(none)") + " " + (c.coordinates ? c.coordinates : "") + " " +
                 (c.options ? c.options : ""));
    Area a;
    a.shape = c.shape;
    a.coordinates = c.coordinates;
    a.options = c.options;
    const Bytes area = AreaRecord(a);
    ASSERT_FALSE(area.empty());
    EXPECT_EQ(Word(area, 8), c.kind);
    std::vector<int32_t> values;
    // A polygon without points ends after its fixed 30 bytes and has no count, so the size is
    // tested before the word at 30 is read.
    if (c.kind == 3 && area.size() > 30) {
      values.push_back(Word(area, 30));
      // Points start behind the two-byte count, at 32, and take eight bytes each.
      for (size_t at = 32; at + 8 <= area.size(); at += 8) {
        values.push_back(Signed(area, at));
        values.push_back(Signed(area, at + 4));
      }
    } else {
      // A default area also ends at 30 bytes, so this loop adds nothing and the expected list is
      // empty.
      for (size_t at = 30; at + 4 <= area.size(); at += 4) values.push_back(Signed(area, at));
    }
    EXPECT_EQ(values, c.values);
    EXPECT_EQ(Word(area, 2), area.size());
  }
}

// The counter follows the shape's word, not the stored shape: "area" is written as a rectangle but
// raises no counter. Case does not matter, as "POLYGON" shows.
TEST_F(ImageMaps, CountersOfANewMapNameTheShapeWords) {
  const struct {
    const char* shape;
    std::vector<uint16_t> counters;
  } cases[] = {{"default", {2, 1, 1, 1}}, {"circle", {1, 1, 2, 1}}, {"POLYGON", {1, 1, 1, 2}},
               {"rectangle", {1, 2, 1, 1}}, {"area", {1, 1, 1, 1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shape);
    plat::STATUS status = 1;
    Area a;
    a.shape = c.shape;
    const std::vector<Bytes> records = Add(a, &status);
    const Bytes* map = First(records, kMap);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ((std::vector<uint16_t>{Word(*map, 10), Word(*map, 12), Word(*map, 14), Word(*map, 16)}), c.counters);
  }
}

TEST_F(ImageMaps, AttributesActionsAndTarget) {
  plat::STATUS status = 1;
  Area a;
  // An empty URL still gets a link record, just its fixed 26 bytes; only a null one leaves the
  // record out.
  a.url = "";
  a.options = "TabIndex=7 HotspotHTMLClass='big'";
  std::vector<Bytes> records = Add(a, &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Word(*First(records, kArea), 10), 7);
  const Bytes* attributes = First(records, 0xFF7A);
  ASSERT_NE(attributes, nullptr);
  // The word at offset 6 is the length of the class, 3 for "big".
  EXPECT_EQ(Word(*attributes, 6), 3);
  const Bytes* link = First(records, 0xFFF6);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->size(), 26u);
  EXPECT_EQ(Word(*link, 8), 1);

  a.url = "http://x.org/a";  // 14 characters: an odd record, padded
  a.id = "area1";
  a.target = "_blank";
  a.options = "HotspotHTMLClass='big'";
  records = Add(a, &status);
  ASSERT_EQ(status, 0);
  link = First(records, 0xFFF6);
  ASSERT_NE(link, nullptr);
  // 26 fixed bytes and 14 characters make 40.
  EXPECT_EQ(Word(*link, 2), 40);
  EXPECT_EQ(Word(*link, 12), 14);
  EXPECT_EQ(Text(*link, 26, 14), "http://x.org/a");
  attributes = First(records, 0xFF7A);
  ASSERT_NE(attributes, nullptr);
  EXPECT_EQ(Word(*attributes, 4), 5);  // the id alone
  // With an id argument the class from the options is not stored, so its length is 0 although the
  // same option was used above.
  EXPECT_EQ(Word(*attributes, 6), 0);
  const Bytes* target = First(records, 0xFFF2);
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(Word(*target, 4), 6);
  EXPECT_EQ(Text(*target, 12, 6), "_blank");
  const std::vector<uint16_t> order = Signatures(records);
  // The first three records are the map's BEGIN, the map and the area's BEGIN. From there the
  // area's own record comes first, and its attributes, link and target must stay inside the area's
  // group.
  EXPECT_EQ(std::vector<uint16_t>(order.begin() + 3, order.end()),
            (std::vector<uint16_t>{kArea, 0xFF7A, 0xFFF6, 0xFFF2, kEnd, kEnd}));
}

TEST_F(ImageMaps, FormulaActionFromTheSessionCode) {
  LendFormula("@Command([FileSave])");
  const uint16_t length = uint16_t(handed_.size());
  plat::STATUS status = 1;
  Area a;
  // This option adds a second record with the same content under another signature, which is why
  // the two are compared from byte 2 on.
  a.options = "CommonJavaScript=yes";
  session_.Globals->HotspotCodeKind = 1;
  std::vector<Bytes> records = Add(a, &status);
  ASSERT_EQ(status, 0);
  const Bytes* event = First(records, 0xFFF9);
  ASSERT_NE(event, nullptr);
  // The code follows 32 fixed bytes, and its length is also kept at offset 12.
  EXPECT_EQ(Word(*event, 2), 32 + length);
  EXPECT_EQ((std::vector<uint16_t>{Word(*event, 8), Word(*event, 10)}), (std::vector<uint16_t>{1, 1}));
  EXPECT_EQ(Dword(*event, 12), length);
  EXPECT_EQ(Text(*event, 32, length), handed_);
  const Bytes* common = First(records, 0xFF66);
  ASSERT_NE(common, nullptr);
  EXPECT_TRUE(std::equal(event->begin() + 2, event->end(), common->begin() + 2));
  // JavaScript (4) writes no action here; a URL wins over the code.
  session_.Globals->HotspotCodeKind = 4;
  records = Add(a, &status);
  EXPECT_EQ(First(records, 0xFFF9), nullptr);
  session_.Globals->HotspotCodeKind = 1;
  a.url = "http://x.org/";
  records = Add(a, &status);
  EXPECT_EQ(First(records, 0xFFF9), nullptr);
  EXPECT_NE(First(records, 0xFFF6), nullptr);
}

TEST_F(ImageMaps, AnAreaBeforeAnExistingMapRewritesItWithTheCounterRaised) {
  CdStream more = GraphicGroup();
  // The counter says 3 while the map holds one area, so the 4 expected below shows that the stored
  // counter is raised and the areas are not counted again.
  more.Add(ExistingMap(3));
  UseBody({"Body text"}, more);
  plat::STATUS status = 1;
  Area a;
  a.shape = "rect";
  const std::vector<Bytes> records = Add(a, &status);
  ASSERT_EQ(status, 0);
  // The old map's first five records and the three of the new area's group make eight. The map's
  // END is not among them.
  ASSERT_EQ(records.size(), 8u);
  EXPECT_TRUE(Names(records[0], kBegin, kMap));
  EXPECT_EQ(Word(records[1], 12), 4);
  EXPECT_EQ(Word(records[1], 10), 1);
  EXPECT_EQ(Dword(records[3], 30), 1u);  // the old area
  EXPECT_TRUE(Names(records[4], kEnd, kArea));
  EXPECT_TRUE(Names(records[5], kBegin, kArea));
  EXPECT_EQ(Signed(records[6], 38), 20);  // the new one
  EXPECT_TRUE(Names(records[7], kEnd, kArea));
  // The loaded map is left as it was.
  EXPECT_EQ(Word(LoadedRecords()[kGraphicEnd + 1], 12), 3);
}

TEST_F(ImageMaps, AnAreaAtTheEndOfAMapJoinsIt) {
  CdStream more = GraphicGroup();
  more.Add(ExistingMap());
  UseBody({"Body text"}, more);
  plat::STATUS status = 1;
  Area a;
  a.shape = "circle";
  a.coordinates = "5,5,1";
  // Record 13 is the map's END: three body records, four of the graphic and six of the map. Here
  // only the area's group is written, with no map record and so no raised counter.
  const std::vector<Bytes> records = Add(a, &status, kGraphicEnd + 6);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(Signatures(records), (std::vector<uint16_t>{kBegin, kArea, kEnd}));
  EXPECT_EQ(Word(records[1], 8), 2);
}

TEST_F(ImageMaps, WithoutAnAnchorNothingIsWritten) {
  plat::STATUS status = 0;
  const std::vector<Bytes> records = Add({}, &status, 0);
  EXPECT_EQ(status, kStatusBadArgument);
  EXPECT_TRUE(records.empty());
}

TEST_F(ImageMaps, TextsThatWouldPassTheScratchAreRefused) {
  // The link's fixed part alone is 26 bytes, so a URL of this length would need 4,116.
  const std::string long_text(4090, 'u');  // past 4,096 with any record's fixed part
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    // One text at a time is too long while the other two stay null, so each is shown to be refused
    // by itself.
    Area a;
    (which == 0 ? a.url : which == 1 ? a.id : a.target) = long_text.c_str();
    plat::STATUS status = 0;
    const std::vector<Bytes> records = Add(a, &status);
    EXPECT_EQ(status, kStatusBadInput);
    // Records written before the refusal may remain, but none may be larger than the work area.
    for (const Bytes& r : records) EXPECT_LE(r.size(), 4096u);
  }
  LendFormula("@Command([FileSave])");
  // With the 32 fixed bytes of the action record this makes 4,112. No URL is passed, since one
  // would replace the action and the code would not be written.
  handed_.resize(4080);
  session_.Globals->HotspotCodeKind = 1;
  plat::STATUS status = 0;
  Add({}, &status);
  EXPECT_EQ(status, kStatusBadInput);
}

// "Hotspot" HTML attributes that together pass a fixed record's room are
// kept whole in a record as long as they are.
TEST_F(ImageMaps, AttributesPastAFixedRecordAreKeptWhole) {
  // Together these are 5,000 characters, more than the 4,096 at which the URL, id and target are
  // refused; attributes from the options have no such limit.
  const std::string other(4000, 'o'), style(1000, 's');
  const std::string options = "HotspotHTMLID=a HotspotHTMLOther='" + other + "' HotspotHTMLStyle='" + style + "'";
  Area a;
  a.options = options.c_str();
  plat::STATUS status = 1;
  const std::vector<Bytes> records = Add(a, &status);
  EXPECT_EQ(status, 0);
  const Bytes* attributes = First(records, kSigHtmlAttributes);
  ASSERT_NE(attributes, nullptr);
  const std::string stored(attributes->begin(), attributes->end());
  EXPECT_NE(stored.find(other), std::string::npos);
  EXPECT_NE(stored.find(style), std::string::npos);
}

// The image-map hotspot action (SetImageHotspot) on a graphic: a new map
// behind it, then a second area in that map.
TEST_F(ImageMaps, HotspotActionAddsAreasToTheGraphicsMap) {
  // The left=100 option marks the area as coming from this call, since the default box starts at
  // 0.
  ASSERT_EQ(Send("Graphic 1", kActionSetImageHotspot, 0, 0, 0, 8, "left=100", "Rectangle"), 0);
  std::vector<Bytes> added = Added();
  ASSERT_EQ(added.size(), 6u);
  EXPECT_TRUE(Names(added[0], kBegin, kMap));
  EXPECT_EQ(Signed(added[3], 30), 100);
  EXPECT_TRUE(Names(added[5], kEnd, kMap));
  EXPECT_TRUE(item_->Modified);

  ASSERT_EQ(Send("Graphic 1", kActionSetImageHotspot, 0, 0, 0, 0, nullptr, "Default"), 0);
  // Added still includes the first call's records, so the result is the whole map: the first six
  // records and three for the second area.
  added = Added();
  EXPECT_EQ(Count(added, kMap), 1u);
  EXPECT_EQ(Count(added, kArea), 2u);
  EXPECT_EQ(added.size(), 9u);
  const Bytes* map = First(added, kMap);
  ASSERT_NE(map, nullptr);
  // Default and rectangle have each been raised once, which shows that the second call updated the
  // map the first one stored.
  EXPECT_EQ((std::vector<uint16_t>{Word(*map, 10), Word(*map, 12)}), (std::vector<uint16_t>{2, 2}));
  // The signature of a BEGIN or END is not that of the map it frames, so Count does not see a
  // doubled frame; the frames are counted by the name they carry.
  size_t begins = 0, ends = 0;
  for (const Bytes& r : added) {
    begins += Names(r, kBegin, kMap);
    ends += Names(r, kEnd, kMap);
  }
  EXPECT_EQ(begins, 1u);
  EXPECT_EQ(ends, 1u);
  EXPECT_TRUE(Names(added.back(), kEnd, kMap));
}

}  // namespace
}  // namespace elementtest
