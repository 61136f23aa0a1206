// Seeded fuzz of the arguments of the text, font, paragraph, doclink and
// search methods: every call answers a status, and an edit that fails
// leaves the stored item as it was.
#include <random>
#include <string>
#include <vector>

#include "rtchunk/rtchunk.h"
#include "format/statuses.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Calls randomly picked chunk methods with strings glued from option words, delimiters, wildcards
// and raw bytes. One body holds the targets: text, a button, a section title, a URL hotspot, a
// link and a table. A round picks a chunk, copies the stored records, makes one call and, on a
// nonzero status, compares the records with the copy. The seed is constant, so the same build
// repeats the same rounds.
const char* const kWords[] = {"+BOLD", "-ITALIC", "RED", "#FF00", "Arial", "12", "Justify=", "Right", "Center",
                              "LeftMargin=", "1.5", "Tabs=", "L1", "NONTEXT", "TEXT", "EVERYTHING", "URL",
                              "FORMULA", "HIDEWHEN", "*NONE*", "*none*", "0123456789ABCDEF", "{\"@unid\":",
                              "ENTIRE", "STARTS", "ends", "'", "\"", "|", "~", "=", ";", " ", "*", "?", "acme",
                              "List=", "Bullet", "Above=", "-1", "99999999", "\xC3\xA9", "\x01"};

std::string RandomText(std::mt19937& rng) {
  std::string text;
  const int pieces = int(rng() % 6);
  for (int i = 0; i < pieces; ++i) {
    // About one piece in four is a raw byte from 1 to 255. Zero is left out because the texts are
    // passed as C strings and would end there.
    if (rng() % 4 == 0) {
      text += char(1 + rng() % 255);
    } else {
      text += kWords[rng() % (sizeof kWords / sizeof *kWords)];
    }
  }
  return text;
}

CdStream FuzzBody() {
  CdStream body = CdStream::TextParagraphs({"acme one", "two acme"});
  body.Add(ButtonRecord("acme")).Add(SectionBarRecord("acme title"));
  body.Add(HotspotWithData(11, 0x1000, "http://acme")).Add(TextRecord("link")).Add(HotspotEndRecord());
  // The explicit length 14 keeps the embedded zeros: 4 bytes for "pop", 5 for "hint" and 5 for
  // "acme", terminators included.
  body.Add(InlineLinkRecord(LinkBytes(), std::string("pop\0hint\0acme\0", 14)));
  body.Add(ParagraphRecord()).Add(TableBeginRecord()).Add(TableCellRecord({})).Add(TextRecord("cell"));
  return body.Add(TableEndRecord());
}

using TextChangesFuzz = EngineTest;

TEST_F(TextChangesFuzz, RandomArgumentsGiveAStatus) {
  std::mt19937 rng(20261213);
  const char* definitions[] = {"Everything", "Text 2", "Table 1", "Paragraph 1", "Button 1", "Table 1; Row 1"};
  UseRecords(FuzzBody());
  for (int round = 0; round < 160; ++round) {
    // Edits pile up for 40 rounds before the body is built anew, so later calls meet records that
    // earlier ones have split or changed.
    if (round % 40 == 0) UseRecords(FuzzBody());
    SCOPED_TRACE(round);
    KavelRTChunk* chunk = Chunk(definitions[rng() % 6]);
    chunk->TextWildcards = uint16_t(rng() % 2);
    chunk->CaseSensitive = uint16_t(rng() % 2);
    const std::string a = RandomText(rng), b = RandomText(rng), c = RandomText(rng);
    const std::vector<Bytes> before = StoredRecords();
    // Stays 0 for the search cases, which answer an ordinal or a flag; the comparison below is
    // then skipped.
    uint16_t status = 0;
    switch (rng() % 8) {
      case 0: status = chunk->ChangeFont(a.c_str(), rng() % 2 ? b.c_str() : nullptr, int(rng() % 3)); break;
      case 1: status = chunk->ChangeParagraph(a.c_str(), rng() % 2 ? b.c_str() : nullptr, 0); break;
      case 2:
        // The stated lengths, 0 to 39, are drawn apart from the texts, so they can fall short of
        // them or run past their end.
        status = chunk->ReplaceTextW(a.c_str(), uint16_t(rng() % 40), b.c_str(), uint16_t(rng() % 40), c.c_str());
        break;
      case 3: status = chunk->HighlightText(a.c_str(), uint16_t(rng() % 5)); break;
      case 4:
        chunk->ChangeDoclinks(a.c_str(), b.c_str(), c.c_str(), b.c_str(), 0, a.c_str(), c.c_str(), a.c_str(),
                              b.c_str(), nullptr, 0, nullptr, c.c_str(), 0, nullptr, 0);
        status = chunk->Status;
        break;
      case 5: chunk->FontInUse(a.c_str()); break;
      case 6: chunk->FindNamedChunk(int(rng() % 2), a.c_str(), b.c_str(), uint16_t(rng() % 40), c.c_str(), nullptr);
        break;
      default: chunk->FindTextChunk(int(rng() % 2), a.c_str(), uint16_t(rng() % 40), b.c_str(), c.c_str()); break;
    }
    if (status) {
      EXPECT_EQ(StoredRecords(), before) << "status " << status;
    }
    plat::TIMEDATE id{};
    const int read = ParseReplicaIDText(&id, a.c_str(), int(rng() % 2), int(rng() % 2));
    EXPECT_TRUE(read == 0 || read == 1);
    ScopeFlagsOf(a.c_str());
  }
}

}  // namespace
}  // namespace enginetest
