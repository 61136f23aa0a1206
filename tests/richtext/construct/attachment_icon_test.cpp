// Attachments with icons: the attach call, the hotspot record, the drawn
// icon (the built-in one when no drawn picture can be written), the choices of icon resource,
// face and point size, and a failed write that takes the attachment off.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "copy/attachment_icon.h"
#include "platform/attach.h"
#include "platform/environment.h"
#include "tests/richtext/construct/construct_fixture.h"
#include "richtext/model/action_context.h"

namespace constructtest {
namespace {

// A status other than 0 from the lookup reads as absent; the details filled into info are dropped,
// since callers ask only whether the name is there.
bool HasAttachment(plat::NOTEHANDLE note, const char* name) {
  plat::AttachmentInfo info{};
  return plat::AttachmentFind(note, name, &info) == 0;
}

class AttachmentIcon : public ConstructTest {
 protected:
  // Runs the attach call through the fixture's Direct and gives back the records written. The
  // call's own status goes out through the pointer, so a test can look at the records and the
  // status apart.
  std::vector<Bytes> Attach(const char* path, const char* stored, const char* caption, const char* options,
                            plat::STATUS* status) {
    return Direct([&](rtaction_info* c) { return AttachFileWithIcon(path, stored, caption, 1, options, c); }, status);
  }
  std::string WriteFile(const char* name, const std::string& content) {
    const std::string path = data_dir().File(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement. The
    // file is therefore whole before the path goes back to a caller that attaches or decodes it at
    // once. Binary mode keeps the picture bytes unchanged.
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }
};

TEST_F(AttachmentIcon, ABackslashPathGivesItsFileNameAndADrawnIcon) {
  // Starting at 1 means the check for 0 passes only if the call really stored its status.
  plat::STATUS status = 1;
  const std::vector<Bytes> records =
      Attach("C:\\dir\\report.pdf", "report.pdf", nullptr, "AlreadyAttached='Yes' Sign=No", &status);
  ASSERT_EQ(status, 0);
  // The caption is drawn into the icon: no text record follows the picture.
  ASSERT_EQ(Signatures(records), (std::vector<uint16_t>{221, 0xFFA9, 153, 125, 124, 170, 222}));
  // The outer frame names 0xFFAD here and 174 in its end record, although the hotspot pair inside
  // it is 0xFFA9 and 170.
  EXPECT_EQ(Word(records[0], 4), 0xFFAD);
  const Bytes& hotspot = records[1];
  // The length is given because the text holds terminators: 10 + 1 + 10 + 1 = 22. Without it the
  // string would stop at the first one.
  const std::string data("report.pdf\0report.pdf\0", 22);
  EXPECT_EQ(Word(hotspot, 4), 4);
  EXPECT_EQ(Dword(hotspot, 6), 0x8u) << "unsigned";
  EXPECT_EQ(Word(hotspot, 10), data.size());
  // An unsigned record ends right after its data: 12 fixed bytes + 22 = 34.
  EXPECT_EQ(Word(hotspot, 2), 12 + data.size());
  EXPECT_EQ(Text(hotspot, 12, data.size()), data);
  EXPECT_EQ(Word(records[3], 6), 1) << "GIF";
  const Bytes& segment = records[4];
  // The segment gives its data size at offset 6 and starts the data at 10. With a single segment,
  // that size must equal the total in the picture header.
  const uint16_t size = Word(segment, 6);
  EXPECT_EQ(Dword(records[3], 12), size);
  EXPECT_EQ(Dword(records[3], 16), 1u);
  const std::string picture = Text(segment, 10, size);
  EXPECT_EQ(picture.substr(0, 3), "GIF");
  // A GIF has a 6-byte signature, then width and height as little-endian words at 6 and 8. Within
  // the segment that is 16 and 18.
  EXPECT_EQ(Word(records[3], 8), Word(segment, 10 + 6)) << "the header has the GIF's own size";
  EXPECT_EQ(Word(records[3], 10), Word(segment, 10 + 8));
  const std::string gif = WriteFile("icon.gif", picture);
  // Needs giftext on the path: the shell's nonzero result for a command it cannot find fails this
  // check too.
  EXPECT_EQ(std::system(("giftext -r '" + gif + "' >/dev/null 2>&1").c_str()), 0) << "giftext decodes the icon";
  EXPECT_EQ(Word(records[6], 4), 174);
  // AlreadyAttached writes the records without attaching anything, which is why the path above
  // need not exist.
  EXPECT_FALSE(HasAttachment(item_->Handle, "report.pdf"));
}

TEST_F(AttachmentIcon, ASlashPathGivesTheSameRecordsAsABackslashPath) {
  plat::STATUS status = 1;
  const std::vector<Bytes> backslash =
      Attach("C:\\dir\\report.pdf", "report.pdf", nullptr, "AlreadyAttached='Yes' Sign=No", &status);
  ASSERT_EQ(status, 0);
  const std::vector<Bytes> slash = Attach("/dir/report.pdf", "report.pdf", nullptr, "AlreadyAttached='Yes' Sign=No", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(slash, backslash) << "the caption is the file name, not the whole path";
}

TEST_F(AttachmentIcon, AttachingGivesTheSameRecordsAsAnAttachmentAlreadyThere) {
  const std::string path = WriteFile("notes.txt", "some text");
  plat::STATUS status = 1;
  // This call has no AlreadyAttached, so it attaches the real file. It has to run first: the
  // second call then describes an attachment that is on the note.
  const std::vector<Bytes> attached = Attach(path.c_str(), "notes.txt", "Notes.txt", "Sign=No UseText='more'", &status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(HasAttachment(item_->Handle, "notes.txt"));
  const std::vector<Bytes> again =
      Attach(path.c_str(), "notes.txt", "Notes.txt", "Sign=No UseText='more' AlreadyAttached=yes", &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(attached, again);
  // The caption is the text record after the icon's picture.
  const auto text = std::find_if(attached.begin(), attached.end(), [](const Bytes& r) { return Word(r, 0) == 0xFF85; });
  ASSERT_NE(text, attached.end());
  // UseText wins over the caption argument, which was Notes.txt. The text starts after 8 bytes of
  // the record.
  EXPECT_EQ(Text(*text, 8, 4), "more");
}

TEST_F(AttachmentIcon, AFailedAttachWritesNothing) {
  // Starts at 0 here, so the failure has to come from the call itself.
  plat::STATUS status = 0;
  const std::vector<Bytes> records = Attach(data_dir().File("missing.bin").c_str(), "missing.bin", nullptr, "", &status);
  EXPECT_NE(status, 0);
  EXPECT_TRUE(records.empty());
}

TEST_F(AttachmentIcon, AFailedWriteTakesTheAttachmentOffAgain) {
  const std::string path = WriteFile("kept.txt", "x");
  rtaction_info context{};
  context.session = &session_;
  context.chunk = chunk_;  // the writer is bound to no item: every write fails
  // The file exists and the options are empty, so the attach step has something to undo once the
  // first write fails.
  EXPECT_NE(AttachFileWithIcon(path.c_str(), "kept.txt", nullptr, 1, "", &context), 0);
  EXPECT_FALSE(HasAttachment(item_->Handle, "kept.txt"));
}

// The icon's resource name is taken whole: a long "FileIcon=" value or a
// long extension cut short could name another resource.
TEST_F(AttachmentIcon, IconResourceNamesAreWhole) {
  const std::string name(300, 'n');
  EXPECT_EQ(AttachmentIconResource(("FileIcon=" + name).c_str(), "report.pdf"), name);
  const std::string extension(300, 'e');
  EXPECT_EQ(AttachmentIconResource("", "report." + extension), "custom/fileicon/" + extension + ".gif");
}

TEST_F(AttachmentIcon, IconResourceFaceAndPointSize) {
  EXPECT_EQ(AttachmentIconResource("", "report.pdf"), "custom/fileicon/pdf.gif");
  EXPECT_EQ(AttachmentIconResource("", "README"), "");
  // A FileIcon value replaces the whole name, with no folder or ending added, while a file without
  // an extension gives an empty name. The quotes let the value hold a space.
  EXPECT_EQ(AttachmentIconResource("FileIcon='my icon.gif'", "report.pdf"), "my icon.gif");
  // The style choice reads these settings as well as the options, so both are emptied before the
  // defaults are checked. An empty setting counts as none.
  EXPECT_EQ(plat::EnvSetString("TarnoIconFont", ""), 0);
  EXPECT_EQ(plat::EnvSetString("TarnoIconPtSize", ""), 0);
  EXPECT_STREQ(ChooseAttachmentIconStyle("").face, "Arial");
  EXPECT_STREQ(ChooseAttachmentIconStyle("IconFont=Verdana").face, "Verdana");
  const struct {
    const char* options;
    int size;
  } sizes[] = {{"", 12}, {"IconPtSize=5", 8}, {"IconPtSize=100", 72}, {"IconPtSize=20", 20}, {"IconPtSize=0", 12}};
  // Sizes are held to 8 to 72, so 5 becomes 8 and 100 becomes 72. A 0 is not raised to 8: it means
  // no choice and ends at 12.
  for (const auto& k : sizes) EXPECT_EQ(ChooseAttachmentIconStyle(k.options).point_size, k.size) << k.options;
  // The setting stands in for a size of 0 and is held to 8 to 72 like the
  // option; only a setting of 0 (or none) gives the default.
  const struct {
    const char* setting;
    int size;
  } settings[] = {{"30", 30}, {"-5", 8}, {"3", 8}, {"200", 72}, {"0", 12}, {"many", 12}};
  for (const auto& k : settings) {
    EXPECT_EQ(plat::EnvSetString("TarnoIconPtSize", k.setting), 0);
    EXPECT_EQ(ChooseAttachmentIconStyle("IconPtSize=0").point_size, k.size) << k.setting;
  }
  EXPECT_EQ(plat::EnvSetString("TarnoIconPtSize", "30"), 0);
  EXPECT_EQ(ChooseAttachmentIconStyle("").point_size, 12) << "the setting is read only for 0";
  // Settings outlive the test body, so the 30 is emptied again before other code can read it.
  EXPECT_EQ(plat::EnvSetString("TarnoIconPtSize", ""), 0);
}

TEST_F(AttachmentIcon, SignedWhenAKeyIsAtHand) {
  plat::STATUS status = 1;
  const std::vector<Bytes> records = Attach("C:\\a.txt", "a.txt", nullptr, "AlreadyAttached=Yes", &status);
  ASSERT_EQ(status, 0);
  const Bytes& hotspot = records.at(1);
  const uint16_t data = Word(hotspot, 10);
  // Both outcomes are accepted, as the test installs no key itself. When signed, a length word
  // follows the data and the signature follows that: with 12 data bytes the word is at 24 and the
  // signature at 26.
  if (Dword(hotspot, 6) & 0x10000) {
    const uint16_t signature = Word(hotspot, 12 + data);
    EXPECT_EQ(Word(hotspot, 2), 12 + data + 2 + signature);
  } else {
    EXPECT_EQ(Word(hotspot, 2), 12 + data) << "without a key the hotspot stays unsigned";
  }
}

}  // namespace
}  // namespace constructtest
