// Named caches of the session: segments, appends, replaces, reads from an
// offset, direct writes, renames, translation and clean-up.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "session/globals.h"

namespace {

class NamedCaches : public testing::Test {
 protected:
  std::vector<cachedstuff_info*> Segments(const char* name) {
    std::vector<cachedstuff_info*> out;
    for (auto* s = session_.GetNextCache(name, nullptr); s; s = session_.GetNextCache(name, s)) {
      out.push_back(s);
    }
    return out;
  }
  std::string Read(const char* name, uint32_t start = 0) {
    std::string out(session_.LengthOfCachedStuff(name) + 16, '\0');
    out.resize(session_.CopyFromCachedStuff(uint32_t(out.size()), name, out.data(), start));
    return out;
  }
  uint32_t Append(const char* name, const std::string& text, uint16_t replace = 0) {
    return session_.CopyToCachedStuff(uint32_t(text.size()), name, text.data(), replace);
  }
  static std::string Text(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char('a' + i % 26);
    return s;
  }

  RAZAviZiredod session_;
};

TEST_F(NamedCaches, AppendsSpillIntoSegmentsOfTheCachesSize) {
  struct Case {
    const char* name;
    size_t bytes;
    std::vector<uint32_t> capacities, used;
  };
  const Case cases[] = {
      {"JSONresult", 70000, {65406, 65406}, {65406, 4594}},
      {"ActOnText", 20000, {16351, 16351}, {16351, 3649}},
      {"small", 10, {65406}, {10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Text(c.bytes);
    EXPECT_EQ(Append(c.name, text), c.bytes);
    std::vector<uint32_t> capacities, used;
    for (auto* s : Segments(c.name)) {
      capacities.push_back(s->capacity);
      used.push_back(s->used);
      EXPECT_EQ(s->closed, 0);
    }
    EXPECT_EQ(capacities, c.capacities);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(session_.LengthOfCachedStuff(c.name), c.bytes);
    EXPECT_EQ(Read(c.name), text);
  }
}

TEST_F(NamedCaches, LaterAppendsFillTheLastOpenSegmentFirst) {
  Append("JSONresult", Text(65000));
  Append("other", "x");
  Append("JSONresult", Text(1000));
  const auto segments = Segments("JSONresult");
  ASSERT_EQ(segments.size(), 2u);
  EXPECT_EQ(segments[0]->used, 65406u);
  EXPECT_EQ(segments[1]->used, 594u);
  EXPECT_EQ(Read("JSONresult"), Text(65000) + Text(1000));
  EXPECT_EQ(Read("other"), "x");
}

// A replacing segment closes the earlier ones but leaves them readable before
// it: the MIME writers interleave text and attachment references this way.
TEST_F(NamedCaches, AReplaceClosesTheOldSegmentsAndAppendsOpenANewOne) {
  Append("ActOnText", "before ");
  EXPECT_EQ(Append("ActOnText", "file.pdf", 2), 8u);
  Append("ActOnText", " after");
  const auto segments = Segments("ActOnText");
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_NE(segments[0]->closed, 0);
  EXPECT_EQ(segments[1]->replace_code, 2);
  EXPECT_NE(segments[1]->closed, 0);
  EXPECT_EQ(segments[1]->capacity, 9u);
  EXPECT_EQ(segments[1]->used, 9u);
  EXPECT_EQ(segments[2]->closed, 0);
  EXPECT_EQ(segments[2]->replace_code, 0);
  EXPECT_EQ(Read("ActOnText"), std::string("before file.pdf\0 after", 22));
}

TEST_F(NamedCaches, NothingIsStoredWithoutNameBytesOrLength) {
  EXPECT_EQ(session_.CopyToCachedStuff(3, nullptr, "abc", 0), 0u);
  EXPECT_EQ(session_.CopyToCachedStuff(3, "n", nullptr, 0), 0u);
  EXPECT_EQ(session_.CopyToCachedStuff(0, "n", "abc", 0), 0u);
  EXPECT_EQ(session_.CachedStuffExists("n"), 0);
  EXPECT_EQ(session_.CachedStuffExists(""), 0);
  EXPECT_EQ(session_.CachedStuffExists(nullptr), 0);
}

// A name that would be stored cut could never be found again: it is refused
// instead of being reported as stored.
TEST_F(NamedCaches, NamesLongerThanFifteenCharactersAreRefused) {
  const char* fifteen = "ABCDEFGHIJKLMNO";
  const char* twenty = "ABCDEFGHIJKLMNOPQRST";
  EXPECT_EQ(Append(fifteen, "kept"), 4u);
  EXPECT_EQ(Read(fifteen), "kept");
  EXPECT_EQ(Append(twenty, "lost?"), 0u);
  EXPECT_EQ(Append(twenty, "lost?", 1), 0u);
  EXPECT_EQ(session_.CreateCachedStuff(100, twenty), nullptr);
  EXPECT_EQ(session_.GetCacheBuffer(100, twenty), nullptr);
  EXPECT_EQ(session_.CachedStuffExists(twenty), 0);
  EXPECT_EQ(Read(fifteen), "kept");  // the cut name was not appended to either
  session_.RenameCachedStuff(fifteen, twenty);
  EXPECT_EQ(Read(fifteen), "kept");
}

TEST_F(NamedCaches, CopyFromAnOffsetRunsAcrossSegments) {
  cachedstuff_info* first = session_.CreateCachedStuff(8, "c");
  cachedstuff_info* second = session_.CreateCachedStuff(20, "c");
  ASSERT_TRUE(first && second);
  std::memcpy(first->buffer, "01234567", 8);
  first->used = 8;
  std::memcpy(second->buffer, "ABCDEFGHIJKLMNOPQRST", 20);
  second->used = 20;
  EXPECT_EQ(Read("c", 10), "CDEFGHIJKLMNOPQRST");
  char buffer[5];
  EXPECT_EQ(session_.CopyFromCachedStuff(5, "c", buffer, 6), 5u);
  EXPECT_EQ(std::string(buffer, 5), "67ABC");
  EXPECT_EQ(session_.CopyFromCachedStuff(0, "c", buffer), 0u);
  EXPECT_EQ(session_.CopyFromCachedStuff(5, "c", nullptr), 0u);
  EXPECT_EQ(Read("c", 28), "");
}

TEST_F(NamedCaches, GetCacheBufferReusesASegmentWithRoomElseMakesOne) {
  cachedstuff_info* segment = session_.GetCacheBuffer(1000, "ActOnText");
  ASSERT_NE(segment, nullptr);
  EXPECT_EQ(segment->capacity, 16351u);
  segment->used = 16351 - 500;
  cachedstuff_info* next = session_.GetCacheBuffer(1000, "ActOnText");
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, segment);
  EXPECT_EQ(session_.GetCacheBuffer(400, "ActOnText"), next);  // the last with room
  EXPECT_EQ(session_.GetCacheBuffer(20000, "ActOnText")->capacity, 65406u);
  EXPECT_EQ(session_.GetCacheBuffer(0, "ActOnText"), nullptr);
  EXPECT_EQ(session_.GetCacheBuffer(65407, "big"), nullptr);  // more than a segment holds
}

// The host writes into a segment through its own copy of the record: the
// fields stand packed at fixed offsets.
TEST_F(NamedCaches, ASegmentIsPackedAsTheHostReadsIt) {
  cachedstuff_info* segment = session_.GetCacheBuffer(100, "Out");
  ASSERT_NE(segment, nullptr);
  const auto* bytes = reinterpret_cast<const unsigned char*>(segment);
  uint32_t capacity = 0;
  std::memcpy(&capacity, bytes, 4);
  EXPECT_EQ(capacity, 65406u);
  EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 14), "Out");
  char* buffer = nullptr;
  std::memcpy(&buffer, bytes + 30, sizeof buffer);
  const char* kept = segment->buffer;  // a copy: packed members are not bound to references
  EXPECT_EQ(buffer, kept);
  EXPECT_EQ(sizeof(cachedstuff_info), 30 + 2 * sizeof(void*));
}

