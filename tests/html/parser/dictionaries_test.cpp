// The tag and attribute dictionaries: every static row and cached entry is
// found in the bucket that the dictionaries' hash names.
#include <set>
#include <string>
#include <vector>

#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

using DictionaryTest = ParserTest;

// The hash as the dictionaries define it, computed here on its own.
uint32_t Bucket(const std::string& name, uint32_t buckets, bool upper = false) {
  // Computes value + 31 * h for each character. For "td" that is 116 * 31 + 100 = 3696, and 3696 %
  // 397 = 123. The arithmetic is done unsigned so that long names wrap around instead of
  // overflowing a signed integer.
  int32_t h = 0;
  for (char c : name) {
    // Bytes from 0x80 up count as negative on every platform, whatever the signedness of plain
    // char.
    int32_t value = static_cast<signed char>(c);
    // Used for the option table alone, whose hash folds a to z to capitals.
    if (upper && value >= 'a' && value <= 'z') value -= 32;
    h = int32_t(uint32_t(value) + 31u * uint32_t(h));
  }
  // The remainder is taken unsigned, since a negative hash would otherwise give a negative bucket.
  return uint32_t(h) % buckets;
}

// Compares addresses, not names, so a second entry of the same name in the chain would not pass
// for the one that the lookup returned.
bool TagInBucket(const html_tag* entry, uint32_t bucket) {
  for (const html_tag* e = TagBucketHead(bucket); e; e = e->next) {
    if (e == entry) return true;
  }
  return false;
}

bool AttributeInBucket(const html_attribute_def* entry, uint32_t bucket) {
  for (const html_attribute_def* e = AttributeBucketHead(bucket); e; e = e->next) {
    if (e == entry) return true;
  }
  return false;
}

TEST_F(DictionaryTest, EveryStaticTagAndCachedTagIsInItsBucket) {
  // The static rows repeat some names, so the set gives the number of entries that the table
  // should hold.
  std::set<std::string> names;
  for (uint32_t i = 0; i < kStaticTagRowCount; ++i) {
    const std::string name = kStaticTagRows[i].name;
    SCOPED_TRACE(name);
    names.insert(name);
    const html_tag* entry = LookupTag(name.c_str());
    ASSERT_NE(entry, nullptr);
    // Checked in two ways: the entry hangs in the chain of the independently computed bucket, and
    // the dictionary's own hash agrees with it. Tags use 397 buckets and attributes 398, so the
    // two counts must not be mixed up.
    EXPECT_TRUE(TagInBucket(entry, Bucket(name, 397)));
    EXPECT_EQ(TagHash(name.c_str()), Bucket(name, 397));
  }
  EXPECT_EQ(kStaticTagRowCount, 126u);
  // Counting every chain finds what the lookups above cannot: a leftover duplicate hidden behind
  // the entry that is found first.
  size_t entries = 0;
  for (uint32_t b = 0; b < 397; ++b)
    for (const html_tag* e = TagBucketHead(b); e; e = e->next) ++entries;
  EXPECT_EQ(entries, names.size());  // ilayer, nolayer and button once each
  for (uint32_t i = 0; i < kCachedTagSlotCount; ++i) {
    SCOPED_TRACE(kCachedTagSlots[i].name);
    // Each slot is a pointer to a member of g_tags, so the loop covers the cached tags without
    // naming them. The cached pointer must be the dictionary's own entry, because tags are
    // compared by address.
    const html_tag* cached = g_tags.*kCachedTagSlots[i].slot;
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached, LookupTag(kCachedTagSlots[i].name));
  }
  // The entry shared by elements of XML input. It has no name, so it is checked here and not
  // through a lookup.
  ASSERT_NE(g_xml_tag, nullptr);
  EXPECT_EQ(g_xml_tag->name, nullptr);
  EXPECT_EQ(g_xml_tag->versions, 0x1Fu);
  EXPECT_EQ(g_xml_tag->model, 0x8u);
}

