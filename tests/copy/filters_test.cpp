// Import and export filters: which settings entry serves a file or format,
// the filter run on a CD-record file, its failures, and a picture imported
// through the engine's import chain.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "copy/attachment_icon.h"
#include "copy/copy.h"
#include "platform/attach.h"
#include "platform/environment.h"
#include "platform/filters.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "richtext/records/writer.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "richtext/model/action_context.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}
[[nodiscard]] plat::STATUS Capture(const char* text, uint16_t) {
  Shown().push_back(text);
  return 0;
}

// A 2 x 2 picture in 24 bits.
Bytes BmpFile() {
  testsupport::ByteWriter b;
  b.U8('B').U8('M').U32(54 + 16).U32(0).U32(54);
  b.U32(40).U32(2).U32(2).U16(1).U16(24).U32(0).U32(16).U32(2835).U32(2835).U32(0).U32(0);
  for (int row = 0; row < 2; ++row) b.U8(0).U8(0).U8(255).U8(255).U8(0).U8(0).U16(0);
  return b.bytes();
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
}
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// A filter that always fails with 0x1234.
[[nodiscard]] plat::STATUS Broken(char*, uint16_t, plat::FILTERMODULE, const char*, const char*) { return 0x1234; }
const char* BrokenText(plat::STATUS) { return "the picture is broken"; }

// A filter that reports success with a work file that holds no records.
int& FilesLeft() {
  static int left = 0;
  return left;
}
[[nodiscard]] plat::STATUS NoRecords(char* work, uint16_t, plat::FILTERMODULE, const char*, const char*) {
  std::ofstream(work, std::ios::binary) << "not records";
  ++FilesLeft();
  return 0;
}

// Filters that fill their whole work-file buffer (100 bytes for imports,
// 736 for exports) and leave no terminator in it.
[[nodiscard]] plat::STATUS FillsImportBuffer(char* work, uint16_t, plat::FILTERMODULE, const char*, const char*) {
  std::memset(work, 'w', 100);
  return 0;
}
[[nodiscard]] plat::STATUS FillsExportBuffer(char* work, uint16_t, plat::FILTERMODULE, const char*, const char*) {
  std::memset(work, 'w', 736);
  return 0;
}

// A filter that begins its work file, then fails.
[[nodiscard]] plat::STATUS FailsAfterWriting(char* work, uint16_t, plat::FILTERMODULE, const char*, const char*) {
  std::ofstream(work, std::ios::binary) << "partial";
  return 0x1235;
}

// An export filter that begins its target file, then fails.
[[nodiscard]] plat::STATUS ExportFailsAfterWriting(char*, uint16_t, plat::FILTERMODULE, const char*,
                                                   const char* target) {
  std::ofstream(target, std::ios::binary) << "partial";
  return 0x1236;
}

class Filters : public enginetest::EngineTest {
 protected:
  void SetUp() override {
    plat::EnvReload();
    Shown().clear();
    plat::SetHostMessageHandler(&Capture);
    EXPECT_EQ(plat::FilterModuleRegister("IBROKEN", Broken, BrokenText), 0);
  }
  void TearDown() override {
    plat::SetHostMessageHandler(nullptr);
    EXPECT_EQ(plat::FilterModuleUnregister("IBROKEN"), 0);
  }
  void Set(const char* name, const char* value) { ASSERT_EQ(plat::EnvSetString(name, value), 0) << name; }

  std::unique_ptr<rtaction_info> Context() {
    auto c = std::make_unique<rtaction_info>();
    c->session = &session_;
    c->chunk = Chunk("Everything");
    return c;
  }

  // What an attachment icon's picture import needs: the test filter of .prt
  // files, the item's work file (its path returned) and the document
  // doc.txt to attach.
  std::string UseIconPictureFilter() {
    Set("EDITIMP1", "Test picture,x,ITESTPICTURE,ImportPicture,.PRT");
    UseRecords(CdStream::TextParagraphs({"own"}));
    // The filter's work-file buffer holds 100 bytes: a short path.
    const std::string work = plat::TempDirectory() + "tarno-icon-" + std::to_string(getpid()) + ".cd";
    item_->ImportExportFile = strdup(work.c_str());
    WriteFile(data_dir().File("doc.txt"), Bytes{'x'});
    EXPECT_EQ(plat::FilterModuleRegister("ITESTPICTURE", NoRecords, nullptr), 0);
    return work;
  }

  // What a bitmap's import through its filter needs: the filter of .bmp
  // files, the item's work file (its path returned) and the picture p.bmp.
  std::string UseBitmapFilter() {
    Set("EDITIMP1", "Windows Bitmap,x,IBMP,ImportBmp,.BMP");
    UseRecords(CdStream::TextParagraphs({"own"}));
    // The filter's work-file buffer holds 100 bytes: a short path.
    const std::string work = plat::TempDirectory() + "tarno-filter-" + std::to_string(getpid()) + ".cd";
    item_->ImportExportFile = strdup(work.c_str());
    WriteFile(data_dir().File("p.bmp"), BmpFile());
    return work;
  }
};

