// The entity list, its dictionary and the look-ups between characters and
// entity names, with the symbol-font tables.
#include <random>
#include <set>
#include <vector>
#include <string>

#include "platform/charset.h"
#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

using EntityTest = ParserTest;

TEST_F(EntityTest, CodesFromReferences) {
  // The references carry no closing semicolon, and 0 means no character was read. Digits are taken
  // up to the first that does not fit, so "&#12ab" gives 12, and only a small x opens a
  // hexadecimal number. A number too large comes back as 0x110000, one past the last Unicode code
  // point: 4294967297 is 2^32 + 1 and would otherwise wrap to 1 in 32 bits, as 0x100000041 would
  // wrap to the letter A.
  const std::pair<const char*, uint32_t> cases[] = {
      {"&nbsp", 32},  {"&amp", 38},   {"&euro", 8364}, {"&Alpha", 913}, {"&alpha", 945},
      {"&bogus", 0},  {"&#x41", 65},  {"&#X41", 0},    {"&#65", 65},    {"&#", 0},
      {"&#x", 0},     {"&#xfF", 255}, {"&#12ab", 12},  {"amp", 0},      {"&", 0},
      {"&AMP", 38},   {"&#4294967297", 0x110000}, {"&#x100000041", 0x110000}, {"&Amacr", 256}, {"&hellip", 8230}, {"&Afr", 0x1D504},
      {"&NotEqualTilde", 0},  // names two characters: stays text
  };
  for (const auto& [text, code] : cases) EXPECT_EQ(EntityCodeFromText(text), code) << text;
  EXPECT_EQ(EntityCodeFromText(nullptr), 0u);
}

// The list and the names beyond it are HTML's whole set of names, each
// once; only the list's names are printed.
TEST_F(EntityTest, TheDictionaryHoldsEveryHtmlName) {
  std::set<std::string> names;
  for (const html_entity* row = g_entity_list; row->name; ++row) names.insert(row->name);
  uint32_t more = 0;
  for (const html_entity_name* row = g_more_entity_names; row->name; ++row, ++more) {
    // The set already holds the printed list's names, so a failed insert catches a name repeated
    // within this table as well as one that stands in both.
    EXPECT_TRUE(names.insert(row->name).second) << row->name;
    const html_entity_node* entry = LookupEntity(row->name);
    ASSERT_NE(entry, nullptr) << row->name;
    EXPECT_EQ(entry->code, row->code) << row->name;
  }
  EXPECT_EQ(more, kMoreEntityNameCount);
  // With no name repeated, the 252 names of the printed list leave 1780 for the second table.
  EXPECT_EQ(names.size(), 2032u);
  EXPECT_EQ(EntityNameFromCode(256), nullptr);  // Amacr is read, not printed
}

TEST_F(EntityTest, NamesFromCodes) {
  // The no-break space is listed under 32, the code "&nbsp" reads as, so 160 finds no name.
  EXPECT_EQ(EntityNameFromCode(160), nullptr);
  EXPECT_STREQ(EntityNameFromCode(32), "nbsp");
  EXPECT_STREQ(EntityNameFromCode(8364), "euro");
  EXPECT_STREQ(EntityNameFromCode(233), "eacute");
  EXPECT_EQ(EntityNameFromCode(0), nullptr);
}

