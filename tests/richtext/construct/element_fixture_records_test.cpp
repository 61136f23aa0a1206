// The image maps, layers, graphics, captions and alternate texts of the real
// notes have the lengths of their layouts; the property writers describe
// them, and what they write, read back through the builders' option keys,
// gives the same fields. What the builders write stores, loads again and is
// located by its element type.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "richtext/records/record_header.h"
#include "tests/richtext/construct/element_fixture.h"
#include "tests/support/fixtures.h"
#include "richtext/model/action_context.h"

namespace elementtest {
namespace {

// Checks record layouts against the notes kept as fixtures, then goes the other way: a stored
// record is formatted as option text, the text is handed to the builder of that element, and
// fields of the new record are compared with the old ones. FixtureRecords gathers the stored
// records by signature for both steps, and Direct runs a builder and hands back the records it
// wrote. The last test needs no fixtures: it builds elements, puts them in a note body, adds two
// areas by request and looks each one up by name.
constexpr uint16_t kMap = 0xFFF4, kArea = 0xFFF5, kLayer = 108, kPosition = 107, kBox = 106, kBackground = 99;
constexpr uint16_t kGraphic = 153, kImageHeader = 125, kCaption = 0xFF76, kCellRepeat = 0xFFEE;

struct StoredRecord {
  uint16_t signature;
  Bytes bytes;
};

// RecordSpans supplies the offset and length of each record, and ReadRecordHeader its signature.
// The bytes are copied, so the result outlives the stream.
std::vector<StoredRecord> Records(const Bytes& stream) {
  std::vector<StoredRecord> records;
  for (const auto& [offset, length] : testsupport::RecordSpans(stream)) {
    uint32_t read_length = 0;
    uint16_t signature = 0;
    EXPECT_EQ(ReadRecordHeader(stream.data() + offset, uint32_t(stream.size() - offset), &read_length, &signature), 0);
    records.push_back({signature, Bytes(stream.begin() + long(offset), stream.begin() + long(offset + length))});
  }
  return records;
}

// The length an area's layout gives: the fixed part and the coordinates of
// its shape.
uint32_t AreaLength(const Bytes& r) {
  // The word at 8 selects the shape. Shape 3 has a count at offset 30 and 8 bytes for each one
  // counted, so a count of 3 gives 32 + 24 = 56 bytes.
  switch (Word(r, 8)) {
    case 4: return 30;
    case 3: return 32 + 8u * Word(r, 30);
    default: return 46;
  }
}

// Each record of these signatures in every composite value of the real
// notes, with the note it stands in.
struct Found {
  std::string note;
  Bytes bytes;
};
// Records stay in the order they are met, which LayerPositionAndSize needs to pair two lists by
// index. A signature that occurs nowhere has no key, so callers ask count() before at(), which
// would throw.
std::map<uint16_t, std::vector<Found>> FixtureRecords() {
  std::map<uint16_t, std::vector<Found>> found;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes()))
    for (StoredRecord& r : Records(value.records))
      switch (r.signature) {
        case kMap: case kArea: case kLayer: case kPosition: case kBox: case kBackground: case kGraphic:
        case kImageHeader: case kCaption: case kSigAltText: case kCellRepeat:
          found[r.signature].push_back({value.note->folder, std::move(r.bytes)});
          break;
        default: break;
      }
  return found;
}