TEST_F(Filters, EntryForAKey) {
  Set("EDITIMP2", "Windows Bitmap,x,IBMP,ImportBmp,.bmp");
  Set("EDITIMP3", "JPEG,x,IWRONG,.JPG");  // three commas: passed over
  Set("EDITIMP4", "JPEG Image,x,IJPEG,ImportJpeg,.JPG,.JPEG");
  Set("EDITIMP5", "JPEG exact,x,IOTHER,Other,.JPEG");
  Set("EDITIMP7", "Long,x,ILONG,Long,.VERYLONGEXTENS");
  // A module name longer than its buffer is passed over, not cut.
  Set("EDITIMP8", ("Cut,x," + std::string(300, 'M') + ",Cut,.CUT").c_str());
  Set("EDITEXP1", "Plain text,x,XTEXT,ExportText,Text");
  struct Case {
    const char* text;
    int import;
    int by_name;
    const char* module;  // null: none found
    const char* entry;
  };
  const Case cases[] = {
      {"C:\\pictures\\photo.Bmp", 1, 0, "IBMP", "ImportBmp"},  // the second entry, though the first is missing
      {"/tmp/a.jpg", 1, 0, "IJPEG", "ImportJpeg"},
      {"/tmp/a.jpeg", 1, 0, "IJPEG", "ImportJpeg"},             // the first match wins
      {"name.verylongextension", 1, 0, "ILONG", "Long"},        // the key is cut to 15 characters
      {"noextension", 1, 0, nullptr, nullptr},
      {"picture.cut", 1, 0, nullptr, nullptr},
      {"windows BITMAP", 1, 1, "IBMP", "ImportBmp"},
      {"report.txt", 1, 0, nullptr, nullptr},
      {"Plain text", 0, 1, "XTEXT", "ExportText"},
      {"Plain text", 1, 1, nullptr, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    char module[256] = "", entry[256] = "";
    const int found = FindImportExportFilter(&session_, k.text, module, entry, k.import, k.by_name);
    EXPECT_EQ(found, k.module ? 1 : 0);
    if (k.module) {
      EXPECT_STREQ(module, k.module);
      EXPECT_STREQ(entry, k.entry);
    }
  }
}

TEST_F(Filters, ImportWritesTheFiltersFile) {
  UseRecords(CdStream::TextParagraphs({"x"}));
  const std::string picture = data_dir().File("p.bmp");
  WriteFile(picture, BmpFile());
  const std::string work = plat::TempDirectory() + "tarno-work-" + std::to_string(getpid()) + ".cd";
  char out[kFilterFilePathSize] = "";
  auto c = Context();
  ASSERT_EQ(ImportImageWithFilter(c.get(), picture.c_str(), "IBMP", "ImportBmp", out, 1, work.c_str()), 0);
  EXPECT_EQ(std::string(out), work) << "no rebuild for a bitmap filter";
  const Bytes file = ReadFile(out);
  ASSERT_GT(file.size(), 40u);
  EXPECT_EQ(ReadWord(file.data()), 1);
  EXPECT_EQ(file[2], kSigGraphic);
  EXPECT_EQ(file[2 + 24], 2) << "graphic version";
  EXPECT_EQ(file[2 + 28], kSigBitmapHeader);

  // The JPEG filter with native images off leaves its own bitmap file.
  const std::string jpeg = data_dir().File("p.jpg");
  WriteFile(jpeg, BmpFile());
  EXPECT_NE(ImportImageWithFilter(c.get(), jpeg.c_str(), "IJPEG", "ImportJpeg", out, 0, work.c_str()), 0)
      << "not a JPEG";
  std::remove(work.c_str());
}

TEST_F(Filters, FailuresAreReportedAndNothingOverruns) {
  UseRecords(CdStream::TextParagraphs({"x"}));
  auto c = Context();
  char out[kFilterFilePathSize] = "unchanged";
  const std::string picture = data_dir().File("p.bmp");
  WriteFile(picture, BmpFile());
  EXPECT_EQ(ImportImageWithFilter(c.get(), picture.c_str(), "IBROKEN", "x", out, 1, "w.cd"), 0x1234);
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], "the picture is broken");
  EXPECT_STREQ(out, "unchanged");
  EXPECT_NE(ImportImageWithFilter(c.get(), picture.c_str(), "NOSUCHFILTER", "x", out, 1, "w.cd"), 0);
  EXPECT_EQ(Shown().size(), 1u) << "a module that cannot be loaded shows nothing";
  // Work-file paths that do not fit the filter's buffers are refused.
  const std::string long_path = data_dir().File(std::string(120, 'w') + ".cd");
  EXPECT_EQ(ImportImageWithFilter(c.get(), picture.c_str(), "IBMP", "x", out, 1, long_path.c_str()),
            kStatusBadArgument);
  EXPECT_STREQ(out, "unchanged");
  char work[kFilterFilePathSize] = "";
  const std::string longer = std::string(800, 'c') + ".cd";
  EXPECT_EQ(RunExportFilter(&session_, "t.txt", "XTEXT", "x", work, longer.c_str()), kStatusBadArgument);
  // A filter that leaves no path in its buffer: refused, nothing read past it.
  ASSERT_EQ(plat::FilterModuleRegister("IFILLS", FillsImportBuffer, nullptr), 0);
  ASSERT_EQ(plat::FilterModuleRegister("XFILLS", FillsExportBuffer, nullptr), 0);
  EXPECT_EQ(ImportImageWithFilter(c.get(), picture.c_str(), "IFILLS", "x", out, 1, "w.cd"), kStatusBadArgument);
  EXPECT_STREQ(out, "unchanged");
  std::strcpy(work, "unchanged");
  EXPECT_EQ(RunExportFilter(&session_, "t.txt", "XFILLS", "x", work, "w.cd"), kStatusBadArgument);
  EXPECT_STREQ(work, "unchanged");
  EXPECT_EQ(plat::FilterModuleUnregister("IFILLS"), 0);
  EXPECT_EQ(plat::FilterModuleUnregister("XFILLS"), 0);
}

