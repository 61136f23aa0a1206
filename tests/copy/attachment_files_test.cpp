// Stored content written into files: the line writer, attachments and named
// caches in files, CD-record files of rich text items, and the further
// cache and extraction writers.
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/note.h"
#include "format/statuses.h"
#include "tests/support/cd_records.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CheckStatus;
using Bytes = std::vector<uint8_t>;

// Reads in binary mode so that carriage returns and zero bytes survive the comparison. A file that
// cannot be opened reads as an empty string.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One call of the SplitLineRuns callback: the bytes of the run and whether a line end followed
// them.
struct LineRun {
  std::string bytes;
  bool line_feed;
  bool operator==(const LineRun&) const = default;
};
std::vector<LineRun> Runs(const std::string& data) {
  std::vector<LineRun> runs;
  // The bytes are copied inside the callback, since the pointer leads into the buffer being split.
  SplitLineRuns(data.data(), data.size(),
                [&](const char* bytes, size_t n, bool lf) { runs.push_back({std::string(bytes, n), lf}); });
  return runs;
}

TEST(LineWriter, RunsOfOneBuffer) {
  // The "\r\n" pair belongs to neither run; it is only reported through the flag of the run before
  // it.
  EXPECT_EQ(Runs("a\r\nb"), (std::vector<LineRun>{{"a", true}, {"b", false}}));
  // A carriage return at the end of the buffer has no line feed after it and stays content.
  EXPECT_EQ(Runs("a\r"), (std::vector<LineRun>{{"a\r", false}}));
  EXPECT_EQ(Runs("\r\n\r\n"), (std::vector<LineRun>{{"", true}, {"", true}}));
  // A line feed or a carriage return alone ends no run.
  EXPECT_EQ(Runs("x\ny\rz"), (std::vector<LineRun>{{"x\ny\rz", false}}));
  std::vector<size_t> sizes;
  for (const LineRun& run : Runs(std::string(10000, 'q'))) sizes.push_back(run.bytes.size());
  // A run is at most 4096 bytes long, so 10000 bytes come as 4096 + 4096 + 1808.
  EXPECT_EQ(sizes, (std::vector<size_t>{4096, 4096, 1808}));
}

class AttachmentFiles : public testsupport::DataDirTest {
 protected:
  void SetUp() override {
    db_ = std::make_unique<testsupport::TestDatabase>();
    CheckStatus(plat::NoteCreate(db_->handle(), &note_), "note");
  }
  void TearDown() override {
    // The note belongs to the database, so it is closed before the database goes.
    plat::NoteClose(note_);
    db_.reset();
  }
  void Attach(const std::string& name, const std::string& bytes) {
    ASSERT_EQ(AttachBufferAsFile(db_->handle(), note_, name.c_str(), bytes.data(), uint32_t(bytes.size())), 0);
  }
  // Opening with "wb" empties the file, so each call sees only its own output, and after a failure
  // the result shows what was written before it. The file is closed before reading because
  // buffered bytes would otherwise be missing.
  std::string WrittenAttachment(const char* name, plat::STATUS expected = 0) {
    const std::string path = data_dir().File("out.txt");
    std::FILE* file = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(WriteAttachmentToFile(note_, name, nullptr, file), expected);
    std::fclose(file);
    return FileText(path);
  }

  RAZAviZiredod session_;
  std::unique_ptr<testsupport::TestDatabase> db_;
  plat::NOTEHANDLE note_ = 0;
};

TEST_F(AttachmentFiles, AttachmentsThroughTheLineWriter) {
  Attach("t.txt", "a\r\nb");
  // The attachment is found although the case of the name differs.
  EXPECT_EQ(WrittenAttachment("T.TXT"), "a\nb");
  // The explicit length keeps the zero bytes, at which a plain literal would end.
  std::string binary("\x00\x01\r\n\x00", 5);
  // More than 65535 bytes, so the content does not fit a 16-bit length.
  binary += std::string(70000, 'w');
  Attach("bin.dat", binary);
  std::string expected("\x00\x01\n\x00", 4);
  expected += std::string(70000, 'w');
  EXPECT_EQ(WrittenAttachment("bin.dat"), expected);
  EXPECT_EQ(WrittenAttachment("missing.txt", kStatusBadArgument), "");
  // A null file is accepted and answers success for an attachment that exists.
  EXPECT_EQ(WriteAttachmentToFile(note_, "t.txt", nullptr, nullptr), 0);
}