TEST(ElementFixtureRecords, RecordsHaveTheLengthsOfTheirLayouts) {
  TARNO_REQUIRE_FIXTURES();
  const auto found = FixtureRecords();
  const std::map<uint16_t, uint32_t> fixed = {{kMap, 34},     {kLayer, 18},        {kPosition, 72},
                                              {kBox, 90},     {kBackground, 44},   {kGraphic, 28},
                                              {kImageHeader, 28}, {kCellRepeat, 10}};
  for (const auto& [signature, records] : found)
    for (const Found& f : records) {
      SCOPED_TRACE(f.note + " signature " + std::to_string(signature));
      const uint32_t length = uint32_t(f.bytes.size());
      uint32_t layout = 0;
      if (fixed.count(signature)) layout = fixed.at(signature);
      else if (signature == kArea) layout = AreaLength(f.bytes);
      else if (signature == kCaption) layout = 28u + Word(f.bytes, 4);
      else if (signature == kSigAltText) layout = 12u + Word(f.bytes, 4);
      // An odd layout may carry one pad byte: a caption of 5 bytes has a layout of 28 + 5 = 33, so
      // 33 and 34 both pass, while an even layout must match exactly. A signature collected by
      // FixtureRecords but given no layout above would leave 0 here and fail.
      EXPECT_TRUE(length == layout || length == layout + (layout & 1)) << length << " " << layout;
    }
  EXPECT_FALSE(found.empty());
}

// The maps and areas of two named notes.
TEST(ElementFixtureRecords, MapsAndAreasOfNamedNotes) {
  TARNO_REQUIRE_FIXTURES();
  const auto found = FixtureRecords();
  const struct {
    const char* note;
    size_t maps, areas;
  } cases[] = {{"HCL-TECH-SOFTWARE+domino-jnx/0014", 1, 9}, {"HCL-TECH-SOFTWARE+domino-jnx/0041", 4, 4}};
  for (const auto& c : cases) {
    size_t maps = 0, areas = 0;
    bool present = false;
    for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) present |= note.folder == c.note;
    // Without this skip, a fixture set that lacks the note would count 0 maps and 0 areas and fail
    // the comparison below.
    if (!present) {
      std::printf("skipped: %s is not among the fixture notes\n", c.note);
      continue;
    }
    if (found.count(kMap))
      for (const Found& f : found.at(kMap)) maps += f.note == c.note;
    if (found.count(kArea))
      for (const Found& f : found.at(kArea)) areas += f.note == c.note;
    EXPECT_EQ(maps, c.maps) << c.note;
    EXPECT_EQ(areas, c.areas) << c.note;
  }
}

// What a property writer says of a record, with every property it knows.
template <typename Writer>
std::string Describe(Writer write) {
  char text[4096] = "";
  // Each call starts with zeroed flags and empty text, so two descriptions that are joined
  // afterwards do not influence each other.
  uint32_t written[kPropertyFlagCount] = {};
  write(PropertyText{text, sizeof text}, written);
  return text;
}

class RoundTrip : public ElementTest {
 protected:
  void SetUp() override { UseBody({"Body text"}, GraphicGroup()); }
};

// A layer's position and size, described and built again from the
// description, keep their scheme, z-index, offsets and size.
TEST_F(RoundTrip, LayerPositionAndSize) {
  TARNO_REQUIRE_FIXTURES();
  const auto found = FixtureRecords();
  ASSERT_TRUE(found.count(kPosition) && found.count(kBox));
  const auto& places = found.at(kPosition);
  const auto& boxes = found.at(kBox);
  // The loop takes the position and the box of a layer from the same index of two separate lists,
  // so the counts have to agree before boxes is indexed.
  ASSERT_EQ(places.size(), boxes.size());
  for (size_t i = 0; i < places.size(); ++i) {
    const Bytes& place = places[i].bytes;
    const Bytes& box = boxes[i].bytes;
    const std::string text =
        Describe([&](PropertyText out, uint32_t* w) {
          FormatLayerPosition(place.data(), uint32_t(place.size()), out, kLayerPropertyAll, w);
        }) +
        Describe([&](PropertyText out, uint32_t* w) {
          FormatLayerSize(box.data(), uint32_t(box.size()), out, kLayerPropertyAll, w);
        });
    SCOPED_TRACE(places[i].note + ": " + text);
    plat::STATUS status = 1;
    const std::vector<Bytes> built = Direct(
        [&](rtaction_info* c) { return CreateLayer(uint16_t(Dword(place, 4)), c, text.c_str(), nullptr, {}); }, &status);
    ASSERT_EQ(status, 0);
    const Bytes* new_place = First(built, kPosition);
    const Bytes* new_box = First(built, kBox);
    ASSERT_TRUE(new_place && new_box);
    EXPECT_EQ((*new_place)[2], place[2]);
    EXPECT_EQ(Dword(*new_place, 4), Dword(place, 4));
    // Top and left: flags, number and unit.
    EXPECT_EQ(Bytes(new_place->begin() + 8, new_place->begin() + 30), Bytes(place.begin() + 8, place.begin() + 30));
    // The box is compared in two ranges, 2 to 11 and 14 to 23. Bytes 12 and 13 between them are
    // left out, so a difference there does not fail the test.
    EXPECT_EQ(Bytes(new_box->begin() + 2, new_box->begin() + 12), Bytes(box.begin() + 2, box.begin() + 12));
    EXPECT_EQ(Bytes(new_box->begin() + 14, new_box->begin() + 24), Bytes(box.begin() + 14, box.begin() + 24));
  }
}

