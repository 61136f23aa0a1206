// Graphic and field values on the real notes, and a seeded loop over
// mutated field, keyword, graphic and attachment records through the table,
// graphic, attachment and field actions.
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/status.h"
#include "tests/richtext/engine/values2_util.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace enginetest {
namespace {

using namespace testsupport;

constexpr size_t kLargestBody = 2000;  // records; larger bodies only slow the run
constexpr int kMostGraphics = 12;      // graphics asked per body

// A word that would run past the record's end reads as 0, where WordAt would throw, so short
// records drop out of the checks that need a nonzero value.
uint16_t W(const Bytes& r, size_t at) { return at + 2 <= r.size() ? WordAt(r, at) : 0; }

// What a graphic's own records say of it: the first bitmap or image header
// after it, before the next graphic or text.
struct GraphicFacts {
  // These point into the vector handed to Graphics, so the facts hold only while that vector lives
  // unchanged.
  const Bytes* graphic = nullptr;
  const Bytes* header = nullptr;  // 149 or 125
  bool png = false;               // a PNG header right after the image header
  const Bytes* segment = nullptr;  // the first image segment after the header
};

// The extension the image data's first bytes call for; empty when they are
// none of GIF, JPEG, PNG. Readers go by the bytes, whatever the header says.
std::string ExtensionOfData(const Bytes* segment) {
  constexpr size_t kData = 10;  // long header, data size, segment size
  // The PNG and GIF tests read four bytes from the data start, so a shorter segment gives an empty
  // string, as a null one does.
  if (!segment || segment->size() < kData + 4) return {};
  const uint8_t* d = segment->data() + kData;
  if (d[0] == 0x89 && d[1] == 'P' && d[2] == 'N' && d[3] == 'G') return "png";
  if (d[0] == 0xFF && d[1] == 0xD8) return "jpg";
  if (d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8') return "gif";
  return {};
}

// Gives one entry per graphic in stream order, so entry k belongs to the definition "Graphic k+1".
// A graphic that meets no header before the stop keeps a null one.
std::vector<GraphicFacts> Graphics(const std::vector<StoredRecord>& records) {
  std::vector<GraphicFacts> out;
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].signature != 153) continue;
    GraphicFacts facts;
    facts.graphic = &records[i].bytes;
    for (size_t j = i + 1; j < records.size(); ++j) {
      const uint16_t s = records[j].signature;
      // Without this stop a graphic that lacks a header would take the header of the graphic
      // behind it.
      if (s == 153 || s == 0xFF85 || s == 129) break;
      if (s == 149 || s == 125) {
        facts.header = &records[j].bytes;
        facts.png = s == 125 && j + 1 < records.size() && records[j + 1].signature == 82;
        // Looks no further than two records past the header, which leaves room for one record,
        // such as the PNG header, before the segment. A bitmap skips the loop and keeps a null
        // segment.
        for (size_t k = j + 1; s == 125 && k < records.size() && k <= j + 2; ++k)
          if (records[k].signature == 124) {
            facts.segment = &records[k].bytes;
            break;
          }
        break;
      }
    }
    out.push_back(facts);
  }
  return out;
}

// ENDs that close no open BEGIN.
size_t UnmatchedEnds(const std::vector<Bytes>& records) {
  // The open count stays at zero or above: for the signatures 222, 221, 222 the first END is
  // counted and the second closes the BEGIN, giving 1. BEGINs left open are not reported.
  size_t open = 0, unmatched = 0;
  for (const Bytes& r : records) {
    const uint16_t s = SigOf(r);
    if (s == 221) ++open;
    if (s == 222) {
      if (open) --open;
      else ++unmatched;
    }
  }
  return unmatched;
}