TEST_F(NamedCaches, OneSegmentBufferCopiesBelowTheSegmentSize) {
  char* buffer = session_.GetOneSegBuffer();
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer, 'q', 65405);
  std::vector<char> dest(65406, '\0');
  EXPECT_EQ(session_.CopyFromOneSegBuffer(65404, dest.data()), 1);
  EXPECT_EQ(dest[65403], 'q');
  EXPECT_EQ(session_.CopyFromOneSegBuffer(65405, dest.data()), 0);
  EXPECT_EQ(session_.CopyFromOneSegBuffer(0, dest.data()), 0);
  EXPECT_EQ(session_.CopyFromOneSegBuffer(10, nullptr), 0);
}

// The one-segment buffer reads as zeros in a fresh session, whether it is
// first asked for or first copied from, and again after the session is
// initialized anew, through a pointer handed out before as through a new one.
TEST(OneSegmentBuffer, ReadsAsZerosWhenFreshAndAfterInitializingAgain) {
  const std::vector<char> zeros(kSegmentSize, '\0');
  auto all_zero = [&](const char* bytes) { return std::memcmp(bytes, zeros.data(), zeros.size()) == 0; };
  // A session that filled its buffer gives its state block back to the heap,
  // where the next session's block is likely to be made.
  auto fill_and_end = [] {
    RAZAviZiredod dirty;
    std::memset(dirty.GetOneSegBuffer(), 'q', kSegmentSize);
  };
  fill_and_end();
  std::vector<char> copied(kSegmentSize, 'x');
  {
    RAZAviZiredod copied_first;
    ASSERT_EQ(copied_first.CopyFromOneSegBuffer(kSegmentSize - 2, copied.data()), 1);
    EXPECT_TRUE(std::all_of(copied.begin(), copied.end() - 2, [](char b) { return b == '\0'; }));
  }
  fill_and_end();
  RAZAviZiredod session;
  char* held = session.GetOneSegBuffer();
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(all_zero(held));
  std::memset(held, 'q', kSegmentSize);
  EXPECT_EQ(session.GetOneSegBuffer(), held);
  EXPECT_EQ(held[kSegmentSize - 1], 'q');  // asking again does not clear it
  session.InitializeGlobalVariables();
  EXPECT_TRUE(all_zero(held));
  EXPECT_EQ(session.GetOneSegBuffer(), held);
}