// A failed import leaves no work file of its own behind, and keeps one
// that was there before it.
TEST_F(Filters, AFailedImportRemovesTheWorkFileItBegan) {
  UseRecords(CdStream::TextParagraphs({"x"}));
  ASSERT_EQ(plat::FilterModuleRegister("IHALF", FailsAfterWriting, nullptr), 0);
  auto c = Context();
  char out[kFilterFilePathSize] = "";
  const std::string work = plat::TempDirectory() + "tarno-half-" + std::to_string(getpid()) + ".cd";
  std::remove(work.c_str());
  EXPECT_EQ(ImportImageWithFilter(c.get(), "p.bmp", "IHALF", "x", out, 0, work.c_str()), 0x1235);
  EXPECT_FALSE(std::ifstream(work).good());
  WriteFile(work, Bytes{'o', 'l', 'd'});
  EXPECT_EQ(ImportImageWithFilter(c.get(), "p.bmp", "IHALF", "x", out, 0, work.c_str()), 0x1235);
  EXPECT_TRUE(std::ifstream(work).good());
  std::remove(work.c_str());
  EXPECT_EQ(plat::FilterModuleUnregister("IHALF"), 0);
}

TEST_F(Filters, ExportThroughTheFilter) {
  const std::string cd = data_dir().File("item.cd");
  WriteFile(cd, CdStream{testsupport::TextRecord("Hello"), testsupport::ParagraphRecord(),
                         testsupport::TextRecord("world")}
                    .ItemValue());
  const std::string target = data_dir().File("out.txt");
  char work[kFilterFilePathSize] = "";
  ASSERT_EQ(RunExportFilter(&session_, target.c_str(), "XTEXT", "ExportText", work, cd.c_str()), 0);
  EXPECT_EQ(ReadText(target), "Hello\nworld");
  EXPECT_EQ(std::string(work), cd);

  const plat::STATUS failed = RunExportFilter(&session_, target.c_str(), "IBROKEN", "Entry", work, cd.c_str());
  EXPECT_EQ(failed, 0x1234);
  ASSERT_FALSE(Shown().empty());
  EXPECT_EQ(Shown().back(), "TARNO: the picture is broken");
  EXPECT_NE(ReadText(plat::LogPath()).find("FileName=" + target + ", ModulePath=IBROKEN, EntryPoint=Entry"),
            std::string::npos);
}