TEST_F(EntityTest, TheListHoldsTheHtmlEntitySets) {
  std::set<std::string> names;
  uint32_t rows = 0;
  for (const html_entity* row = g_entity_list; row->name; ++row, ++rows) names.insert(row->name);
  // Equal counts of rows and of distinct names show that no name is listed twice.
  EXPECT_EQ(rows, 252u);
  EXPECT_EQ(names.size(), 252u);
  // These positions pin the order of HTML 4's three sets: 96 Latin-1 names, then 124 symbols from
  // fnof to diams, then 32 special characters, 252 together.
  EXPECT_STREQ(g_entity_list[0].name, "nbsp");
  EXPECT_STREQ(g_entity_list[95].name, "yuml");
  EXPECT_STREQ(g_entity_list[96].name, "fnof");
  EXPECT_STREQ(g_entity_list[219].name, "diams");
  EXPECT_STREQ(g_entity_list[220].name, "quot");
  EXPECT_STREQ(g_entity_list[251].name, "euro");
  for (const char* name : {"quot", "amp", "lt", "gt", "nbsp"}) {
    const html_entity_node* entry = LookupEntity(name);
    ASSERT_NE(entry, nullptr);
    for (const html_entity* row = g_entity_list; row->name; ++row) {
      if (std::string(row->name) == name) {
        // These five can be looked up but carry no host text, which is why the tests that read
        // host_text must allow for null.
        EXPECT_EQ(row->host_text, nullptr) << name;
      }
    }
  }
}

// Each host text is the LMBCS form of its character: the platform's
// character-set service reads it back as that code point.
TEST_F(EntityTest, HostTextsAreTheCharactersInLmbcs) {
  // The euro's bytes are the group byte 0x14 followed by its code point, 0x20AC, high byte first.
  const std::pair<const char*, std::string> examples[] = {
      {"iexcl", "\xAD"}, {"eacute", "\x82"}, {"Alpha", std::string("\x02\xA4", 2)},
      {"euro", std::string("\x14\x20\xAC", 3)}};
  for (const auto& [name, bytes] : examples) {
    for (const html_entity* row = g_entity_list; row->name; ++row) {
      if (std::string(row->name) != name) continue;
      ASSERT_NE(row->host_text, nullptr) << name;
      EXPECT_EQ(std::string(row->host_text, row->host_size), bytes) << name;
    }
  }
  for (const html_entity* row = g_entity_list; row->name; ++row) {
    if (!row->host_text) continue;
    const std::string utf8 = plat::LmbcsToUtf8(std::string(row->host_text, row->host_size));
    // Decodes the UTF-8 by hand. The euro, E2 82 AC, gives 0x2000 + 0x80 + 0x2C = 0x20AC, or 8364.
    // An empty or longer result leaves 0, which then fails against the row's code.
    uint32_t code = 0;
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    if (utf8.size() == 1) code = u[0];
    else if (utf8.size() == 2) code = (u[0] & 0x1Fu) << 6 | (u[1] & 0x3Fu);
    else if (utf8.size() == 3) code = (u[0] & 0x0Fu) << 12 | (u[1] & 0x3Fu) << 6 | (u[2] & 0x3Fu);
    EXPECT_EQ(code, row->code) << row->name;
  }
}

TEST_F(EntityTest, NamesFromHostCharacters) {
  // The name is the return value, while the buffer receives the decimal reference without its
  // ampersand and semicolon. The starting text shows that the buffer is really written.
  char out[16] = "junk";
  EXPECT_STREQ(EntityNameFromChar(nullptr, "\x82", 1, out), "eacute");
  EXPECT_STREQ(out, "#233");
  EXPECT_STREQ(EntityNameFromChar(plat::NlsProcessInfo(), "\x14\x20\xAC", 3, out), "euro");
  EXPECT_STREQ(out, "#8364");
  EXPECT_STREQ(EntityNameFromChar(nullptr, "\x02\xA4", 2, nullptr), "Alpha");
  // Refilled so that the next check can tell an emptied buffer from an untouched one.
  std::strcpy(out, "junk");
  EXPECT_EQ(EntityNameFromChar(nullptr, "A", 1, out), nullptr);
  EXPECT_STREQ(out, "");
  // The group byte 0x14 needs two more bytes, so a character cut short has no name.
  EXPECT_EQ(EntityNameFromChar(nullptr, "\x14\x20", 2, out), nullptr);
  EXPECT_EQ(EntityNameFromChar(nullptr, "", 0, out), nullptr);
}