TEST_F(NamedCaches, ReplaceTrailingTextInPlaceOrAppend) {
  Append("j", "[1,2]");
  session_.ReplaceTrailingStringCachedStuff("j", "]", "}", 1);
  EXPECT_EQ(Read("j"), "[1,2}");
  session_.ReplaceTrailingStringCachedStuff("j", "]", ")", 0);
  EXPECT_EQ(Read("j"), "[1,2}");
  session_.ReplaceTrailingStringCachedStuff("j", "]", ")", 1);
  EXPECT_EQ(Read("j"), "[1,2})");
  session_.ReplaceTrailingStringCachedStuff("j", ")", "ab", 1);  // lengths differ
  EXPECT_EQ(Read("j"), "[1,2})");
  session_.ReplaceTrailingStringCachedStuff("j", "[1,2})", "xxxxxx", 1);  // not shorter than used
  EXPECT_EQ(Read("j"), "[1,2})");
}

TEST_F(NamedCaches, RenameAndCleanUp) {
  Append("a", "1");
  Append("b", "2");
  Append("a", "3", 1);
  session_.RenameCachedStuff("a", "c");
  EXPECT_EQ(session_.CachedStuffExists("a"), 0);
  EXPECT_EQ(Read("c"), std::string("13\0", 3));
  session_.CleanUpPartialCachedStuff(Segments("c")[0]);
  EXPECT_EQ(Read("c"), std::string("3\0", 2));
  session_.CleanUpCachedStuff("c");
  EXPECT_EQ(session_.CachedStuffExists("c"), 0);
  EXPECT_EQ(Read("b"), "2");
  session_.CleanUpCachedStuff(nullptr);
  EXPECT_EQ(session_.Globals->caches, nullptr);
}