TEST_F(AttachmentFiles, CacheSegmentsByReplaceCode) {
  Attach("body.txt", "CONTENT");
  session_.CopyToCachedStuff(7, "Mail", "line\r\n\r", 0);
  // With code 1 the segment's text is the name of an attachment whose content takes its place;
  // code 0 writes the text itself.
  session_.CopyToCachedStuff(8, "Mail", "body.txt", 1);
  session_.CopyToCachedStuff(4, "Mail", "tail", 0);
  const std::string path = data_dir().File("cache.txt");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_EQ(WriteCacheToFile(&session_, note_, file, "Mail"), 0);
  std::fclose(file);
  // The first segment loses both carriage returns, even the last one without a line feed. The
  // attachment's content stands between the two texts, in the order in which the segments were
  // added.
  EXPECT_EQ(FileText(path), "line\nCONTENTtail");
  // The cache keeps its carriage returns.
  char back[64] = "";
  EXPECT_EQ(session_.CopyFromCachedStuff(7, "Mail", back), 7u);
  EXPECT_EQ(std::string(back, 7), "line\r\n\r");

}

// A segment naming an attachment the note does not have leaves content out
// of the file: the write fails with 1028, though a later attachment segment
// is written, whether either goes as it is or as base64.
TEST_F(AttachmentFiles, AMissingAttachmentSegmentFailsTheCacheWrite) {
  Attach("body.txt", "CONTENT");
  // Each row has a cache name of its own, because segments are appended and a shared name would
  // carry over those of earlier rows. Code 2 writes the attachment as base64: the 7 bytes of
  // CONTENT become 12 characters.
  const struct {
    const char* cache;
    uint16_t missing_code;  // the code of the segment naming no attachment
    uint16_t later_code;    // the code of the segment after it, naming body.txt
    const char* later_text;
  } rows[] = {{"Lost11", 1, 1, "CONTENT"},
              {"Lost22", 2, 2, "Q09OVEVOVA=="},
              {"Lost12", 1, 2, "Q09OVEVOVA=="},
              {"Lost21", 2, 1, "CONTENT"}};
  const std::string path = data_dir().File("lost.txt");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.cache);
    session_.CopyToCachedStuff(5, row.cache, "x.txt", row.missing_code);
    session_.CopyToCachedStuff(8, row.cache, "body.txt", row.later_code);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteCacheToFile(&session_, note_, file, row.cache), kStatusBadArgument);
    std::fclose(file);
    // The write goes on after the missing attachment, so the later segment must be in the file
    // even though the status is a failure.
    EXPECT_NE(FileText(path).find(row.later_text), std::string::npos) << FileText(path);
  }
}

// Content that does not reach the file is a failure: an attachment written
// through the line writer, and a cache whose text or attachment segments
// are cut short, even when a later attachment segment goes through.
TEST_F(AttachmentFiles, ShortWritesAreFailures) {
  Attach("big.txt", std::string(10000, 'x'));
  Attach("small.txt", "s");
  // The 5000 bytes of text pass the limit on their own, so the failure must outlast the success or
  // failure of the segment after them.
  session_.CopyToCachedStuff(5000, "Text", std::string(5000, 't').c_str(), 0);
  session_.CopyToCachedStuff(9, "Text", "small.txt", 1);
  session_.CopyToCachedStuff(7, "Content", "big.txt", 1);
  session_.CopyToCachedStuff(7, "Base64", "big.txt", 2);
  const struct {
    const char* name;
    std::function<plat::STATUS(std::FILE*)> write;
  } writers[] = {
      {"attachment", [&](std::FILE* file) { return WriteAttachmentToFile(note_, "big.txt", nullptr, file); }},
      {"text then attachment", [&](std::FILE* file) { return WriteCacheToFile(&session_, note_, file, "Text"); }},
      {"attachment segment", [&](std::FILE* file) { return WriteCacheToFile(&session_, note_, file, "Content"); }},
      {"base64 segment", [&](std::FILE* file) { return WriteCacheToFile(&session_, note_, file, "Base64"); }},
  };
  const std::string path = data_dir().File("short.txt");
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    plat::STATUS status = 0;
    {
      // The limit of 16 bytes is far below what each writer puts out, and it ends with this block
      // so that the second attempt has room.
      testsupport::FileSizeLimit limit(16);
      // The status is taken before fclose, so the writer has to notice the shortage itself and
      // cannot leave it to the close.
      status = w.write(file);
      // Closed while the limit still holds; otherwise bytes left in the buffer could reach the
      // file afterwards.
      std::fclose(file);
    }
    EXPECT_EQ(status, kStatusBadInput);
    file = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(w.write(file), 0) << "with room the same write goes through";
    std::fclose(file);
  }
}

Bytes Value(std::initializer_list<uint8_t> bytes) { return Bytes(bytes); }