// The filter writes beside the target, which it replaces only when it has
// succeeded: a failing filter leaves the file there as it was, and nothing
// beside it.
TEST_F(Filters, AFailedExportLeavesTheTargetAsItWas) {
  const std::string cd = data_dir().File("item.cd");
  WriteFile(cd, CdStream{testsupport::TextRecord("Hello")}.ItemValue());
  const std::filesystem::path folder = data_dir().File("exported");
  std::filesystem::create_directory(folder);
  const std::string target = (folder / "out.txt").string();
  WriteFile(target, Bytes{'o', 'l', 'd'});
  ASSERT_EQ(plat::FilterModuleRegister("XHALF", ExportFailsAfterWriting, nullptr), 0);
  char work[kFilterFilePathSize] = "";
  EXPECT_EQ(RunExportFilter(&session_, target.c_str(), "XHALF", "x", work, cd.c_str()), 0x1236);
  EXPECT_EQ(ReadText(target), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no part file is left";
  EXPECT_EQ(plat::FilterModuleUnregister("XHALF"), 0);
  ASSERT_EQ(RunExportFilter(&session_, target.c_str(), "XTEXT", "ExportText", work, cd.c_str()), 0);
  EXPECT_EQ(ReadText(target), "Hello");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

// The engine's import of a file that it does not read itself: the filter's
// records land in the item, and no work file is left behind.
TEST_F(Filters, ImportChainInsertsTheFiltersRecords) {
  const std::string work = UseBitmapFilter();
  std::string text1 = data_dir().File("p.bmp"), text2;
  ASSERT_EQ(Run(Chunk("Everything"), kActionAppendImportFile, 0, text1.data(), text2.data()), 0);
  int graphics = 0, bitmaps = 0;
  for (const Bytes& r : StoredRecords()) {
    graphics += r[0] == kSigGraphic && r[1] == 0;
    bitmaps += r[0] == kSigBitmapHeader && r[1] == 0;
  }
  EXPECT_EQ(graphics, 1);
  EXPECT_EQ(bitmaps, 1);
  EXPECT_FALSE(std::ifstream(work).good()) << "the work file is removed";
}

// The alternative text the options give a filtered picture is stored whole
// (it was cut to 4,094 bytes, the call answering success).
TEST_F(Filters, AFilteredPicturesAlternativeTextIsStoredWhole) {
  UseBitmapFilter();
  const std::string picture = data_dir().File("p.bmp");
  const std::string alt(5000, 'w');
  ASSERT_EQ(Chunk("Everything")->AppendGraphic("File", picture.c_str(), ("AltText='" + alt + "'").c_str()), 0);
  std::vector<std::string> texts;
  for (const Bytes& r : StoredRecords())
    if (r[0] == 0xCA && r[1] == 0xFF) texts.emplace_back(r.begin() + 12, r.begin() + 12 + (r[4] | r[5] << 8));
  EXPECT_EQ(texts, std::vector<std::string>{alt});
}

// The picture of an attachment's icon goes through the import filter into
// the item's work file; that file goes also when its records cannot be
// copied.
TEST_F(Filters, IconPictureLeavesNoFileBehind) {
  const std::string work = UseIconPictureFilter();
  const std::string picture = data_dir().File("icon.prt");
  WriteFile(picture, Bytes{1, 2, 3});
  const std::string document = data_dir().File("doc.txt");
  const std::string options = "Sign=No UseGraphic='" + picture + "'";
  auto c = Context();
  ASSERT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
  FilesLeft() = 0;
  EXPECT_NE(AttachFileWithIcon(document.c_str(), "doc.txt", nullptr, 1, options.c_str(), c.get()), 0);
  EXPECT_EQ(FilesLeft(), 1) << "the filter ran";
  ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  item_->Backend->OutputRecords = nullptr;
  EXPECT_EQ(plat::FilterModuleUnregister("ITESTPICTURE"), 0);
  EXPECT_FALSE(std::ifstream(work).good()) << "the work file is removed";
  std::remove(work.c_str());
}

// A picture path longer than the 255 characters it is read into is refused
// before anything is attached or written: cut short it names another file.
TEST_F(Filters, AnIconPicturePathTooLongIsRefused) {
  const std::string work = UseIconPictureFilter();
  const std::string base = data_dir().File("");
  const std::string picture = base + std::string(255 - base.size() - 4, 'p') + ".prt";
  ASSERT_EQ(picture.size(), 255u);
  WriteFile(picture, Bytes{1, 2, 3});
  const std::string document = data_dir().File("doc.txt");
  auto c = Context();
  ASSERT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
  FilesLeft() = 0;
  const std::string options = "Sign=No UseGraphic='" + picture + "zzz'";
  EXPECT_EQ(AttachFileWithIcon(document.c_str(), "doc.txt", nullptr, 1, options.c_str(), c.get()), kStatusBadInput);
  EXPECT_EQ(FilesLeft(), 0) << "the filter did not run";
  EXPECT_TRUE(enginetest::RecordBytes(item_->Backend->OutputRecords).empty()) << "nothing was written";
  plat::AttachmentInfo info{};
  EXPECT_NE(plat::AttachmentFind(item_->Handle, "doc.txt", &info), 0) << "nothing was attached";
  ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  item_->Backend->OutputRecords = nullptr;
  EXPECT_EQ(plat::FilterModuleUnregister("ITESTPICTURE"), 0);
  std::remove(work.c_str());
}

}  // namespace
