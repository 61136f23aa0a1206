// The parser's lifecycle, its memory and fatal-error path, and its string
// routines.
#include <cstring>
#include <memory>

#include "html/parser/frame_stack.h"
#include "html/parser/printer.h"
#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

using RuntimeTest = ParserTest;

// The look-ups of every dictionary answer as after the first start-up.
void ExpectDictionariesAnswer() {
  ASSERT_NE(g_tags.table, nullptr);
  EXPECT_EQ(LookupTag("table"), g_tags.table);
  EXPECT_EQ(LookupAttribute("href"), g_attrs.href);
  EXPECT_EQ(EntityCodeFromText("&amp"), 38u);
  EXPECT_EQ(EntityCodeFromText("&nbsp"), 32u);
  EXPECT_STREQ(EntityNameFromCode(8364), "euro");
  ASSERT_NE(LookupOption("wrap"), nullptr);
  EXPECT_EQ(LookupOption("wrap")->variable, &g_parser_options.wrap);
}

TEST_F(RuntimeTest, InitialisingTwiceBuildsOnceAndAgainAfterShutdown) {
  ShutdownHtmlParser();
  const size_t before = HtmlLiveBlockCount();
  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  const size_t built = HtmlLiveBlockCount();
  EXPECT_GT(built, before);
  EXPECT_EQ(g_parser_runtime.initialised, 1);
  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  EXPECT_EQ(HtmlLiveBlockCount(), built);

  ShutdownHtmlParser();
  EXPECT_EQ(g_parser_runtime.initialised, 0);
  EXPECT_EQ(HtmlLiveBlockCount(), before);
  EXPECT_EQ(g_tags.table, nullptr);
  EXPECT_EQ(LookupEntity("amp"), nullptr);

  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  EXPECT_EQ(HtmlLiveBlockCount(), built);
  ExpectDictionariesAnswer();
}

TEST_F(RuntimeTest, ResetClearsTotalsAndTheParseSlots) {
  g_parser_runtime.total_warnings = 5;
  g_parser_runtime.total_errors = 2;
  std::FILE* file = std::tmpfile();
  g_parser_runtime.input_file = file;
  g_parser_runtime.error_output = file;
  ResetHtmlParser();
  EXPECT_EQ(g_parser_runtime.total_warnings, 0);
  EXPECT_EQ(g_parser_runtime.total_errors, 0);
  EXPECT_EQ(g_parser_runtime.input_file, nullptr);
  EXPECT_EQ(g_parser_runtime.error_output, nullptr);
  std::fclose(file);
}

// Every allocation of a start-up fails in turn: each time the log has the
// fatal line with 257, the operation answers 257, nothing is left, and the
// next start-up builds everything.
TEST_F(RuntimeTest, AllocationFailureDuringInitialisationLeavesNothing) {
  ShutdownHtmlParser();
  const size_t before = HtmlLiveBlockCount();
  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  const size_t allocations = HtmlLiveBlockCount() - before;
  ShutdownHtmlParser();

  for (size_t failing = 0; failing < allocations; ++failing) {
    SCOPED_TRACE(failing);
    HtmlFailAllocationAfter(int64_t(failing));
    EXPECT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 257);
    HtmlFailAllocationAfter(-1);
    EXPECT_EQ(g_parser_runtime.initialised, 0);
    EXPECT_EQ(HtmlLiveBlockCount(), before);
    EXPECT_EQ(g_tags.table, nullptr);
    EXPECT_EQ(g_xml_tag, nullptr);
    EXPECT_EQ(g_attrs.href, nullptr);
  }
  const std::string log = LogText();
  EXPECT_NE(log.find("[257] Fatal error: Out of memory!"), std::string::npos) << log;

  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  EXPECT_EQ(HtmlLiveBlockCount() - before, allocations);
  ExpectDictionariesAnswer();
}

// A tree of elements with attributes, built step by step; `steps` counts
// the steps that finished.
void BuildTree(html_node** root, int* steps) {
  *root = AllocateNode();
  (*root)->type = DocumentNode;
  for (int i = 0; i < 20; ++i) {
    html_node* element = AllocateNode();
    element->type = StartTag;
    element->element = HtmlStrDup("p");
    AssignNodeTag(element);
    AddNodeAttribute(element, "class", "x");
    AppendChildNode(*root, element);
    ++*steps;
  }
}

