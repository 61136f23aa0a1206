// Filter modules from the in-process registry: picture imports that write
// bitmap records the graphic conversion turns back into the same picture,
// the text export, and failures with the module's message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/filters.h"
#include "platform/graphic.h"
#include "platform/status.h"
#include "tests/platform/picture_check.h"

using namespace plat;

namespace {

// Runs filters the way a caller does: load by name, call the entry point, ask for the message,
// unload. RunFilter takes these steps and hands back a FilterRun, whose message is filled only
// when the entry point itself fails. Imports leave a CD-record file that GifOfImport feeds to the
// graphic conversion, and the GIF that comes out is decoded beside the source picture. The
// registry belongs to the process, so the test that registers a module also takes it out again.
struct FilterRun {
  STATUS status;
  std::string message;
};

FilterRun RunFilter(const char* module_name, const std::string& work_file, const std::string& other_file) {
  FILTERMODULE module = 0;
  FilterEntry entry = nullptr;
  STATUS status = FilterModuleLoad(module_name, &module, &entry);
  if (status != NOERROR) return {status, ""};
  char buffer[736] = {};  // the export size; imports pass 100 bytes, too few for these test paths
  // Copies one byte less than the buffer holds, so the zeroed last byte ends the string. A path
  // over 735 bytes would be cut and fail the comparison with work_file below.
  std::strncpy(buffer, work_file.c_str(), sizeof buffer - 1);
  status = entry(buffer, 3, module, "", other_file.c_str());
  char message[512];
  // The message is fetched before the unload, while the module handle is still valid.
  FilterModuleMessage(module, status, message, sizeof message);
  EXPECT_EQ(FilterModuleUnload(module), NOERROR);
  EXPECT_EQ(std::string(buffer), work_file);  // the path stays where the caller put it
  return {status, status ? message : ""};
}

[[nodiscard]] STATUS KeepGif(void* ctx, const void* data, uint32_t length, void*) {
  static_cast<std::string*>(ctx)->assign(static_cast<const char*>(data), length);
  return NOERROR;
}

// The GIF of the bitmap in a CD-record file written by an import filter,
// after checking the file's type word and graphic record.
std::string GifOfImport(const std::string& cd) {
  EXPECT_GE(cd.size(), 2u + 28u + 38u);
  // The length is given because the second byte is zero and would end a plain C string.
  EXPECT_EQ(cd.substr(0, 2), std::string("\x01\x00", 2));
  EXPECT_EQ(static_cast<uint8_t>(cd[2]), 153);
  EXPECT_EQ(cd[2 + 24], 2);  // graphic record version
  GRAPHICHANDLE conversion = 0;
  // Records start at offset 30, after the type word and the 28-byte graphic record. The condition
  // keeps the six bytes up to the end of the length field inside the file.
  for (size_t pos = 2 + 28; pos + 6 <= cd.size();) {
    uint32_t length;
    std::memcpy(&length, &cd[pos + 2], 4);
    EXPECT_EQ(GraphicConvertAddRecord(&conversion, static_cast<uint8_t>(cd[pos]), &cd[pos], length), NOERROR);
    // The length leaves out the pad byte that keeps records on even offsets: a record of 41 bytes
    // advances pos by 42.
    pos += length + (length & 1);
  }
  std::string gif;
  EXPECT_EQ(GraphicConvertRun(conversion, KeepGif, &gif), NOERROR);
  EXPECT_EQ(GraphicConvertFree(conversion), 0);
  return gif;
}

TEST(Filters, PictureImportsWriteBitmapsOfTheSamePicture) {
  const picture_test::ScratchFolder folder;
  struct Case {
    const char* module;
    const char* format;
    bool exact;  // JPEG is lossy: its size is checked, not its pixels
  };
  // The mixed spellings also check that module names are matched without regard to case.
  const std::vector<Case> cases = {{"IGIF", "GIF", true}, {"ijpeg", "JPEG", false}, {"IPng", "PNG", true},
                                   {"IBMP", "BMP", true}};
  std::vector<std::string> files;
  for (const Case& c : cases) {
    const std::string source = folder + "/source." + c.format;
    ASSERT_FALSE(picture_test::MakePicture(c.format, 14, 9, source).empty());
    const std::string cd = folder + "/" + c.format + ".cd";
    ASSERT_EQ(RunFilter(c.module, cd, source).status, NOERROR) << c.module;
    const std::string gif = GifOfImport(picture_test::ReadBytes(cd));
    // Source and result go in as a pair, so case i is decoded at 2 * i and 2 * i + 1; the PNG
    // case, i = 2, uses pictures 4 and 5.
    files.push_back(source);
    files.push_back(cd + ".gif");
    picture_test::WriteBytes(files.back(), gif.data(), gif.size());
  }
  const std::vector<picture_test::Picture> pictures = picture_test::DecodeWithPillow(files);
  for (size_t i = 0; i < cases.size(); ++i) {
    const picture_test::Picture &source = pictures[2 * i], &imported = pictures[2 * i + 1];
    ASSERT_EQ(imported.error, "") << cases[i].module;
    EXPECT_EQ(imported.width, 14) << cases[i].module;
    EXPECT_EQ(imported.height, 9) << cases[i].module;
    if (cases[i].exact) {
      EXPECT_TRUE(source.rgba == imported.rgba) << cases[i].module;
    }
  }
}

TEST(Filters, TextExportWritesTheTextOfTheRecords) {
  const picture_test::ScratchFolder folder;
  std::string cd("\x01\x00", 2);
  // Builds a text record: signature, length word with the low byte first, four zero bytes, text.
  // The length counts the 8 leading bytes but no pad, so "First line" gives 18, and an odd text
  // gets one uncounted zero byte.
  auto text = [](const std::string& t) {
    std::string r("\x85\xFF", 2);
    const uint16_t length = static_cast<uint16_t>(8 + t.size());
    r += static_cast<char>(length & 0xFF);
    r += static_cast<char>(length >> 8);
    r += std::string(4, '\0') + t;
    if (r.size() & 1) r += '\0';
    return r;
  };
  const std::string paragraph("\x81\x02", 2);
  // The last two texts share a paragraph and must join without a break, and the first paragraph
  // must not put a newline in front.
  cd += paragraph + text("First line") + paragraph + text("Second") + text(" line.");
  picture_test::WriteBytes(folder + "/in.cd", cd.data(), cd.size());
  ASSERT_EQ(RunFilter("XTEXT", folder + "/in.cd", folder + "/out.txt").status, NOERROR);
  EXPECT_EQ(picture_test::ReadBytes(folder + "/out.txt"), "First line\nSecond line.");
  // The last record still claims 14 bytes, but only 11 are left.
  cd.resize(cd.size() - 3);  // a record cut short
  picture_test::WriteBytes(folder + "/cut.cd", cd.data(), cd.size());
  EXPECT_EQ(RunFilter("XTEXT", folder + "/cut.cd", folder + "/out.txt").status, ERR_IMAGE_FORMAT);
}

[[nodiscard]] STATUS Refuse(char*, uint16_t, FILTERMODULE, const char*, const char*) { return 4321; }
const char* RefuseMessages(STATUS status) { return status == 4321 ? "Nothing can be converted here" : nullptr; }

TEST(Filters, FailuresGiveTheModulesStatusAndMessage) {
  const picture_test::ScratchFolder folder;
  picture_test::WriteBytes(folder + "/not.gif", "plain text", 10);
  const std::string png = picture_test::MakePicture("PNG", 4, 4, folder + "/a.png");
  std::string huge = picture_test::MakePicture("BMP", 4, 4, folder + "/huge.bmp");
  // A BMP keeps width and height at offsets 18 and 22, low byte first. The pixel data stays that
  // of the 4 by 4 picture.
  huge[18] = huge[22] = '\x20';  // 20,000 pixels a side: 0x4E20
  huge[19] = huge[23] = '\x4E';
  picture_test::WriteBytes(folder + "/huge.bmp", huge.data(), huge.size());
  struct Case {
    const char* module;
    std::string source;
    STATUS status;
  };
  for (const Case& c : std::vector<Case>{{"IGIF", folder + "/not.gif", ERR_IMAGE_FORMAT},
                                         {"IGIF", folder + "/a.png", ERR_IMAGE_FORMAT},
                                         {"IPNG", folder + "/missing.png", ERR_IO},
                                         {"IBMP", folder + "/huge.bmp", ERR_IMAGE_TOO_LARGE}}) {
    FilterRun run = RunFilter(c.module, folder + "/out.cd", c.source);
    EXPECT_EQ(run.status, c.status) << c.source;
    EXPECT_FALSE(run.message.empty()) << c.source;
    // This is how the general text for an unknown module begins, as the last check of this test
    // shows; the module's own message is wanted here.
    EXPECT_EQ(run.message.find("Filter error"), std::string::npos) << c.source;
  }
  // The source exists here, so the error has to come from writing the output.
  EXPECT_EQ(RunFilter("IPNG", folder + "/no-such-folder/out.cd", folder + "/a.png").status, ERR_IO);
  // Names no module of the registry has are never looked for as files.
  FILTERMODULE module = 7;
  FilterEntry entry = nullptr;
  for (const char* name : {"IGIF.dll", "/usr/lib/libIGIF.so", "..\\IGIF", "", "NOSUCH"})
    EXPECT_EQ(FilterModuleLoad(name, &module, &entry), ERR_NO_FILTER_MODULE) << name;
  // module started as 7, so zero shows that a failed load clears the handle.
  EXPECT_EQ(module, 0u);
  EXPECT_EQ(FilterModuleUnload(12345), ERR_INVALID_HANDLE);

  ASSERT_EQ(FilterModuleRegister("TestRefuse", Refuse, RefuseMessages), NOERROR);
  EXPECT_EQ(FilterModuleRegister("TESTREFUSE", Refuse, nullptr), ERR_EXISTS);
  FilterRun run = RunFilter("testrefuse", folder + "/x.cd", folder + "/a.png");
  EXPECT_EQ(run.status, 4321);
  EXPECT_EQ(run.message, "Nothing can be converted here");
  EXPECT_EQ(FilterModuleUnregister("TestRefuse"), NOERROR);
  EXPECT_EQ(FilterModuleLoad("TestRefuse", &module, &entry), ERR_NO_FILTER_MODULE);
  char message[16];
  // The text has 15 characters and with its terminator exactly fills the buffer.
  EXPECT_EQ(FilterModuleMessage(999, 77, message, sizeof message), std::strlen("Filter error 77"));
}

}  // namespace