// Captions and alternate texts, described and given to the picture
// builder, come back as the same texts.
TEST_F(RoundTrip, CaptionsAndAlternateTexts) {
  TARNO_REQUIRE_FIXTURES();
  const auto found = FixtureRecords();
  size_t checked = 0;
  for (uint16_t signature : {kCaption, kSigAltText}) {
    if (!found.count(signature)) continue;
    for (const Found& f : found.at(signature)) {
      const Bytes& r = f.bytes;
      const std::string text = Describe([&](PropertyText out, uint32_t* w) {
        if (signature == kCaption) FormatCaptionProperty(r.data(), uint32_t(r.size()), out, kGraphicPropertyAll, w);
        else FormatAltTextProperty(r.data(), uint32_t(r.size()), out, kGraphicPropertyAll, w);
      });
      SCOPED_TRACE(f.note + ": " + text);
      plat::STATUS status = 1;
      const std::vector<Bytes> built =
          Direct([&](rtaction_info* c) { return ImportImage(3, 19, "a.gif", text.c_str(), 0, c); }, &status);
      ASSERT_EQ(status, 0);
      const Bytes* again = First(built, signature);
      ASSERT_NE(again, nullptr);
      // The text follows the fixed part, 28 bytes in a caption and 12 in an alternate text; both
      // keep its length in the word at 4. Each side is read with its own length, so a wrong length
      // shows up as well as a wrong character.
      const size_t at = signature == kCaption ? 28 : 12;
      EXPECT_EQ(Text(*again, at, Word(*again, 4)), Text(r, at, Word(r, 4)));
      ++checked;
    }
  }
  // Fixtures with neither kind of record would skip both loops; the counter keeps that from
  // passing as success.
  EXPECT_GT(checked, 0u);
}

// Areas, described and built again, keep their shape and tab index.
TEST_F(RoundTrip, AreaShapes) {
  TARNO_REQUIRE_FIXTURES();
  const auto found = FixtureRecords();
  ASSERT_TRUE(found.count(kArea));
  for (const Found& f : found.at(kArea)) {
    // FormatHotspotShape takes a list node, so a local one is wrapped around the fixture's bytes.
    // It only borrows them: found is const, hence the cast, and it must outlive the node.
    cdrecord_info node{};
    node.record_type = kArea;
    node.data = const_cast<uint8_t*>(f.bytes.data());
    node.record_length = uint32_t(f.bytes.size());
    char text[256] = "";
    FormatHotspotShape(&node, PropertyText{text, sizeof text}, kAreaPropertyAll);
    SCOPED_TRACE(f.note + ": " + text);
    char shape[kOptionValueMax + 1] = "";
    // The shape has to be pulled out of the description because CreateImageMapHotspot takes it as
    // an argument of its own; the whole text still goes in as the options.
    ASSERT_TRUE(GetOptionValue(text, "Shape=", shape));
    plat::STATUS status = 1;
    // Direct stands the writer at loaded record 7, counted from 1, in the body that SetUp ended
    // with a graphic group. A change to that body can move what the anchor points at.
    const std::vector<Bytes> built = Direct(
        [&](rtaction_info* c) {
          return CreateImageMapHotspot(shape, nullptr, nullptr, nullptr, nullptr, 1, 1, text, 0, {}, c);
        },
        &status, 7);
    ASSERT_EQ(status, 0);
    const Bytes* area = First(built, kArea);
    ASSERT_NE(area, nullptr);
    // Only the words at 8 and 10 are compared; the coordinates are not.
    EXPECT_EQ(Word(*area, 8), Word(f.bytes, 8));
    EXPECT_EQ(Word(*area, 10), Word(f.bytes, 10));
  }
}