TEST_F(RuntimeTest, AllocationFailureWhileBuildingATreeAbandonsIt) {
  const size_t before_init = [] {
    ShutdownHtmlParser();
    return HtmlLiveBlockCount();
  }();
  for (int64_t failing : {0, 1, 5, 33, 79}) {
    SCOPED_TRACE(failing);
    ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
    g_parser_runtime.input_file = std::tmpfile();
    html_node* root = nullptr;
    int steps = 0;
    HtmlFailAllocationAfter(failing);
    EXPECT_EQ(RunHtmlParserOperation([&] { BuildTree(&root, &steps); }), 257);
    HtmlFailAllocationAfter(-1);
    EXPECT_LT(steps, 20);                              // nothing ran past the failure
    EXPECT_EQ(g_parser_runtime.input_file, nullptr);   // closed by the fatal path
    EXPECT_EQ(g_parser_runtime.initialised, 0);
    EXPECT_EQ(HtmlLiveBlockCount(), before_init);      // tree and dictionaries freed
  }
  ASSERT_EQ(RunHtmlParserOperation([] { InitHtmlParser(); }), 0);
  html_node* root = nullptr;
  int steps = 0;
  ASSERT_EQ(RunHtmlParserOperation([&] { BuildTree(&root, &steps); }), 0);
  EXPECT_EQ(steps, 20);
  EXPECT_TRUE(VerifyTreeLinks(root));
  DestroyNodeList(root);
}

// A growing array whose bytes pass what a 32-bit size tells takes the
// fatal-error path: a block of the size cut to 32 bits would be written past.
TEST_F(RuntimeTest, AnArrayLargerThanA32BitSizeIsOutOfMemory) {
  struct Huge {
    uint8_t bytes[uint64_t(1) << 27];  // the first 32 of them are 4 GB
  };
  const std::unique_ptr<Huge> frame(new Huge);
  EXPECT_EQ(RunHtmlParserOperation([&] {
              HtmlFrameStack<Huge> stack;
              stack.Push(*frame);
            }),
            257);
  EXPECT_EQ(g_parser_runtime.initialised, 0);
}

TEST_F(RuntimeTest, APrintedLineLongerThanA32BitSizeIsOutOfMemory) {
  // A line of 2^30 characters needs 4 GB of code points: no block cut to
  // 32 bits may be written past, and the doubling must not wrap to zero.
  EXPECT_EQ(RunHtmlParserOperation([] { PutLineChar('x', uint32_t(1) << 30); }), 257);
  EXPECT_EQ(RunHtmlParserOperation([] { PutLineChar('x', UINT32_MAX - 1); }), 257);
  FreeLineBuffer();
}

TEST_F(RuntimeTest, ReallocationKeepsContentsAndFailsLikeAllocation) {
  const size_t before = HtmlLiveBlockCount();
  char* block = nullptr;
  ASSERT_EQ(RunHtmlParserOperation([&] {
              block = static_cast<char*>(HtmlRealloc(nullptr, 4));
              std::memcpy(block, "abc", 4);
              block = static_cast<char*>(HtmlRealloc(block, 1 << 20));
            }),
            0);
  EXPECT_STREQ(block, "abc");
  HtmlFree(block);
  HtmlFree(nullptr);
  EXPECT_EQ(HtmlLiveBlockCount(), before);

  ShutdownHtmlParser();
  const size_t empty = HtmlLiveBlockCount();
  EXPECT_EQ(RunHtmlParserOperation([] {
              InitHtmlParser();
              void* grown = HtmlRealloc(HtmlAlloc(8), 16);
              HtmlFailAllocationAfter(0);
              HtmlRealloc(grown, 1 << 16);
            }),
            257);
  EXPECT_EQ(HtmlLiveBlockCount(), empty);
}