class Values2OnFixtures : public ValuesTest {
 protected:
  // Hands the callable each fixture body that is neither empty nor too large, and returns how many
  // it ran. A return or a failed ASSERT inside the callable ends that body only; the loop goes on
  // and still counts it.
  template <typename Body>
  int ForEachBody(Body body) {
    int bodies = 0;
    for (const FixtureComposite& composite : FixtureComposites(FixtureNotes())) {
      const std::vector<StoredRecord> source = SplitRecords(composite.records);
      if (source.empty() || source.size() > kLargestBody) continue;
      SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
      body(composite, source);
      ++bodies;
    }
    return bodies;
  }
};

TEST_F(Values2OnFixtures, EveryGraphicAnswersAsItsRecordsSay) {
  TARNO_REQUIRE_FIXTURES();
  int graphics = 0;
  ForEachBody([&](const FixtureComposite&, const std::vector<StoredRecord>& source) {
    const std::vector<GraphicFacts> facts = Graphics(source);
    if (facts.empty()) return;
    UseRecords(StreamOf(source));
    for (int k = 0; k < int(facts.size()) && k < kMostGraphics; ++k) {
      const GraphicFacts& f = facts[size_t(k)];
      const std::string definition = "Graphic " + std::to_string(k + 1);
      SCOPED_TRACE(definition);
      ++graphics;
      const Bytes& g = *f.graphic;
      for (uint16_t code : {kActionGraphicHeightRead, kActionGraphicWidthRead, kActionGraphicFormat,
                            kActionGraphicStorageRead, kActionGraphicExtension, kActionGraphicRatio})
        ASSERT_EQ(Ask(definition.c_str(), code), 0) << code;
      // Behind the six-byte long header the height is the word at 8, the resize word is at 22 and
      // the flags byte at 25. With flag bit 1 the height is expected as a plain number, otherwise
      // divided by 1440, so 720 becomes "0.500".
      if (W(g, 22) && W(g, 8)) {
        char expected[32];
        if (g.size() > 25 && (g[25] & 1))
          std::snprintf(expected, sizeof expected, "%d", W(g, 8));
        else
          std::snprintf(expected, sizeof expected, "%5.3f", W(g, 8) / 1440.0);
        // Asked again because each Ask empties the scratch texts, and the loop above ended with
        // the ratio.
        ASSERT_EQ(Ask(definition.c_str(), kActionGraphicHeightRead), 0);
        EXPECT_EQ(Scratch3(), expected);
      }
      if (!f.header) continue;
      const bool bitmap = SigOf(*f.header) == 149;
      const uint16_t type = bitmap ? 0 : W(*f.header, 6);
      const std::string by_data = bitmap ? std::string() : ExtensionOfData(f.segment);
      // The data's own bytes win. Only when they are unknown does the header decide: type 2 gives
      // jpg, a PNG header gives png unless the type is 1, and what remains is gif.
      const std::string extension = bitmap             ? "bmp"
                                    : !by_data.empty() ? by_data
                                    : type == 2        ? "jpg"
                                    : (type != 1 && f.png) ? "png"
                                                           : "gif";
      ASSERT_EQ(Ask(definition.c_str(), kActionGraphicExtension), 0);
      EXPECT_EQ(Scratch1(), extension);
      ASSERT_EQ(Ask(definition.c_str(), kActionGraphicFormat), 0);
      if (bitmap)
        EXPECT_EQ(Scratch1(), "Notes Bitmap");
      else
        EXPECT_EQ(Scratch1().substr(0, 3), extension == "jpg" ? "JPE" : extension == "png" ? "PNG" : "GIF");
      // A zero side is skipped, as it gives no ratio to compare. A 3 by 2 image is expected as
      // "1.5000".
      const uint16_t width = W(*f.header, bitmap ? 22 : 8), height = W(*f.header, bitmap ? 24 : 10);
      if (width && height) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%5.4f", double(width) / height);
        ASSERT_EQ(Ask(definition.c_str(), kActionGraphicRatio), 0);
        EXPECT_EQ(Scratch3(), ratio);
      }
    }
  });
  std::printf("graphics asked: %d\n", graphics);
}