// Built elements of every kind, stored in a note and loaded again, are
// found by their element types.
TEST_F(RoundTrip, BuiltElementsLoadAgainAndAreLocated) {
  plat::STATUS status = 1;
  CdStream built;
  // Direct runs while the argument of add is evaluated, so status already holds that builder's
  // result when it is checked here. A failed ASSERT leaves only this lambda, and the test goes on
  // with the next element.
  auto add = [&](const std::vector<Bytes>& records) {
    ASSERT_EQ(status, 0);
    for (const Bytes& r : records) built.Add(r);
  };
  add(Direct([](rtaction_info* c) { return CreateLayer(1, c, "Text=Inside", "10px;10px;200px;50px", {}); }, &status));
  add(Direct([](rtaction_info* c) { return ImportImage(3, 19, "logo.gif", "Caption=Logo", 0, c); }, &status));
  add(Direct([](rtaction_info* c) { return ApplyImageOptions(2, "http://x.org/a.png", "AltText=A", c); }, &status));
  add(Direct([](rtaction_info* c) { return AppendPopupHotspot("Seen", "Tip", nullptr, c); }, &status));
  add(Direct([](rtaction_info* c) { return AppendPopupHotspot("Over", "Tip", "Hotspot=MOUSEOVER", c); }, &status));
  UseBody({"Body text"}, built);
  // Both requests name the same graphic, and the second must join the map made by the first: the
  // cases below expect two hotspots, and ImageMap 2 must not be found.
  ASSERT_EQ(Send("Graphic 1", kActionSetImageHotspot, 0, 0, 0, 0, "left=5", "rect"), 0);
  ASSERT_EQ(Send("Graphic 1", kActionSetImageHotspot, 0, 0, 0, 0, nullptr, "circle"), 0);

  const std::vector<Bytes> stored = StoredRecords();
  const struct {
    const char* definition;
    uint16_t first;  // the element's first record past its BEGIN
  } cases[] = {{"Layer 1", kLayer},        {"Graphic 1", kGraphic},         {"Graphic 2", kGraphic},
               {"ImageMap 1", kMap},       {"GraphicHotspot 1", kArea},     {"GraphicHotspot 2", kArea},
               {"Popup 1", 0xFFA9},        {"Popup 2", 0xFFA9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.definition);
    const enginetest::Located found = Locate(c.definition);
    ASSERT_EQ(found.status, 0);
    ASSERT_GT(found.first, 0u);
    const std::vector<Bytes> records = LoadedRecords();
    ASSERT_LE(found.first, records.size());
    // Located positions count from 1, and 0 means not found, so the subtraction is valid only
    // after the check above. Where the element opens with a BEGIN record (221), the record after
    // it is the one to compare.
    size_t at = found.first - 1;
    if (Sig(records[at]) == 221 && at + 1 < records.size()) ++at;
    EXPECT_EQ(Sig(records[at]), c.first);
  }
  // One past the last element of a kind must not be found, which shows that the earlier hits were
  // not loose matches.
  EXPECT_EQ(Locate("Layer 2").first, 0u);
  EXPECT_EQ(Locate("ImageMap 2").first, 0u);
}

}  // namespace
}  // namespace elementtest
