// Seeded fuzz of the table and element edits: border codes, table property
// strings, merge ranges, HTML attribute kinds and scopes, hotspot types and
// codes. Each answers a status; a failed edit leaves the item as it was and
// a successful one leaves an item that loads again.
#include <random>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// A two by two table with an extension in front, then a graphic in its own group, so that the
// table, row, graphic and text definitions of the test all have something to aim at.
CdStream SmallTable() {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord()).Add(PreTableBeginRecord(2, 2)).Add(TableBeginRecord());
  for (uint8_t r = 0; r < 2; ++r)
    for (uint8_t c = 0; c < 2; ++c) {
      TableCell cell;
      cell.row = r;
      cell.column = c;
      body.Add(TableCellRecord(cell)).Add(TextRecord("c"));
    }
  body.Add(TableEndRecord()).Add(ParagraphRecord());
  return body.Add(BeginRecord(153)).Add(GraphicRecord()).Add(ImageHeaderRecord(4, 4)).Add(EndRecord(153));
}

// Joins the given number of pieces. With n words one draw in n + 1 is a run of stray bytes instead
// of a word; no pieces give an empty string.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& words, size_t parts) {
  std::string text;
  for (size_t i = 0; i < parts; ++i) {
    const size_t pick = random() % (words.size() + 1);
    if (pick < words.size()) {
      text += words[pick];
    } else {
      // Zero to five bytes from 1 to 255: a zero byte would end the text early where it is passed
      // as a C string.
      for (int n = int(random() % 6); n > 0; --n) text += char(1 + random() % 255);
    }
    // Without the space two pieces run together, which is how "TableWidth=" and "FIXED" become one
    // setting.
    if (random() % 2) text += ' ';
  }
  return text;
}

class TableEditsFuzz : public EngineTest {
 protected:
  // A refused edit must leave the stored records equal to those read before it; an accepted one
  // must leave an item that a chunk taken afterwards can locate in.
  void Check(KavelRTChunk* chunk, uint16_t status, const std::vector<Bytes>& before) {
    if (status) {
      EXPECT_EQ(StoredRecords(), before) << "status " << status;
      return;
    }
    ReleaseChunks();
    KavelRTChunk* everything = Chunk("Everything");
    everything->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(everything->Status, 0);
    (void)chunk;
  }
};

// No particular status is expected, only that the status and the stored item agree. Each seed
// makes one edit on a new item.
TEST_F(TableEditsFuzz, EditsAnswerAStatusAndNeverCorruptTheItem) {
  const std::vector<std::string> table_words = {
      "RowCycleMilliseconds=", "500", "-1", "99999999999", "TableWidth=", "FIXED", "FIT_TO_WINDOW",
      "RowDisplay=", "TABS", "TableColor=", "red", "#12345", "TableName=", "\"quoted", "'", "|", "~",
      "CellBorderStyle=", "TabFont=", "Arial 400pt", "="};
  const std::vector<std::string> code_words = {"Sub Click", "End Sub", "@If(", "@True", "alert(1)", "\n", "'"};
  const std::vector<std::string> types = {"FORMULA", "formula", "LotusScript", "LOTUSCRIPT", "JAVASCRIPT",
                                          "VBSCRIPT", "", "JAVA"};
  const char* definitions[] = {"Everything", "Table 1", "Table 1; Row 2", "Graphic 1", "Text 1"};
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    // A generator per seed lets a failing round be repeated without the rounds before it.
    std::mt19937 random(seed);
    UseRecords(SmallTable());
    const std::vector<Bytes> before = StoredRecords();
    KavelRTChunk* chunk = Chunk(definitions[random() % 5]);
    uint16_t status = 0;
    switch (random() % 5) {
      case 0: {
        std::string code;
        // The bound is drawn again before each step, so short codes are the common ones and five
        // characters the most: a sixth would need a draw above 5.
        for (int i = 0; i < int(random() % 6); ++i) code += char(random() % 2 ? "NN0129x"[random() % 7] : 1 + random() % 255);
        chunk->AlterRichText(kActionSetCellBorders, 0, 0, 0, 0, code.data(), nullptr, nullptr, nullptr);
        status = chunk->Status;
        break;
      }
      case 1: {
        const std::string text = RandomText(random, table_words, 1 + random() % 8);
        status = chunk->ChangeTable(text.c_str(), uint16_t(text.size()));
        break;
      }
      case 2:
        // MergeCells returns nonzero on success, the reverse of a status. Rows and columns count
        // from 1, so a drawn 0 or 3 lies outside the table.
        status = chunk->MergeCells(uint16_t(random() % 4), uint16_t(random() % 4), uint16_t(random() % 4),
                                   uint16_t(random() % 4))
                     ? 0
                     : chunk->Status;
        break;
      case 3: {
        std::string value = RandomText(random, {"id", "class"}, random() % 4);
        chunk->AlterRichText(random() % 2 ? kActionSetHTMLValue : kActionGetHTMLValue, random() % 8, random() % 4,
                             0, 0, nullptr, value.data(), nullptr, nullptr);
        status = chunk->Status;
        break;
      }
      default: {
        const std::string code = RandomText(random, code_words, random() % 5);
        const std::string& type = types[random() % types.size()];
        const std::string options = RandomText(random, {"TabIndex=", "3", "CommonJavaScript=Yes"}, random() % 3);
        // The code length runs from 0 to one more than the text, so it may cut the code short or
        // take in its closing zero; the options length is exact.
        status = chunk->SetImageHotspot(type.c_str(), code.c_str(), uint16_t(random() % (code.size() + 2)),
                                        options.c_str(), random() % 2 ? "Circle" : nullptr,
                                        uint16_t(options.size()));
        break;
      }
    }
    Check(chunk, status, before);
  }
}

}  // namespace
}  // namespace enginetest
