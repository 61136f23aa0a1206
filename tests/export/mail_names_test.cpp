// Mail names and addresses: the bare address, the display name and the
// quoted mailbox that ExtractMailAddress makes, ScrubName, and their fuzz
// entry point over its corpus and seeded inputs.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "export/export.h"
#include "tests/support/fuzz_loops.h"

#define LLVMFuzzerTestOneInput MimeFileFuzzOne
#include "fuzz/mime_file_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

struct AddressCase {
  const char* text;
  const char* display_name;
  int display_mode;
  int changed;
  const char* result;
};

TEST(MailNames, ExtractMailAddressCases) {
  const AddressCase cases[] = {
      {"\"Jane Doe\" <jane@example.com>", nullptr, 0, 1, "jane@example.com"},
      {"jane@example.com", nullptr, 0, 0, "jane@example.com"},
      {"jane@example.com", nullptr, 1, 1, "jane"},
      {"<jane@example.com>  ", nullptr, 1, 1, "<jane@example.com>"},
      {"\"Doe, Jane\" <jd@example.com>", nullptr, 1, 1, "Doe  Jane"},
      {"Sales; Team <st@example.com>", nullptr, 1, 1, "Sales  Team"},
      {"<jane@example.com>", "Jane Doe", 0, 1, "\"Jane Doe\" <jane@example.com>"},
      {"<jane@localhost>", "Jane Doe", 0, 1, "jane@localhost"},
      {"\"a <b>\" <c@d.e>", nullptr, 0, 1, "c@d.e"},
      {"@host", nullptr, 1, 1, "@host"},
      {"", nullptr, 1, 0, ""},
      {"<a@b.c>", "Line\r\nBcc: x@y.z", 0, 1, "\"Line  Bcc: x@y.z\" <a@b.c>"},
  };
  for (const AddressCase& c : cases) {
    char text[256] = {};
    std::strncpy(text, c.text, sizeof text - 1);
    EXPECT_EQ(ExtractMailAddress(text, c.display_name, c.display_mode), c.changed) << c.text;
    EXPECT_STREQ(text, c.result) << c.text;
  }
}

TEST(MailNames, TextsOf256CharactersOrMoreAreLeftAlone) {
  std::string long_text(255, 'a');
  char text[300] = {};
  std::memcpy(text, long_text.data(), long_text.size());
  text[255] = 'b';
  EXPECT_EQ(ExtractMailAddress(text, nullptr, 1), 0);
  EXPECT_EQ(std::string(text), long_text + "b");
}

// A mailbox text too long for the in-place rewrite is rewritten whole.
TEST(MailNames, MailboxTextOfAnyLengthIsRewrittenWhole) {
  const std::string name(300, 'n');
  EXPECT_EQ(MailboxText("\"" + name + "\" <x@example.com>", 1), name);
  EXPECT_EQ(MailboxText("\"" + name + "\" <x@example.com>", 0), "x@example.com");
  EXPECT_EQ(MailboxText(name + "@example.com", 1), name);
  EXPECT_EQ(MailboxText(name, 0), name);
}

// An abbreviation longer than the output is cut before the character that
// would not fit whole (a three-byte character of the platform's set).
TEST(MailNames, AbbreviationsAreCutBetweenWholeCharacters) {
  const std::string head(253, 'a');
  std::string name = "CN=" + head + "\x10\x8A\xBF" + "/O=Acme";
  char out[256] = {};
  EXPECT_EQ(AbbreviateName(name.data(), out, sizeof out), head.size());
  EXPECT_EQ(std::string(out), head);
  EXPECT_EQ(AbbreviateName(name.data(), nullptr, 256), head.size());
  EXPECT_EQ(std::string(name.c_str()), head);
  char common[256] = {};
  EXPECT_EQ(GetCommonName(("CN=" + head + "\x10\x8A\xBF/O=Acme").c_str(), common, sizeof common), head.size());
  EXPECT_EQ(std::string(common), head);
}

TEST(MailNames, ScrubNameKeepsWhatAnAddressCarries) {
  char text[256] = "Sales Team (West) / R&D_1-2";
  EXPECT_STREQ(ScrubName(text), "Sales_Team_West__RD_1-2");
  char empty[4] = "";
  EXPECT_STREQ(ScrubName(empty), "");
}

TEST(MailNames, FuzzEntryOverCorpusAndSeededInputs) {
  const std::vector<std::string> corpus = testsupport::Corpus("mime_file");
  ASSERT_FALSE(corpus.empty());
  testsupport::RunSeeded(MimeFileFuzzOne, corpus, 6301, 300, "\"<>@.,; \r\n\\abcXYZ09_-\xC3\xA9\xff", 300);
}

}  // namespace