TEST_F(Values2OnFixtures, FieldsOfEveryFormRenderIntoABodyThatLoadsAgain) {
  TARNO_REQUIRE_FIXTURES();
  int forms = 0;
  ForEachBody([&](const FixtureComposite& composite, const std::vector<StoredRecord>& source) {
    // A set, so that a name shared by several fields yields one text item.
    std::set<std::string> names;
    for (const StoredRecord& r : source) {
      if (r.signature != 0xFF8A || r.bytes.size() < 36) continue;
      // The texts start at byte 36, and the three lengths added here are those of the parts before
      // the name, whose own length is the word at 30. With all three at zero the name begins at
      // 36.
      const size_t at = 36 + W(r.bytes, 22) + W(r.bytes, 24) + W(r.bytes, 28);
      const size_t length = W(r.bytes, 30);
      if (at + length <= r.bytes.size() && length)
        names.insert(std::string(r.bytes.begin() + long(at), r.bytes.begin() + long(at + length)));
    }
    if (names.empty()) return;
    ++forms;
    std::vector<ItemSpec> items{CompositeItem(composite.item_name, StreamOf(source))};
    for (const std::string& name : names)
      if (name != composite.item_name) items.push_back(TextItem(name, "value of " + name));
    UseItems(items, composite.item_name);
    session_.Globals->lookup_note = note_;
    const std::vector<Bytes> before = StoredRecords();
    const uint16_t status = Ask("Everything", kActionRenderNote, 2829);
    // A body the writer refuses, or a formula compiled by another formula
    // engine (the stand-in runs only its own), fails and leaves the body.
    if (status == kStatusBadStructure || status == plat::ERR_FORMULA_FOREIGN) {
      EXPECT_EQ(StoredRecords(), before) << "a failed rendering leaves the body";
      return;
    }
    EXPECT_EQ(status, 0);
    // Released before the locate, which could otherwise be answered by a chunk that was loaded
    // before the rendering.
    ReleaseChunks();
    EXPECT_EQ(Ask("Everything", kActionLocate), 0) << "the rendered body loads again";
    const std::vector<Bytes> after = StoredRecords();
    EXPECT_TRUE(OfSignature(after, 0xFF8A).size() <= OfSignature(before, 0xFF8A).size());
    // Compared with the count before rather than with zero, because a fixture body may bring
    // unmatched ENDs of its own.
    EXPECT_LE(UnmatchedEnds(after), UnmatchedEnds(before)) << "a field group is rendered whole";
  });
  std::printf("forms rendered: %d\n", forms);
}

// A body of one field group, a keyword record, a graphic with its image and
// a file hotspot, inside a table.
CdStream SeedBody() {
  FieldSpec field;
  field.flags = 0x200 | 0x4000;
  field.type = 1281;
  field.name = "Colour";
  field.choices = ChoiceList({"Red|r", "Green|g"});
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("x")};
  body.Add(PreTableBeginRecord(2, 1)).Add(TableBeginRecord());
  TableCell cell;
  body.Add(TableCellRecord(cell)).Add(BeginRecord(0xFF8A)).Add(FieldRecordOf(field)).Add(FieldExtension(0x40000000, 0x10000));
  body.Add(EndRecord(0xFF8A)).Add(PlainRecord(0xFF8F, 20)).Add(TextRecord("k"));
  cell.row = 1;
  // The header agrees with the segments that follow: 8 data bytes in 2 segments, "GIF8" and
  // "9a;;". The first alone carries the bytes that mark a GIF.
  body.Add(TableCellRecord(cell)).Add(Graphic(100, 200, true)).Add(ImageHeader(1, 3, 2, 8, 2));
  body.Add(ImageSegment("GIF8")).Add(ImageSegment("9a;;")).Add(AltText("alt")).Add(TextRecord("g"));
  // The length 12 is given because the two names each end in a zero byte; built from the bare
  // literal, the string would stop after "a.doc".
  body.Add(TableEndRecord()).Add(FileHotspot(std::string("a.doc\0b.doc\0", 12))).Add(TextRecord("f"));
  return body.Add(HotspotEndRecord(false)).Add(TextRecord("end"));
}

