// Document-ID texts: note IDs in hexadecimal and universal IDs.
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "rtitem/connection.h"

namespace {

TEST(DocumentIdText, NoteIdForms) {
  struct Case {
    const char* text;
    uint32_t note_id;
  } cases[] = {
      {"1A2", 0x1A2},
      {"1a2", 0x1A2},
      {"", 0},
      {"N:1A2", 0x1A2},                // "N" drops the first two characters
      {"NT00000000001A2", 0x1A2},      // 15 characters
      {"N", 0},
      {"NT00000000000001A2", 0x1A2},   // 18 characters beginning with N
      {"n1A2", 0},                     // lower case is read as it stands
      {"1A2Z99", 0x1A2},               // reading stops at a non-digit
      {"FFFFFFFF", 0xFFFFFFFF},
      {"123456789ABCDEF0", 0x9ABCDEF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    uint32_t note_id = 12345;
    plat::UNIVERSALNOTEID unid{};
    ASSERT_EQ(ReadDocumentIDText(c.text, &note_id, &unid), DocumentIdKind::kNoteId);
    EXPECT_EQ(note_id, c.note_id);
  }
}

TEST(DocumentIdText, UniversalIdIsReadInFourGroups) {
  uint32_t note_id = 0;
  plat::UNIVERSALNOTEID unid{};
  ASSERT_EQ(ReadDocumentIDText("0123456789ABCDEFfedcba9876543210", &note_id, &unid),
            DocumentIdKind::kUniversalId);
  EXPECT_EQ(unid.File.Innards[1], 0x01234567u);
  EXPECT_EQ(unid.File.Innards[0], 0x89ABCDEFu);
  EXPECT_EQ(unid.Note.Innards[1], 0xFEDCBA98u);
  EXPECT_EQ(unid.Note.Innards[0], 0x76543210u);
}

TEST(DocumentIdText, OtherLengthsAreRefused) {
  for (const char* text : {"12345678901234567", "N1234567890123456789", "123456789012345678",
                           "0123456789ABCDEF0123456789ABCDEF0", static_cast<const char*>(nullptr)}) {
    uint32_t note_id = 7;
    plat::UNIVERSALNOTEID unid{};
    EXPECT_EQ(ReadDocumentIDText(text, &note_id, &unid), DocumentIdKind::kRefused)
        << (text ? text : "null");
    EXPECT_EQ(note_id, 7u);
  }
}

// Random texts of every length around the accepted ones: each is read or
// refused by its length alone, and reading never passes the text's end.
TEST(DocumentIdText, SeededFuzz) {
  std::mt19937 rng(0xD0C1D);
  const char alphabet[] = "0123456789abcdefABCDEFNnxZ: -";
  for (int round = 0; round < 5000; ++round) {
    const size_t length = rng() % 40;
    std::string text(length, ' ');
    for (char& c : text) c = alphabet[rng() % (sizeof alphabet - 1)];
    uint32_t note_id = 0;
    plat::UNIVERSALNOTEID unid{};
    const DocumentIdKind kind = ReadDocumentIDText(text.c_str(), &note_id, &unid);
    const bool note_form = length <= 16 || (length == 18 && text[0] == 'N');
    const DocumentIdKind expected = note_form      ? DocumentIdKind::kNoteId
                                    : length == 32 ? DocumentIdKind::kUniversalId
                                                   : DocumentIdKind::kRefused;
    ASSERT_EQ(kind, expected) << text;
  }
}

}  // namespace