// Seeded random references and characters: answers, never reads past them.
TEST_F(EntityTest, RandomReferencesAndCharacters) {
  // The fixed seed gives the same inputs on each run, so a failure can be repeated.
  std::mt19937 random(1404);
  const std::string alphabet = "&#xX0123456789abcdefABCDEFlmnopqrstuvwxyz;\x80\xFF";
  for (int round = 0; round < 3000; ++round) {
    std::string text = round % 3 ? "&" : "";
    const size_t length = random() % 16;
    for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    const uint32_t code = EntityCodeFromText(text.c_str());
    // Only named references are compared with the dictionary; numeric ones and a lone ampersand
    // just have to return.
    if (text.size() > 1 && text[0] == '&' && text[1] != '#') {
      const html_entity_node* entry = LookupEntity(text.c_str() + 1);
      EXPECT_EQ(code, entry ? entry->code : 0u) << text;
    }
    // One to three bytes with no terminator after them, so the length passed is the only thing
    // that marks the end.
    std::vector<char> bytes(1 + random() % 3);
    for (char& b : bytes) b = char(random());
    char out[16];
    const char* name = EntityNameFromChar(nullptr, bytes.data(), uint32_t(bytes.size()), out);
    if (!name) {
      EXPECT_STREQ(out, "");
    }
    // Kinds 0, 6 and 7 have no table, so the random range also covers the refusals.
    EntityNameFromCodePageChar(uint8_t(random()), int32_t(random() % 8), int(random() % 2));
  }
}

TEST(SymbolFonts, NamesAndReferences) {
  struct Case {
    uint8_t byte;
    int32_t kind;
    int prefer_name;
    const char* expected;
  };
  // The name is given only where it is preferred and there is one: 0x27 of kind 5 yields "#8717"
  // either way. Null stands for a byte without a substitute or a kind outside 1 to 5.
  const Case cases[] = {
      {0x41, 5, 1, "Alpha"},    {0x41, 5, 0, "#913"},     {0x22, 5, 1, "forall"},  {0x22, 5, 0, "#8704"},
      {0xF0, 5, 1, "euro"},     {0xF0, 5, 0, "#8364"},    {0x27, 5, 1, "#8717"},   {0x27, 5, 0, "#8717"},
      {0x21, 1, 0, "#x1F589"},  {0x21, 1, 1, "#x1F589"},  {0x21, 2, 0, "#x1F58A"}, {0x21, 3, 0, "#x2B60"},
      {0x21, 4, 0, "#x2B60"},   {0x20, 1, 1, "nbsp"},     {0x20, 1, 0, nullptr},   {0x30, 5, 1, nullptr},
      {0x41, 6, 1, nullptr},    {0x41, 0, 1, nullptr},    {0xFF, 5, 0, nullptr},   {0x00, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = EntityNameFromCodePageChar(c.byte, c.kind, c.prefer_name);
    if (!c.expected) {
      EXPECT_EQ(got, nullptr) << int(c.byte) << " " << c.kind;
    } else {
      EXPECT_STREQ(got, c.expected) << int(c.byte) << " " << c.kind;
    }
  }
}

TEST(SymbolFonts, TablesAreSortedAndEnded) {
  const std::pair<int32_t, size_t> sizes[] = {{1, 222}, {2, 216}, {3, 207}, {4, 207}, {5, 153}};
  for (const auto& [kind, size] : sizes) {
    const symbol_char_row* row = SymbolFontTable(kind);
    ASSERT_NE(row, nullptr);
    size_t count = 0;
    int previous = 0;
    // A zero byte ends each table, so byte 0 cannot have a row of its own. Starting from 0, the
    // strict comparison also rules out duplicates.
    for (; row->byte; ++row, ++count) {
      EXPECT_GT(row->byte, previous) << kind;
      EXPECT_NE(row->reference, nullptr);
      previous = row->byte;
    }
    EXPECT_EQ(count, size) << kind;
  }
  // Kinds 3 and 4 share one table, not two equal copies, hence the same count of 207 above.
  EXPECT_EQ(SymbolFontTable(3), SymbolFontTable(4));
}

}  // namespace
}  // namespace parser_test