class CdFiles : public testsupport::DataDirTest {
 protected:
  // The CD-record file of the note's "Body", and the item's error word.
  std::string Written(const std::vector<testsupport::ItemSpec>& items, plat::STATUS expected,
                      uint16_t error = 0) {
    // Every call gets a new database under its own number, as one test calls this several times.
    testsupport::TestDatabase db("cd" + std::to_string(++databases_) + ".nsf");
    testsupport::OpenNote note(db.handle(), db.AddDocument(items));
    RAZAviZiredod session;
    KavelRTItem item(&session);
    EXPECT_EQ(item.ConnectBackend(note.handle(), "Body", 1), 0);
    // Removes the Body present after connecting, so that the loop can append the given values one
    // by one with their own types and order. A Body is expected here even when the given items
    // have none.
    EXPECT_EQ(plat::ItemDelete(note.handle(), "Body", 4), 0);
    for (const auto& spec : items) {
      if (spec.name == "Body") {
        EXPECT_EQ(plat::ItemAppend(note.handle(), 0, "Body", 4, spec.type, spec.value.data(), uint32_t(spec.value.size())), 0);
      }
    }
    // The path is the same for all calls of a test, which lets a failed write be checked against
    // the file of the call before it.
    const std::string path = data_dir().File("item.cd");
    EXPECT_EQ(WriteItemToCDFile(&item, path.c_str()), expected);
    EXPECT_EQ(item.Error, error);
    return FileText(path);
  }
  int databases_ = 0;
};

std::string Str(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

TEST_F(CdFiles, TypeWordFontsAndItemsInOrder) {
  const Bytes fonts = Value({0x10, 0xFF, 6, 0, 0, 0}), one = Value({1, 2}), two = Value({3, 4, 5, 6}),
              three = Value({7, 8});
  auto item = [](const std::string& name, const Bytes& value, uint16_t type = plat::TYPE_COMPOSITE) {
    return testsupport::ItemSpec{name, type, 0, value};
  };
  // The file begins with the word 1, low byte first.
  const std::string type_word("\x01\x00", 2);
  // The fonts come right after the type word and before the Body items, which keep their order.
  EXPECT_EQ(Written({item("$Fonts", fonts), item("Body", one), item("Body", two), item("Body", three)}, 0),
            type_word + Str(fonts) + Str(one) + Str(two) + Str(three));
  EXPECT_EQ(Written({item("Body", one)}, 0), type_word + Str(one));
  EXPECT_EQ(Written({item("$Fonts", fonts)}, 0), type_word + Str(fonts));
  // A failure midway leaves no partial file: the file at the path is the
  // last one written whole.
  EXPECT_EQ(Written({item("$Fonts", fonts, plat::TYPE_TEXT), item("Body", one)}, kStatusBadInput),
            type_word + Str(fonts));
  // The second Body item has the wrong type, so the write fails after the first was accepted. The
  // item's error word is set, and the file still holds the fonts-only result from above.
  EXPECT_EQ(Written({item("Body", one), item("Body", two, plat::TYPE_TEXT)}, kStatusBadInput, 20026),
            type_word + Str(fonts));
}

TEST_F(CdFiles, UncreatableFileIsAFailure) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  // An item without a note answers kStatusBadInput. Once it is connected, the same path gives
  // kStatusNoNote, so the two failures can be told apart.
  EXPECT_EQ(WriteItemToCDFile(&item, data_dir().File("none/x.cd").c_str()), kStatusBadInput);
  testsupport::TestDatabase db;
  testsupport::OpenNote note(db.handle(), db.AddDocument({testsupport::TextItem("S", "x")}));
  ASSERT_EQ(item.ConnectBackend(note.handle(), "Body", 1), 0);
  EXPECT_EQ(WriteItemToCDFile(&item, data_dir().File("none/x.cd").c_str()), kStatusNoNote);
}

// A cache longer than one piece of translation is translated between
// characters: no character is split between two pieces.
TEST_F(AttachmentFiles, ACacheIsTranslatedInPiecesOfWholeCharacters) {
  std::string utf8 = "ab";
  // The characters start at offsets 2, 5, 8 and so on; one starts at offset 1022, so a cut after
  // 1024 bytes would keep two of its three bytes.
  for (int i = 0; i < 600; ++i) utf8 += "\xC9\x90";  // ɐ: three bytes in LMBCS, the 1,024th byte inside one
  const std::string lmbcs = plat::Utf8ToLmbcs(utf8);
  session_.CopyToCachedStuff(static_cast<uint32_t>(lmbcs.size()), "Long", lmbcs.data(), 0);
  const std::string path = data_dir().File("long.txt");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(WriteCacheTranslated(&session_, file, "Long", 171), 0);
  std::fclose(file);
  // Comparing the whole text shows any character that was lost or damaged where two pieces meet.
  EXPECT_EQ(FileText(path), utf8);
}

