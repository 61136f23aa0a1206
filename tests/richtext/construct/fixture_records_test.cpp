// The field, control, button, event and resource records of the real notes
// have the lengths that their layouts give from their fixed parts and the
// variable lengths they hold.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "format/field_layout.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "tests/support/fixtures.h"

namespace {

using testsupport::Bytes;

// A view into the stream, not a copy: the stream's bytes must outlive the records made from it.
struct Record {
  uint16_t signature;
  const uint8_t* data;
  uint32_t length;
  // Reading past the record's end gives 0, so a record too short for its layout ends in a failed
  // length check and not in a read of the next record.
  uint16_t Word(uint32_t at) const { return at + 2 <= length ? ReadWord(data + at) : 0; }
  uint32_t Dword(uint32_t at) const { return at + 4 <= length ? ReadDword(data + at) : 0; }
};

// Lengths come from RecordSpans. The header is read again for the signature, and its status is
// checked on the way, with the rest of the stream as the limit.
std::vector<Record> Records(const Bytes& stream) {
  std::vector<Record> records;
  for (const auto& [offset, length] : testsupport::RecordSpans(stream)) {
    uint32_t read_length = 0;
    uint16_t signature = 0;
    EXPECT_EQ(ReadRecordHeader(stream.data() + offset, uint32_t(stream.size() - offset), &read_length, &signature), 0);
    records.push_back({signature, stream.data() + offset, length});
  }
  return records;
}

// The stored length word keeps the exact length, or the exact length raised
// to even.
bool Holds(uint32_t length, uint32_t layout) { return length == layout || length == layout + (layout & 1); }

// Six words in the fixed part give the lengths of the variable parts. The sum is the exact length;
// raising it to even is left to Holds.
uint32_t FieldLength(const Record& r) {
  return cdfield::kFixed + r.Word(cdfield::kDefaultLength) + r.Word(cdfield::kTranslationLength) +
         r.Word(cdfield::kValidationLength) + r.Word(cdfield::kNameLength) + r.Word(cdfield::kDescriptionLength) +
         r.Word(cdfield::kChoicesLength);
}

uint32_t ExtensionLength(const Record& r) {
  uint32_t length = cdextfield::kFixed + r.Word(cdextfield::kEntryDatabaseLength) + r.Word(cdextfield::kEntryViewLength);
  // With computed HTML a dword stands directly behind the parts summed so far, followed by as many
  // bytes as it says. length is therefore both the running sum and the offset to read at, and the
  // two names' lengths must be in it already.
  if (r.Dword(cdextfield::kFlags2) & cdextfield::kComputedHtml) length += 4 + r.Dword(length);
  return length;
}

uint32_t Extension2Length(const Record& r) {
  uint32_t length = cdext2field::kFixed + r.Dword(cdext2field::kSymbolLength1) + r.Dword(cdext2field::kSymbolLength2) +
                    r.Dword(cdext2field::kSymbolLength3) + r.Dword(cdext2field::kSymbolLength4);
  // The separators' lengths are single bytes, unlike the four dword lengths above, and are read
  // directly.
  for (uint32_t i = 0; i < 4; ++i) length += r.data[cdext2field::kSeparatorLengths + i];
  return length;
}

// Two additions depend on other fields: 40 bytes for flag 0x02 and 8 for type 3. A record with
// both and no variable parts has 26 + 40 + 8 = 74 bytes.
uint32_t ResourceLength(const Record& r) {
  uint32_t length = 26 + r.Word(12) + r.Word(14) + r.Word(16);
  if (r.Dword(4) & 0x02) length += 40;  // the note link inline
  if (r.Word(8) == 3) length += 8;      // a named element's replica ID
  return length;
}

uint32_t HotspotLength(const Record& r) {
  uint32_t length = 12 + r.Word(10);
  // The extra part begins where the first one ends, with a word for its length, so that word is
  // read at the sum so far.
  if (r.Dword(6) & 0x10000) length += 2 + r.Word(length);
  return length;
}

// Walks the records of each composite item and compares the stored length with the one its layout
// gives. Where the exact form is known Holds allows for the raised length; where a record may
// carry more, just a lower bound is checked. The trace names folder, item and record, as a length
// alone would not lead back to the note.
TEST(FixtureRecords, FieldControlButtonEventAndResourceRecordsHaveTheirLayoutsLengths) {
  TARNO_REQUIRE_FIXTURES();
  std::map<std::string, int> checked;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const std::vector<Record> records = Records(value.records);
    for (size_t i = 0; i < records.size(); ++i) {
      const Record& r = records[i];
      SCOPED_TRACE(value.note->folder + " " + value.item_name + " record " + std::to_string(i) + " signature " +
                   std::to_string(r.signature));
      switch (r.signature) {
        case kSigField:
          EXPECT_TRUE(Holds(r.length, FieldLength(r))) << r.length << " " << FieldLength(r);
          ++checked["field"];
          break;
        case kSigFieldFFB0:
          EXPECT_TRUE(Holds(r.length, ExtensionLength(r))) << r.length;
          ++checked["field extension"];
          break;
        case kSigFieldFFFE:
          // Later versions add to the record; its own part is always there.
          EXPECT_GE(r.length, Extension2Length(r));
          ++checked["field extension 2"];
          break;
        case kSigFieldFFF7:
          // These controls have no variable part, so the length must match exactly.
          EXPECT_EQ(r.length, cdembeddedctl::kLength);
          ++checked["control"];
          break;
        case kSigKeywordLayout:
          EXPECT_EQ(r.length, 62u);
          ++checked["control"];
          break;
        case kSigResourceFF71:
          // A dword of 2 at offset 4 marks a form of fixed length; otherwise the word at 12 adds
          // to 34 bytes.
          EXPECT_TRUE(Holds(r.length, r.Dword(4) == 2 ? 66u : 34u + r.Word(12))) << r.length;
          ++checked["control"];
          break;
        case kSigControlLabel:
          EXPECT_TRUE(Holds(r.length, 64u + r.Word(8)));
          ++checked["control"];
          break;
        case kSigButton:
          EXPECT_GE(r.length, 16u);
          ++checked["button"];
          break;
        case kSigHotspotBegin:
        case kSigHotspotBeginV4:
          EXPECT_TRUE(Holds(r.length, HotspotLength(r))) << r.length << " " << HotspotLength(r);
          ++checked["hotspot"];
          break;
        case kSigScriptEvent: {
          // A script action is held in the blob parts that follow; other
          // actions follow inline.
          const bool parts = i + 1 < records.size() && records[i + 1].signature == kSigBlobPart;
          // Followed by a part, the event is just its 32 bytes, although the dword at 12 still
          // gives the script's length. Without one, the action and a second piece, sized by the
          // word at 16, are inside the record.
          EXPECT_TRUE(Holds(r.length, parts ? 32u : 32u + r.Dword(12) + r.Word(16))) << r.length;
          if (parts) {
            uint32_t data = 0;
            for (size_t j = i + 1; j < records.size() && records[j].signature == kSigBlobPart; ++j)
              data += records[j].Word(6);
            // The parts together hold the action raised to even: for 40001 bytes, parts of 16000,
            // 16000 and 8002 add up to 40002.
            EXPECT_EQ(data, r.Dword(12) + (r.Dword(12) & 1));
          }
          ++checked["event"];
          break;
        }
        case kSigBlobPart:
          EXPECT_TRUE(Holds(r.length, 18u + r.Word(6)));
          // The word at 8 is the room of a part and the word at 6 what it uses, so the last part
          // may hold less.
          EXPECT_LE(r.Word(6), r.Word(8));
          ++checked["event"];
          break;
        case kSigResource:
          EXPECT_TRUE(Holds(r.length, ResourceLength(r))) << r.length << " " << ResourceLength(r);
          ++checked["resource"];
          break;
        case kSigTargetFrame:
          EXPECT_TRUE(Holds(r.length, 12u + r.Word(4)));
          ++checked["target"];
          break;
        case kSigHtmlAttributes: {
          uint32_t length = 26;
          // The six lengths are consecutive words at offsets 4 to 14.
          for (uint32_t k = 0; k < 6; ++k) length += r.Word(4 + 2 * k);
          EXPECT_TRUE(Holds(r.length, length));
          ++checked["attributes"];
          break;
        }
        default:
          break;
      }
    }
  }
  // Every set of real notes with forms holds some of each.
  for (const char* kind : {"field", "control", "button", "event", "resource"}) EXPECT_GT(checked[kind], 0) << kind;
  // The counts are printed so that a run shows how much was really compared; a kind that is
  // missing above appears here with 0.
  for (const auto& [kind, count] : checked) std::printf("  %s records checked: %d\n", kind.c_str(), count);
}

}  // namespace