TEST_F(DictionaryTest, TagEdgeCases) {
  EXPECT_EQ(LookupTag("TABLE"), nullptr);
  const html_tag* button = LookupTag("button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->versions, 0x1Cu);
  EXPECT_EQ(button->model, 0x10011u);
  EXPECT_EQ(button->build, BuildInlineContent);
  EXPECT_EQ(LookupTag("ilayer")->model, 0x10u);
  EXPECT_EQ(LookupTag("nolayer")->model, 0x20018u);
  EXPECT_EQ(LookupTag("img")->checker, CheckImgElement);
  EXPECT_EQ(LookupTag("pre")->build, BuildPreformattedContent);

  // A declared name gets the versions 0x1C0 and a model made of 0x140000 plus one bit for its
  // kind: 0x10 for inline, 0x1 for empty and 0x8 for block, as the declarations below show.
  const html_tag* declared = DeclareInlineTag("o:p");
  ASSERT_NE(declared, nullptr);
  EXPECT_EQ(LookupTag("o:p"), declared);
  EXPECT_EQ(declared->model, 0x140010u);
  EXPECT_EQ(declared->versions, 0x1C0u);
  // Declaring a built-in name changes its entry in place, so g_tags.p stays valid. The resulting
  // model 0x548018 contains all of 0x140010 and still has the block bit 0x8, and the build routine
  // stays the one for blocks.
  EXPECT_EQ(DeclareInlineTag("p"), g_tags.p);
  EXPECT_EQ(g_tags.p->model, 0x548018u);
  EXPECT_EQ(g_tags.p->build, BuildBlockContent);
  EXPECT_EQ(g_tags.p->checker, nullptr);
  EXPECT_EQ(DeclareEmptyTag("x-e")->model, 0x140001u);
  EXPECT_EQ(DeclareBlockTag("x-b")->model, 0x140008u);
  EXPECT_EQ(DeclarePreTag("x-p")->build, BuildPreformattedContent);

  html_node* table = NewElement("table");
  html_node* unknown = NewElement("blah");
  EXPECT_EQ(table->tag, g_tags.table);
  EXPECT_EQ(unknown->tag, nullptr);
  EXPECT_EQ(AssignNodeTag(unknown), 0);
  // A zeroed node is no start tag and has no element name; the tag functions must answer 0 or null
  // for it.
  html_node text{};
  EXPECT_EQ(AssignNodeTag(&text), 0);
  EXPECT_EQ(GetTagBuildRoutine(table), BuildTableContent);
  EXPECT_EQ(GetTagBuildRoutine(unknown), nullptr);
  EXPECT_EQ(GetTagBuildRoutine(&text), nullptr);
  // Set only after the HTML expectations, because the option is global. From here on known and
  // unknown names alike get g_xml_tag, and the assignment replaces the tag that table already had.
  g_parser_options.input_xml = 1;
  EXPECT_EQ(AssignNodeTag(table), 1);
  EXPECT_EQ(table->tag, g_xml_tag);
  EXPECT_EQ(AssignNodeTag(unknown), 1);
  EXPECT_EQ(unknown->tag, g_xml_tag);
  DestroyNodeList(table);
  DestroyNodeList(unknown);

  html_lexer lexer = NewTestLexer();
  // In these rows the result is the lowest bit set within 0x1F: 0x1C gives 0x04 and 0x18 gives
  // 0x08. 0x1C0 has no bit in that range and gives 0.
  for (auto [versions, likely] : {std::pair{0x1Cu, 0x04u}, {0x1C0u, 0u}, {0x1DFu, 0x01u}, {0x18u, 0x08u}}) {
    lexer.versions = versions;
    EXPECT_EQ(LikelyHtmlVersion(&lexer), likely) << versions;
  }
}

TEST_F(DictionaryTest, KnownTagNamesAlsoBeforeStartUp) {
  // Takes the dictionaries away, so the answers cannot come from them or from declared names.
  ShutdownHtmlParser();
  EXPECT_EQ(IsKnownTagName("w:wrap"), 1);
  EXPECT_EQ(IsKnownTagName("table"), 1);
  EXPECT_EQ(IsKnownTagName("Body"), 0);
  EXPECT_EQ(IsKnownTagName("o:p"), 0);
  EXPECT_EQ(IsKnownTagName(nullptr), 0);
  // The sectioning blocks the dictionary reads are no element names of the
  // versions it knows: an item named so keeps its name.
  for (const char* name : {"header", "main", "section", "article", "figcaption"}) EXPECT_EQ(IsKnownTagName(name), 0) << name;
}

TEST_F(DictionaryTest, EveryStaticAttributeAndCachedAttributeIsInItsBucket) {
  for (uint32_t i = 0; i < kStaticAttributeRowCount; ++i) {
    const std::string name = kStaticAttributeRows[i].name;
    SCOPED_TRACE(name);
    const html_attribute_def* entry = LookupAttribute(name.c_str());
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(AttributeInBucket(entry, Bucket(name, 398)));
    // Versions and checker are compared with the row itself, so a repeated name with differing
    // values would fail here.
    EXPECT_EQ(entry->versions, kStaticAttributeRows[i].versions);
    EXPECT_EQ(entry->checker, kStaticAttributeRows[i].checker);
    // The flag is not taken from the rows: these three names are the full list, and a fourth needs
    // a change here too.
    const bool no_wrap = name == "alt" || name == "value" || name == "content";
    EXPECT_EQ(entry->no_wrap, no_wrap ? 1 : 0);
  }
  for (uint32_t i = 0; i < kCachedAttributeSlotCount; ++i) {
    SCOPED_TRACE(kCachedAttributeSlots[i].name);
    const html_attribute_def* cached = g_attrs.*kCachedAttributeSlots[i].slot;
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached, LookupAttribute(kCachedAttributeSlots[i].name));
  }
  EXPECT_EQ(IsScriptAttribute("onclick"), 1);
  EXPECT_EQ(IsUrlAttribute("href"), 1);
  EXPECT_EQ(IsUrlAttribute("alt"), 0);
  EXPECT_EQ(IsUrlAttribute("nope"), 0);
  // Marking an unknown name creates its entry, with the versions 0x1C0. Marking is kept per entry,
  // so href stays unmarked.
  MarkAttribute("data-new");
  EXPECT_EQ(IsMarkedAttribute("data-new"), 1);
  EXPECT_EQ(LookupAttribute("data-new")->versions, 0x1C0u);
  EXPECT_EQ(IsMarkedAttribute("href"), 0);
}