// A cache text that becomes longer than a text list entry holds once it is
// translated is refused, never stored cut (here inside a character).
TEST_F(AttachmentFiles, ATextTooLongForAnEntryIsRefused) {
  // The UTF-16 text takes 2 + 32000 * 2 = 64002 bytes. Translated it needs 1 + 32000 * 3 = 96001,
  // more than a 16-bit length can count, so the size has to be checked after translation.
  std::string utf16 = std::string("a\0", 2);
  for (int i = 0; i < 32000; ++i) utf16 += "\x2D\x4E";  // a character of three bytes in the process's set
  ASSERT_EQ(session_.CopyToCachedStuff(uint32_t(utf16.size()), "Wide", utf16.data(), 0), utf16.size());
  EXPECT_NE(WriteCacheToTextItem(&session_, note_, "Wide", "Wide", plat::CS_UNICODE), 0);
  // The refusal leaves no entry behind, not even a shortened one.
  EXPECT_EQ(plat::ItemTextListCount(note_, "Wide"), 0);
}

TEST_F(AttachmentFiles, FurtherWriters) {
  // The size 6 counts the terminator of the five characters, so a zero byte is stored between
  // "one\r\n" and "two" and shows up in the results below.
  session_.CopyToCachedStuff(6, "Out", "one\r\n", 0);
  session_.CopyToCachedStuff(3, "Out", "two", 0);
  ASSERT_EQ(AttachCacheAsFile(&session_, db_->handle(), note_, "Out", "out.txt"), 0);
  EXPECT_EQ(WrittenAttachment("out.txt"), std::string("one\n\0two", 8));

  const std::string path = data_dir().File("translated.txt");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  EXPECT_EQ(WriteCacheTranslated(&session_, file, "Out", 171), 0);
  std::fclose(file);
  // Unlike the line writer, this one keeps the carriage return.
  EXPECT_EQ(FileText(path).substr(0, 5), "one\r\n");

  EXPECT_EQ(WriteCacheToTextItem(&session_, note_, "Lines", "Out", 171), 0);
  // The line break inside the cache does not split the text: it becomes a single entry.
  EXPECT_EQ(plat::ItemTextListCount(note_, "Lines"), 1);

  Attach("lines.txt", "l1\r\nl2");
  EXPECT_EQ(ExtractAttachmentToCache(&session_, note_, "lines.txt"), 0);
  char text[32] = "";
  // The extracted text is found under the cache name "ActOnText", with its line end already
  // reduced to a line feed. The returned length is used because it says how many bytes were
  // copied.
  const uint32_t n = session_.CopyFromCachedStuff(sizeof text, "ActOnText", text);
  EXPECT_EQ(std::string(text, n), "l1\nl2");

  EXPECT_EQ(ExtractAttachmentToPath(note_, "lines.txt", data_dir().File("l.txt").c_str()), 0);
  EXPECT_EQ(FileText(data_dir().File("l.txt")), "l1\nl2");
  EXPECT_EQ(ExtractAttachmentToPath(note_, "nope.txt", data_dir().File("n.txt").c_str()), kStatusBadArgument);
  // The given text is a plain prefix, so "first-" and the stored name "out.txt" join to
  // "first-out.txt". That attachment is the first because it was added before "lines.txt".
  EXPECT_EQ(ExtractFirstAttachment(note_, (data_dir().path() + "/first-").c_str()), 0);
  EXPECT_EQ(FileText(data_dir().File("first-out.txt")), std::string("one\n\0two", 8));
}

// A stored name never steers the path of an extracted file.
TEST_F(AttachmentFiles, StoredNamesStayInTheirFolder) {
  // The names cover a step to the parent folder, a subfolder, the parent folder alone and a drive
  // with a backslash.
  for (const char* name : {"../escape.txt", "sub/x.txt", "..", "c:\\x.txt"}) {
    // Each name gets a note of its own, so that it is the first attachment there.
    plat::NOTEHANDLE note = 0;
    CheckStatus(plat::NoteCreate(db_->handle(), &note), "note");
    // Attaching under such a name succeeds; the refusal comes only when the name would become part
    // of a path.
    ASSERT_EQ(AttachBufferAsFile(db_->handle(), note, name, "x", 1), 0);
    EXPECT_EQ(ExtractFirstAttachment(note, (data_dir().path() + "/in/").c_str()), kStatusBadInput) << name;
    plat::NoteClose(note);
  }
}

}  // namespace