TEST_F(RuntimeTest, BlocksOutsideAnOperationAreTheCallersAndLastingOnesSurvive) {
  const size_t before = HtmlLiveBlockCount();
  char* lasting = nullptr;
  EXPECT_EQ(RunHtmlParserOperation([&] {
              lasting = static_cast<char*>(HtmlAllocLasting(4));
              HtmlFatalError("test");
            }),
            257);
  ASSERT_NE(lasting, nullptr);
  std::memcpy(lasting, "ok!", 4);  // still ours
  HtmlFree(lasting);
  EXPECT_NE(LogText().find("[257] Fatal error: test"), std::string::npos);
  EXPECT_LE(HtmlLiveBlockCount(), before);
}

// Blocks kept by an operation that ended well belong to the caller: a later
// operation that frees, grows or merely holds them and is then abandoned
// frees only what it took itself, and leaves the kept blocks whole.
TEST_F(RuntimeTest, AnAbandonedOperationFreesOnlyItsOwnBlocks) {
  enum class Use { kFreeOne, kGrowOne, kHoldBoth };
  const struct {
    Use use;
    size_t kept_after;  // of the two blocks the first operation kept
  } kCases[] = {{Use::kFreeOne, 1}, {Use::kGrowOne, 2}, {Use::kHoldBoth, 2}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(int(c.use));
    ShutdownHtmlParser();  // the fatal path below shuts the parser down
    const size_t before = HtmlLiveBlockCount();
    char* first = nullptr;
    char* second = nullptr;
    ASSERT_EQ(RunHtmlParserOperation([&] {
                first = static_cast<char*>(HtmlAlloc(8));
                second = static_cast<char*>(HtmlAlloc(8));
                HtmlFree(HtmlAlloc(8));  // freed within the operation
                std::memcpy(first, "first", 6);
                std::memcpy(second, "second", 7);
              }),
              0);
    ASSERT_EQ(HtmlLiveBlockCount(), before + 2);
    EXPECT_EQ(RunHtmlParserOperation([&] {
                for (int i = 0; i < 3; ++i) HtmlAlloc(32);
                if (c.use == Use::kFreeOne) HtmlFree(first);
                if (c.use == Use::kGrowOne) first = static_cast<char*>(HtmlRealloc(first, 1 << 16));
                HtmlAlloc(32);
                HtmlFatalError("test");
              }),
              257);
    EXPECT_EQ(HtmlLiveBlockCount(), before + c.kept_after);
    EXPECT_STREQ(second, "second");
    if (c.use != Use::kFreeOne) {
      EXPECT_STREQ(first, "first");
      HtmlFree(first);
    }
    HtmlFree(second);
    EXPECT_EQ(HtmlLiveBlockCount(), before);
  }
}

TEST_F(RuntimeTest, ANestedParseIsRefused) {
  EXPECT_DEATH((void)RunHtmlParserOperation([] { (void)RunHtmlParserOperation([] {}); }), "another one runs");
}

