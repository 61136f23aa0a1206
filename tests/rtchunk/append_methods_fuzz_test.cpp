// Seeded fuzz of the arguments of the append, value and property methods:
// property names and Name=value lists, table and column option texts,
// note-ID texts and JSON texts. Every call answers a status (or a text), and
// the item still loads whole afterwards.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "richtext/engine/property_tables.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace {

using testsupport::CdStream;

// Feeds randomly built arguments to chunk methods and checks statuses, length limits and that the
// item still loads. Texts are strung together from these fragments and single random bytes, so
// many come close to valid syntax without being valid. Each test seeds its own generator with a
// fixed number and keeps changing one item, so later rounds work on what earlier ones left.
// ExpectLoads closes each test.
const char* const kWords[] = {"Width=", "50%", "96px", "-3", "0", "1e308", "px", "%", "PixelMultiplier=",
                              "DefaultWidthUnit=", "TableWidth=", "Fit", "HideFormula=", "'@If('", "'1=1'",
                              "CellColor=", "RED", "Text=", "LinkURL=", "=", ";", " ", "'", "\"", "|", "~",
                              "NT", "N", "0123456789ABCDEF", "FFFFFFFF", "{", "}", "[", "]", ":", ",", "\\",
                              "\"@unid\"", "null", "true", "1.5", "\xC3\xA9", "\x01", "ActionFormula=",
                              "HideFormula", "SectionTitle=", "CellHTMLOther=", "width='"};

// Joins 0 to max_pieces - 1 pieces, so the default 8 gives at most seven and an empty text is
// possible. max_pieces must be above zero because it is the divisor.
std::string RandomText(std::mt19937& rng, int max_pieces = 8) {
  std::string text;
  const int pieces = int(rng() % max_pieces);
  for (int i = 0; i < pieces; ++i) {
    // Bytes run from 1 to 255; leaving out zero keeps c_str() from cutting the text short.
    if (rng() % 5 == 0) text += char(1 + rng() % 255);
    else text += kWords[rng() % (sizeof kWords / sizeof *kWords)];
  }
  return text;
}

// A property name: a row's name mangled, or random text.
std::string RandomName(std::mt19937& rng) {
  const auto table = ChunkPropertyTable();
  // The modulus leaves out the table's last row and needs a table of at least two rows.
  std::string name = table[rng() % (table.size() - 1)].name;
  switch (rng() % 4) {
    case 0: return name;
    // The cut length runs from 0 to the full size, so both the empty and the whole name occur.
    case 1: return name.substr(0, rng() % (name.size() + 1));
    case 2: return name + RandomText(rng, 3);
    default: return RandomText(rng);
  }
}

class AppendMethodsFuzz : public enginetest::EngineTest {
 protected:
  AppendMethodsFuzz() { UseRecords(CdStream::TextParagraphs({"one", "two"})); }
  void ExpectLoads() { EXPECT_EQ(Chunk("Everything")->Exists(), 1); }
};

TEST_F(AppendMethodsFuzz, PropertyNamesAndLists) {
  std::mt19937 rng(3037);
  KavelRTChunk* chunk = Chunk("Text 1");
  for (int i = 0; i < 300; ++i) {
    const std::string name = RandomName(rng);
    const std::string value = RandomText(rng);
    char buffer[16];
    // Sizes run from 0 to 16, never above the buffer; size 0 goes with a null buffer, and then the
    // returned length is not checked.
    const uint16_t size = uint16_t(rng() % 17);
    const uint16_t length = chunk->GetPropertyText(name.c_str(), size ? buffer : nullptr, size);
    if (size) {
      EXPECT_LT(length, size);
    }
    chunk->GetPropertyNumber(name.c_str(), rng() % 2 ? "Text 2" : nullptr);
    const int set = chunk->SetPropertyText(name.c_str(), rng() % 3 ? value.c_str() : nullptr, 0);
    EXPECT_TRUE(set == 0 || set == 1) << name;
    const uint16_t number_set = chunk->SetPropertyNumber(name.c_str(), double(int(rng() % 5) - 2));
    EXPECT_LE(number_set, 1);
  }
  ExpectLoads();
}

TEST_F(AppendMethodsFuzz, TableAndColumnOptionTexts) {
  std::mt19937 rng(3038);
  item_->DefaultTableWidth = uint16_t(rng() % 20000);
  for (int i = 0; i < 60; ++i) {
    const std::string properties = RandomText(rng);
    std::string columns[3] = {RandomText(rng), RandomText(rng), RandomText(rng)};
    KavelRTChunk* chunk = Chunk(rng() % 2 ? "Everything" : "Text 1");
    // Up to two rows and three columns, zero included; three column texts are passed even when the
    // table has fewer columns.
    const uint16_t status = chunk->AppendTable(uint16_t(rng() % 3), uint16_t(rng() % 4), properties.c_str(),
                                               columns[0].c_str(), columns[1].c_str(), columns[2].c_str());
    EXPECT_EQ(chunk->AppendFlag, 1u);
    (void)status;
    // Holds after refused calls too, so no cell text is left in the session's globals for the next
    // round.
    EXPECT_EQ(session_.Globals->CellTexts[0], nullptr);
    // a random row place may be refused; only the loads checked below matter
    if (Chunk("Table 1")->Exists()) (void)Chunk("Table 1")->AppendRow(int(rng() % 2), uint16_t(rng() % 4), columns[0].c_str());
  }
  ExpectLoads();
}

TEST_F(AppendMethodsFuzz, NoteIdTexts) {
  std::mt19937 rng(3039);
  const std::string path = db_.path();
  KavelRTChunk* chunk = Chunk("Everything");
  for (int i = 0; i < 100; ++i) {
    std::string id = RandomText(rng, 4);
    if (rng() % 3 == 0) {
      char own[24];
      // The longer form is NT plus 16 hex digits, 18 characters, and fits the buffer with its
      // terminator; 0x8FA becomes NT00000000000008FA.
      std::snprintf(own, sizeof own, rng() % 2 ? "NT%016X" : "%X", unsigned(note_id_));
      id = own;
    }
    const uint16_t status = chunk->AppendRTItem("", path.c_str(), id.c_str(), rng() % 2 ? "Body" : "Other");
    // 18 is the length of that longer form, so any longer text must be answered as not found.
    if (id.size() > 18) {
      EXPECT_EQ(status, kStatusNotFound) << id;
    }
  }
  ExpectLoads();
}

TEST_F(AppendMethodsFuzz, JsonTexts) {
  std::mt19937 rng(3040);
  KavelRTChunk* chunk = Chunk("Everything");
  for (int i = 0; i < 300; ++i) {
    const std::string json = RandomText(rng, 12);
    char* result = chunk->AppendFieldsWithJSON(json.c_str(), nullptr, nullptr, nullptr);
    if (result) {
      EXPECT_LT(std::strlen(result), 4096u);
      // A returned text belongs to the caller and goes back through the session, after its length
      // has been read.
      session_.KavelDeallocPtr(result);
    }
  }
  ExpectLoads();
}

}  // namespace