TEST_F(NamedCaches, TranslateConvertsEverySegmentWithinTheLimit) {
  const std::string part = plat::Utf8ToLmbcs("née ");
  for (int i = 0; i < 3; ++i) Append("t", part, i == 1 ? 1 : 0);  // three segments
  std::string out(100, 'x');
  const uint32_t n = session_.TranslateFromCachedStuff(100, "t", out.data(), plat::CS_UTF8);
  // The replacing segment carries its terminator.
  EXPECT_EQ(out.substr(0, n), std::string("née née \0née ", 16));
  EXPECT_EQ(out[n], '\0');
  char small[7];
  const uint32_t m = session_.TranslateFromCachedStuff(sizeof small, "t", small, plat::CS_UTF8);
  EXPECT_EQ(std::string(small, m), "née n");  // never half a character
  EXPECT_EQ(session_.TranslateFromCachedStuff(100, "t", out.data(), 9999), 0u);
}

// Appends cut anywhere: a character split over two segments converts whole.
TEST_F(NamedCaches, TranslateJoinsACharacterSplitBetweenSegments) {
  const std::string han = plat::Utf8ToLmbcs("中");
  ASSERT_EQ(han.size(), 3u);
  for (size_t before : {16349u, 16350u}) {  // one or two bytes left in the first segment
    session_.CleanUpCachedStuff(nullptr);
    Append("ActOnText", std::string(before, 'a') + han + "z");
    ASSERT_EQ(Segments("ActOnText").size(), 2u);
    std::string out(20000, '\0');
    const uint32_t n =
        session_.TranslateFromCachedStuff(20000, "ActOnText", out.data(), plat::CS_UTF8);
    EXPECT_EQ(out.substr(0, n), std::string(before, 'a') + "中z") << before;
  }
}

// A replacing segment holds the whole replacing text, however long (a MIME
// export of 70,000 bytes): it is translated whole like any other.
TEST_F(NamedCaches, TranslateTakesAReplacingSegmentLongerThanASegmentWhole) {
  std::string text;
  while (text.size() < 70000) text += plat::Utf8ToLmbcs("Größe 中 ");
  std::string expected;
  while (expected.size() < plat::LmbcsToUtf8(text).size()) expected += "Größe 中 ";
  ASSERT_EQ(Append("mime", text, 2), text.size());
  expected += '\0';  // the replacing segment carries its terminator
  std::string out(expected.size() + 16, 'x');
  const uint32_t n =
      session_.TranslateFromCachedStuff(uint32_t(out.size()), "mime", out.data(), plat::CS_UTF8);
  ASSERT_EQ(n, expected.size());
  EXPECT_TRUE(out.compare(0, n, expected) == 0);
}

TEST_F(NamedCaches, MultibyteCharactersAreFound) {
  Append("plain", "just ASCII");
  Append("cjk", plat::Utf8ToLmbcs("x中y"));
  Append("mixed", "ascii");
  Append("mixed", plat::Utf8ToLmbcs("中"), 1);
  EXPECT_EQ(session_.MultibyteCharactersInCachedStuff("plain", 1), 0);
  EXPECT_EQ(session_.MultibyteCharactersInCachedStuff("cjk", 0), 1);
  EXPECT_EQ(session_.MultibyteCharactersInCachedStuff("mixed", 0), 0);  // replaced segment skipped
  EXPECT_EQ(session_.MultibyteCharactersInCachedStuff("mixed", 1), 1);
  EXPECT_EQ(session_.MultibyteCharactersInCachedStuff("", 1), 0);
}

// The segments of a cache are one text: a character an append split between
// two segments is measured whole, from its first byte on.
TEST_F(NamedCaches, AMultibyteCharacterSplitBetweenSegmentsIsFound) {
  const std::string han = plat::Utf8ToLmbcs("中");
  ASSERT_EQ(han.size(), 3u);
  for (size_t before : {16349u, 16350u}) {
    session_.CleanUpCachedStuff(nullptr);
    Append("ActOnText", std::string(before, 'a') + han + "z");
    ASSERT_EQ(Segments("ActOnText").size(), 2u);
    EXPECT_EQ(session_.MultibyteCharactersInCachedStuff("ActOnText", 0), 1) << before;
  }
}

}  // namespace