// Declaring far more names than the built-in ones: every name, built-in or
// declared, is still found as the entry of its bucket's chain, and near
// misses are not.
TEST_F(DictionaryTest, LookupsHoldAfterManyDeclarations) {
  // 3000 names over 397 buckets make chains of more than seven entries on average, so a lookup has
  // to get past many others.
  constexpr int kDeclared = 3000;
  std::vector<std::string> names;
  for (int i = 0; i < kDeclared; ++i) names.push_back("x-name-" + std::to_string(i));
  // The operation returns 0 only when it ran to its end, so every declaration is in place before
  // the lookups start.
  ASSERT_EQ(RunHtmlParserOperation([&] {
              for (const std::string& name : names) {
                DeclareBlockTag(name.c_str());
                MarkAttribute(name.c_str());
              }
            }),
            0);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const html_tag* tag = LookupTag(name.c_str());
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(tag->name, name.c_str());
    EXPECT_TRUE(TagInBucket(tag, Bucket(name, 397)));
    const html_attribute_def* attribute = LookupAttribute(name.c_str());
    ASSERT_NE(attribute, nullptr);
    EXPECT_STREQ(attribute->name, name.c_str());
    EXPECT_EQ(attribute->mark, 1);
    EXPECT_TRUE(AttributeInBucket(attribute, Bucket(name, 398)));
  }
  for (uint32_t i = 0; i < kStaticTagRowCount; ++i) {
    const html_tag* tag = LookupTag(kStaticTagRows[i].name);
    ASSERT_NE(tag, nullptr) << kStaticTagRows[i].name;
    EXPECT_STREQ(tag->name, kStaticTagRows[i].name);
  }
  for (uint32_t i = 0; i < kStaticAttributeRowCount; ++i) {
    const html_attribute_def* attribute = LookupAttribute(kStaticAttributeRows[i].name);
    ASSERT_NE(attribute, nullptr) << kStaticAttributeRows[i].name;
    EXPECT_EQ(attribute->checker, kStaticAttributeRows[i].checker);
  }
  // Each name is close to a real one: other case, a declared name cut short, lengthened or
  // followed by a blank, and the empty name. The highest declared name is x-name-2999.
  for (const char* miss : {"X-NAME-1", "x-name-", "x-name-30000", "x-name-1 ", "", "Table", "hreff"}) {
    EXPECT_EQ(LookupTag(miss), nullptr) << miss;
    EXPECT_EQ(LookupAttribute(miss), nullptr) << miss;
  }
  // A new start forgets the declared names.
  ShutdownHtmlParser();
  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  EXPECT_EQ(LookupTag(names.back().c_str()), nullptr);
  EXPECT_EQ(LookupAttribute(names.back().c_str()), nullptr);
  EXPECT_EQ(LookupTag("table"), g_tags.table);
}