TEST_F(Values2OnFixtures, MutatedRecordsGetAStatusAndFailedEditsChangeNothing) {
  const Bytes seed = SeedBody().Records();
  const std::vector<StoredRecord> records = SplitRecords(seed);
  // The fixed seed repeats the same mutations on each run, so a failing round can be run again.
  std::mt19937 random(33);
  // Each row is one Ask: the code, two numbers and two texts. The order counts, since the rows of
  // a round run on the same note and a successful edit is what the next row works on.
  const struct {
    uint16_t code;
    int32_t n1;
    int32_t n2;
    const char* t1;
    const char* t2;
  } actions[] = {
      {kActionSortKeysByRow, 0, 1, nullptr, "TEXT"}, {kActionTableFitToWindowSet, 2347, 1, nullptr, nullptr},
      {kActionRowLabel, 2608, 3, "abc", nullptr},    {kActionCellColorRead, 0, 0, nullptr, nullptr},
      {kActionGraphicHeightRead, 0, 0, nullptr, nullptr}, {kActionGraphicWidthSet, 2346, 99, nullptr, nullptr},
      {kActionGraphicFormat, 0, 0, nullptr, nullptr}, {kActionGraphicOffset, 0, 0, nullptr, nullptr},
      {kActionGraphicContentId, 0, 0, nullptr, nullptr}, {kActionGraphicStorageRead, 0, 0, nullptr, nullptr},
      {kActionGraphicStorageSet, 2630, 7, "storage", nullptr}, {kActionGraphicMD5, 0, 0, nullptr, nullptr},
      {kActionGraphicLength, 0, 0, nullptr, nullptr}, {kActionGraphicAltText, 0, 0, nullptr, nullptr},
      {kActionFileNames, 2621, 0, nullptr, nullptr}, {kActionFileCompression, 0, 0, nullptr, nullptr},
      {kActionAttachmentMD5, 0, 0, nullptr, nullptr}, {kActionRenderNote, 2829, 0, nullptr, nullptr},
      {kActionSwitchRTFieldsToHTMLEditor, 1, 0, nullptr, nullptr},
      {kActionSwitchRTFieldToNotSaveAsMIME, 6, 0, "Colour", nullptr},
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<StoredRecord> mutated = records;
    for (int m = 0; m < 3; ++m) {
      // The same record may be drawn twice, and a draw that lands on an unsuitable record is
      // spent, so a round changes three bytes at most and perhaps none.
      StoredRecord& r = mutated[random() % mutated.size()];
      const uint16_t s = r.signature;
      const bool interesting = s == 0xFF8A || s == 0xFFB0 || s == 0xFF8F || s == 153 || s == 125 || s == 124 ||
                               s == 0xFFCA || s == 0xFFA9 || s == 164;
      // The first four bytes are kept, so the signature stays what it was. A record of four bytes
      // or fewer has nothing to change, and the remainder below would divide by zero at exactly
      // four.
      if (!interesting || r.bytes.size() <= 4) continue;
      r.bytes[4 + random() % (r.bytes.size() - 4)] = uint8_t(random());
    }
    UseItems({CompositeItem("Body", StreamOf(mutated)), TextItem("Colour", "g")});
    session_.Globals->lookup_note = note_;
    for (const auto& a : actions) {
      SCOPED_TRACE(a.code);
      // Taken anew for each action, because an earlier one in the round may have succeeded and
      // changed the body.
      const std::vector<Bytes> before = StoredRecords();
      const uint16_t status = Ask("Everything", a.code, a.n1, a.n2, a.t1, a.t2);
      if (status != 0) {
        EXPECT_EQ(StoredRecords(), before) << status;
      }
    }
  }
}

}  // namespace
}  // namespace enginetest
