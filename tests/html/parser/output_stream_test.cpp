// The printer's output stream: encodings, the memory buffer and its spill
// into a part file.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/environment.h"
#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

// Puts bytes and code points through an html_output over a caller's buffer, then checks the buffer
// and the part file. While there is room the bytes stay in memory; when the buffer fills, the
// stream opens a file in the temp folder, moves the bytes there, and leaves the file's name in the
// buffer. SetUp points the temp folder at a directory of the test's own, so the names the stream
// picks can be foreseen. Put, FileText and TearDown share stream_, while the encoding test makes a
// stream for each row.
class OutputStreamTest : public ParserTest {
 protected:
  void SetUp() override {
    ParserTest::SetUp();
    folder_ = data_dir_.File("spill");
    std::filesystem::create_directories(folder_);
    ASSERT_EQ(plat::EnvSetString("$TarnoTempDirectory", folder_.c_str()), 0);
  }
  void TearDown() override {
    // The tests leave the part file open after a spill, so it is closed here.
    if (stream_.file) std::fclose(stream_.file);
    ParserTest::TearDown();
  }
  std::string FileText(const std::string& name) {
    // Bytes may still wait in the stdio buffer, where a second reader of the file cannot see them.
    if (stream_.file) std::fflush(stream_.file);
    std::ifstream in(folder_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void Put(const std::string& bytes) {
    // The cast keeps bytes above 0x7F from becoming negative where char is signed.
    for (char c : bytes) PutOutputByte(uint8_t(c), &stream_);
  }

  std::string folder_;
  // Starts zeroed, so TearDown finds a null file when a test never spills.
  html_output stream_{};
};

TEST_F(OutputStreamTest, ABufferOfTenTakesNineAndSpillsAtTheTenth) {
  char buffer[10] = {};
  ASSERT_EQ(InitMemoryOutputStream(&stream_, buffer, sizeof buffer), &stream_);
  Put("123456789");
  EXPECT_EQ(stream_.used, 9u);
  EXPECT_EQ(stream_.file, nullptr);
  // The byte that fills the buffer causes the spill. From then on the buffer holds the file's name
  // and used is its length: "$MIME_PART" has 10 characters and fills the buffer with no room for a
  // terminator.
  Put("0");
  ASSERT_NE(stream_.file, nullptr);
  EXPECT_EQ(std::string(buffer, 10), "$MIME_PART");
  EXPECT_EQ(stream_.used, 10u);
  EXPECT_STREQ(stream_.part_name, "$MIME_PART");
  EXPECT_EQ(std::string(stream_.part_path), folder_ + "/$MIME_PART");
  Put("ab");  // the rest goes to the file
  EXPECT_EQ(FileText("$MIME_PART"), "1234567890ab");
}

TEST_F(OutputStreamTest, TakenNamesArePassedOver) {
  for (const char* name : {"$MIME_PART", "$MIME_PART_1"}) std::ofstream(folder_ + "/" + name) << "other";
  char buffer[20] = {};
  InitMemoryOutputStream(&stream_, buffer, sizeof buffer);
  Put(std::string(20, 'x'));
  ASSERT_NE(stream_.file, nullptr);
  EXPECT_STREQ(buffer, "$MIME_PART_2");
  // The length of the name, not of the 20 bytes written.
  EXPECT_EQ(stream_.used, 12u);
  EXPECT_EQ(FileText("$MIME_PART_2"), std::string(20, 'x'));
  EXPECT_EQ(FileText("$MIME_PART"), "other");
}

TEST_F(OutputStreamTest, ANameLongerThanTheBufferIsCutAtItsEnd) {
  // Takes the plain name for n = 0 and the numbers 1 to 10, so the first free name is
  // $MIME_PART_11, 13 characters for a buffer of 4.
  for (int n = 0; n < 11; ++n)
    std::ofstream(folder_ + "/" + (n ? "$MIME_PART_" + std::to_string(n) : std::string("$MIME_PART"))) << "x";
  // The stream gets only the four bytes from guarded + 1; the dots around them show any write
  // outside. The buffer receives the cut "$MIM", while part_name keeps the full name.
  char guarded[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
  InitMemoryOutputStream(&stream_, guarded + 1, 4);
  Put("abcd");
  ASSERT_NE(stream_.file, nullptr);
  EXPECT_STREQ(stream_.part_name, "$MIME_PART_11");
  EXPECT_EQ(std::string(guarded, 8), ".$MIM...");  // nothing past the buffer
  EXPECT_EQ(stream_.used, 4u);
}

TEST_F(OutputStreamTest, ALinkPlantedUnderTheNameIsNotFollowed) {
  const std::string target = data_dir_.File("victim");
  std::ofstream(target) << "keep";
  // The first link leads to an existing file, the second to one that does not exist. Both count as
  // taken names: following the first would overwrite "keep", and following the second would create
  // the missing file.
  std::filesystem::create_symlink(target, folder_ + "/$MIME_PART");
  std::filesystem::create_symlink(data_dir_.File("missing"), folder_ + "/$MIME_PART_1");
  char buffer[4] = {};
  InitMemoryOutputStream(&stream_, buffer, sizeof buffer);
  Put("wxyz");
  EXPECT_STREQ(stream_.part_name, "$MIME_PART_2");
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "keep");
  EXPECT_FALSE(std::filesystem::exists(data_dir_.File("missing")));
}

TEST_F(OutputStreamTest, WhenEveryNameIsTakenTheStreamFailsAndWritesNothingMore) {
  // A folder that cannot be written stands for 2,000 names taken.
  ASSERT_EQ(plat::EnvSetString("$TarnoTempDirectory", (folder_ + "/no-such-folder").c_str()), 0);
  char guarded[6] = {'.', '.', '.', '.', '.', '.'};
  InitMemoryOutputStream(&stream_, guarded + 1, 4);
  // The fourth byte fills the buffer and the spill fails. "abcd" stays where it is, "efgh" is
  // dropped, and the dots on both sides remain.
  Put("abcdefgh");
  EXPECT_EQ(stream_.file, nullptr);
  EXPECT_EQ(stream_.spill_failed, 1);
  EXPECT_EQ(std::string(guarded, 6), ".abcd.");
  EXPECT_EQ(stream_.used, 4u);
}

// A stream made again over a new buffer starts afresh: the failed spill of
// its earlier buffer does not drop what goes into the new one.
TEST_F(OutputStreamTest, AStreamMadeAgainAfterAFailedSpillWritesAgain) {
  ASSERT_EQ(plat::EnvSetString("$TarnoTempDirectory", (folder_ + "/no-such-folder").c_str()), 0);
  char first[4];
  InitMemoryOutputStream(&stream_, first, sizeof first);
  Put("abcdef");
  ASSERT_EQ(stream_.spill_failed, 1);
  char second[8] = {};
  // The stream is not cleared by hand first, so the init itself has to reset spill_failed and
  // used.
  ASSERT_EQ(InitMemoryOutputStream(&stream_, second, sizeof second), &stream_);
  Put("xyz");
  EXPECT_EQ(stream_.spill_failed, 0);
  EXPECT_EQ(std::string(second, stream_.used), "xyz");
}

TEST_F(OutputStreamTest, InitRefusesMissingArguments) {
  char buffer[4];
  // A mark: if a refused init touched the stream, used would no longer be 7.
  stream_.used = 7;
  EXPECT_EQ(InitMemoryOutputStream(&stream_, buffer, 0), nullptr);
  EXPECT_EQ(InitMemoryOutputStream(&stream_, nullptr, 4), nullptr);
  EXPECT_EQ(InitMemoryOutputStream(nullptr, buffer, 4), nullptr);
  EXPECT_EQ(stream_.used, 7u);  // left as it was
}

// One row: the code points go through a single stream in order, so a shift made by an early one
// affects those after it.
struct EncodingCase {
  int32_t encoding;
  std::vector<uint32_t> code_points;
  std::string bytes;
};

TEST_F(OutputStreamTest, EncodesCodePoints) {
  // UTF-8 spreads the bits over several bytes: 0xE9 gives C3 A9, and 0x200000 needs five. Latin-1
  // and raw write only the low byte, so 0x20AC ends as AC and 0x141 as 41. In the ISO-2022 rows
  // 0xB0 becomes 0x30 while shifted, and after the shift back 0xC1 or 0xB0 passes unchanged.
  const EncodingCase cases[] = {
      {kEncodingUtf8, {'a', 0xE9}, "a\xC3\xA9"},
      {kEncodingUtf8, {0x20AC}, "\xE2\x82\xAC"},
      {kEncodingUtf8, {0x1F600}, "\xF0\x9F\x98\x80"},
      {kEncodingUtf8, {0x200000}, "\xF8\x88\x80\x80\x80"},
      {kEncodingLatin1, {0xE9, 0x20AC}, "\xE9\xAC"},
      {kEncodingRaw, {0x141}, "\x41"},
      // ISO-2022: ESC $ ( shifts to the second set, whose bytes lose their top bit; ESC ( B back.
      {kEncodingIso2022, {27, '$', '(', 'D', 0xB0, 0xA1, 27, '(', 'B', 0xC1},
       "\x1b$(D\x30\x21\x1b(B\xC1"},
      {kEncodingIso2022, {27, '$', 'B', 0xB0, 27, '(', 'J', 0xB0}, "\x1b$B\x30\x1b(J\xB0"},
  };
  for (const EncodingCase& c : cases) {
    char buffer[64] = {};
    // A new stream for each row, so no shift is carried over from the row before.
    html_output stream{};
    InitMemoryOutputStream(&stream, buffer, sizeof buffer);
    // Set after the init, so that the init cannot overwrite it.
    stream.encoding = c.encoding;
    for (uint32_t code_point : c.code_points) PutOutputChar(code_point, &stream);
    EXPECT_EQ(std::string(buffer, stream.used), c.bytes) << "encoding " << c.encoding;
  }
}

}  // namespace
}  // namespace parser_test