// Running out of memory part way through declarations (also while the
// dictionaries grow) abandons the operation and leaves no parser block
// behind; the next start builds working dictionaries.
TEST_F(DictionaryTest, MemoryFailureWhileDeclaringLeavesNothing) {
  // The count is taken with the parser shut down, so it includes no dictionary blocks.
  ShutdownHtmlParser();
  const size_t blocks_before = HtmlLiveBlockCount();
  // The number of allocations that succeed before one fails. 0 fails the very first declaration,
  // and the larger values reach further into the growing dictionaries. The loop below must
  // allocate more than the largest value, or the status would be 0.
  for (int64_t successes : {0, 1, 150, 400, 1000, 2500}) {
    SCOPED_TRACE(successes);
    const plat::STATUS status = RunHtmlParserOperation([&] {
      InitHtmlParser();
      // Armed after InitHtmlParser, so that start-up succeeds and the failure falls among the
      // declarations.
      HtmlFailAllocationAfter(successes);
      for (int i = 0; i < 1000; ++i) {
        const std::string name = "y-" + std::to_string(i);
        DeclareInlineTag(name.c_str());
        MarkAttribute(name.c_str());
      }
    });
    // Turns the failure off again before anything else allocates; the restart below depends on it.
    HtmlFailAllocationAfter(-1);
    EXPECT_EQ(status, 257);
    // The dictionaries were built inside the abandoned operation, so they must be gone as well,
    // not just the declared names.
    EXPECT_EQ(HtmlLiveBlockCount(), blocks_before);
    ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
    EXPECT_EQ(LookupTag("y-0"), nullptr);
    EXPECT_EQ(LookupTag("td"), g_tags.td);
    EXPECT_EQ(LookupAttribute("href"), g_attrs.href);
    // Goes back to the state in which blocks_before was taken, ready for the next round.
    ShutdownHtmlParser();
  }
}

TEST_F(DictionaryTest, EveryOptionIsInItsBucketOnce) {
  for (uint32_t i = 0; i < kOptionRowCount; ++i) {
    const std::string name = kOptionRows[i].name;
    SCOPED_TRACE(name);
    EXPECT_EQ(LookupOption(name.c_str()), &kOptionRows[i]);
    int found = 0;
    const uint32_t bucket = Bucket(name, 137, true);
    // Walks the bucket by index until it yields null and counts the row, so that one entered twice
    // would show.
    for (uint32_t k = 0; OptionBucketHead(bucket, k); ++k) found += OptionBucketHead(bucket, k) == &kOptionRows[i];
    EXPECT_EQ(found, 1);
  }
  // The hash ignores case, so "WRAP" falls into the same bucket as "wrap". Only the case-sensitive
  // comparison of names rejects it.
  EXPECT_EQ(LookupOption("WRAP"), nullptr);
  EXPECT_EQ(LookupOption("nothing"), nullptr);
}

TEST_F(DictionaryTest, EveryEntityIsInItsBucket) {
  // The list ends at a row without a name. Entries are nodes apart from the rows, so the code is
  // compared here and not the address, as it is for options.
  for (const html_entity* row = g_entity_list; row->name; ++row) {
    SCOPED_TRACE(row->name);
    const html_entity_node* entry = LookupEntity(row->name);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->code, row->code);
    bool found = false;
    for (const html_entity_node* e = EntityBucketHead(Bucket(row->name, 797)); e; e = e->next) found |= e == entry;
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace parser_test