TEST(ParserStrings, Routines) {
  char* copy = HtmlStrNDup("abc", 0);
  EXPECT_STREQ(copy, "");
  HtmlFree(copy);
  EXPECT_EQ(HtmlStrNDup("abc", -1), nullptr);
  EXPECT_EQ(HtmlStrNDup(nullptr, 2), nullptr);
  EXPECT_EQ(HtmlStrDup(nullptr), nullptr);
  copy = HtmlStrNDup("abc", 2);
  EXPECT_STREQ(copy, "ab");
  HtmlFree(copy);
  copy = HtmlStrNDup("ab", 9);
  EXPECT_STREQ(copy, "ab");
  HtmlFree(copy);

  struct Case {
    int (*compare)(const char*, const char*, int32_t);
    const char* a;
    const char* b;
    int32_t n;
    int expected;
  };
  const Case cases[] = {
      {HtmlStrNCaseCmp, "Table", "TABLEAU", 5, 0}, {HtmlStrNCaseCmp, "a", "b", 0, 0},
      {HtmlStrNCaseCmp, "Table", "TABLEAU", 6, -1}, {HtmlStrNCaseCmp, "b", "A", 1, 1},
      {HtmlStrNCmp, "Table", "TABLE", 5, 1},         {HtmlStrNCmp, "abc", "abd", 2, 0},
      {HtmlStrNCmp, "abc", "abd", 3, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.compare(c.a, c.b, c.n), c.expected) << c.a << " " << c.b << " " << c.n;

  EXPECT_EQ(CompareNoCase("DIV", "div"), 0);
  EXPECT_EQ(CompareNoCase("b", "a"), 1);
  EXPECT_EQ(CompareNoCase("a", "B"), 1);   // the sign comes from the characters as written
  EXPECT_EQ(CompareNoCase("A", "b"), -1);
  EXPECT_EQ(CompareNoCase("ab", "a"), 1);
  EXPECT_EQ(HtmlStrCmp("a", "a"), 0);
  EXPECT_EQ(HtmlStrCmp("a", "b"), -1);
  EXPECT_EQ(HtmlStrCmp("b", "a"), 1);
  EXPECT_EQ(HtmlStrCmp("\xE9", "e"), 1);  // bytes compare unsigned

  EXPECT_EQ(HtmlStrCaseContains("text/JavaScript", "javascript"), 1);
  EXPECT_EQ(HtmlStrCaseContains("js", "javascript"), 0);
  EXPECT_EQ(HtmlStrCaseContains("abc", "C"), 1);

  char buffer[16] = "xyz";
  HtmlStrCat(buffer, "12");
  EXPECT_STREQ(buffer, "xyz12");
  HtmlStrNCpy(buffer, "ABCDEFG", 2);
  EXPECT_STREQ(buffer, "ABz12");  // exactly two bytes, no terminator
  HtmlStrNCpy(buffer, "Q", -1);
  EXPECT_STREQ(buffer, "Q");
  HtmlStrNCpy(nullptr, "Q", 1);
  HtmlStrCpy(buffer, "copied");
  EXPECT_STREQ(buffer, "copied");
  EXPECT_EQ(HtmlStrLen(buffer), 6u);
  EXPECT_EQ(HtmlStrLen(nullptr), 0u);
}

// A text shorter than the count ends the copy: nothing past its terminator
// is read, and the rest of the n bytes are zeros.
TEST(ParserStrings, CountedCopyStopsAtAShortTextsEnd) {
  const auto text = std::make_unique<char[]>(3);  // exactly "ab" and its terminator
  std::memcpy(text.get(), "ab", 3);
  char buffer[12];
  std::memset(buffer, 'x', sizeof buffer);
  HtmlStrNCpy(buffer, text.get(), 10);
  EXPECT_EQ(std::memcmp(buffer, "ab\0\0\0\0\0\0\0\0xx", 12), 0);
}

TEST(ParserCharClasses, ClassesHoldBeforeAndAfterStartUp) {
  EXPECT_EQ(LowerAsciiLetter('D'), 'd');  // no start-up in this test
  InitCharClasses();
  struct Case {
    int c;
    bool digit, letter, blank;
  };
  const Case cases[] = {{'7', true, false, false}, {'q', false, true, false}, {'Q', false, true, false},
                        {'\n', false, false, true}, {'\t', false, false, true}, {'-', false, false, false},
                        {0xE9, false, false, false}, {-1, false, false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsDigitChar(c.c), c.digit) << c.c;
    EXPECT_EQ(IsLetterChar(c.c), c.letter) << c.c;
    EXPECT_EQ(IsBlankChar(c.c), c.blank) << c.c;
  }
  EXPECT_EQ(UpperAsciiLetter('z'), 'Z');
  EXPECT_EQ(LowerAsciiLetter(0xC9), 0xC9);
  EXPECT_TRUE(IsWellFormedAttrName("xml:lang"));
  EXPECT_TRUE(IsWellFormedAttrName("data-x_1"));
  EXPECT_FALSE(IsWellFormedAttrName("1a"));
  EXPECT_FALSE(IsWellFormedAttrName("a b"));
  EXPECT_FALSE(IsWellFormedAttrName(""));
  EXPECT_EQ(ConvertLetterCase('a', true), 'A');
  g_parser_options.input_xml = 1;
  EXPECT_EQ(ConvertLetterCase('a', true), 'a');
  g_parser_options.input_xml = 0;
}

}  // namespace
}  // namespace parser_test
