// Attachment icons: the drawings planned from the options, renaming a file
// hotspot, and a redraw in the place of the old picture.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "richtext/engine/attachment_icons.h"
#include "format/statuses.h"
#include "platform/charset.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// A second byte of 0xFF belongs to the signature, so AD FF gives 0xFFAD. Any other second byte is
// part of the length and is left out, so such a signature is the first byte alone.
uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Reads a word with its low byte first. A record too short for it throws instead of reading past
// the end.
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

TEST(AttachmentIconPlan, ArgumentsOfEachDrawing) {
  const uint16_t refresh = kActionRefreshAttachmentIcon;
  const uint16_t rename = kActionRenameAttachment;
  struct Want {
    // False for the first drawing and true for the second, which goes onto the picture the first
    // one made.
    bool previous;
    std::string caption;
    // The attachment's name is drawn at 12 points, a prefix or suffix at 10.
    int kind, points;
    // The extension is taken from the caption being drawn, after its last dot: "Draft 2.doc" gives
    // "doc" and even "v2.1" gives "1". The font depends on the action: with both fonts given, a
    // refresh uses PreviewFont for prefix and name, while a rename draws the name in IconFont.
    std::string extension, colour, font;
  };
  const struct {
    const char* name;
    uint16_t code;
    // A SuffixColor that is no rgba value falls back to rgba(239,239,239,1). When renaming, the
    // colour options are not used: a prefix gets none and a suffix gets rgba(239,239,239,0).
    const char* options;
    const char* attachment;
    // FileIcon wins over the picture chosen by extension; with neither an option nor an extension
    // the resource stays empty.
    std::string resource;
    // In drawing order: a prefix comes before the attachment's name, a suffix after it.
    std::vector<Want> drawings;
  } cases[] = {
      {"by file type", refresh, "", "report.pdf", "custom/fileicon/pdf.gif",
       {{false, "report.pdf", 1, 12, "pdf", "", ""}}},
      {"no extension", refresh, "", "README", "", {{false, "README", 1, 12, "", "", ""}}},
      {"named picture", refresh, "FileIcon=logo.gif IconFont=Arial", "a.txt", "logo.gif",
       {{false, "a.txt", 1, 12, "txt", "", "Arial"}}},
      {"prefix first", refresh, "PrefixText='Draft 2.doc' PrefixColor=rgba(1,2,3,1) PreviewFont=Courier IconFont=Arial",
       "a.txt", "custom/fileicon/txt.gif",
       {{false, "Draft 2.doc", 1, 10, "doc", "rgba(1,2,3,1)", "Courier"}, {true, "a.txt", 1, 12, "txt", "", "Courier"}}},
      {"prefix when renaming", rename, "PrefixText=New PrefixColor=rgba(1,2,3,1) PreviewFont=Courier IconFont=Arial",
       "a.txt", "custom/fileicon/txt.gif",
       {{false, "New", 1, 10, "", "", "Courier"}, {true, "a.txt", 1, 12, "txt", "", "Arial"}}},
      {"suffix without colour", refresh, "SuffixText=v2.1", "a.txt", "custom/fileicon/txt.gif",
       {{false, "a.txt", 1, 12, "txt", "", ""}, {true, "v2.1", 1, 10, "1", "rgba(239,239,239,1)", ""}}},
      {"suffix colour that is no rgba", refresh, "SuffixText=x SuffixColor=red", "a.txt", "custom/fileicon/txt.gif",
       {{false, "a.txt", 1, 12, "txt", "", ""}, {true, "x", 1, 10, "", "rgba(239,239,239,1)", ""}}},
      {"suffix when renaming", rename, "SuffixText=x SuffixColor=rgba(9,9,9,1) SuffixFont=Serif", "a.txt",
       "custom/fileicon/txt.gif",
       {{false, "a.txt", 1, 12, "txt", "", ""}, {true, "x", 1, 10, "", "rgba(239,239,239,0)", "Serif"}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const IconPlan plan = PlanAttachmentIcon(k.code, k.options, k.attachment, 1);
    EXPECT_EQ(plan.resource, k.resource);
    // Must stop the test on a mismatch, because the loop indexes the expected drawings by the
    // plan's count.
    ASSERT_EQ(plan.count, int(k.drawings.size()));
    for (int i = 0; i < plan.count; ++i) {
      const IconDrawing& d = plan.drawings[i];
      const Want& w = k.drawings[size_t(i)];
      EXPECT_EQ(d.previous_picture, w.previous) << i;
      EXPECT_EQ(d.caption, w.caption) << i;
      EXPECT_EQ(d.kind, w.kind) << i;
      EXPECT_EQ(d.point_size, w.points) << i;
      EXPECT_EQ(d.extension, w.extension) << i;
      EXPECT_EQ(d.colour, w.colour) << i;
      EXPECT_EQ(d.font, w.font) << i;
    }
  }
}

// The texts drawn are taken whole; only fonts are cut.
TEST(AttachmentIconPlan, TextsAreTakenWhole) {
  const std::string suffix(5000, 's');
  const std::string options = "SuffixText=" + suffix;
  const IconPlan plan = PlanAttachmentIcon(kActionRefreshAttachmentIcon, options.c_str(), "a.txt", 1);
  // The suffix is the second drawing, so a plan with only one must not reach the index below.
  ASSERT_EQ(plan.count, 2);
  EXPECT_EQ(plan.drawings[1].caption, suffix);
}

TEST(AttachmentIconPlan, FontsAreCutAt131Characters) {
  const std::string options = "IconFont=" + std::string(200, 'f');
  EXPECT_EQ(PlanAttachmentIcon(kActionRefreshAttachmentIcon, options.c_str(), "a.txt", 1).drawings[0].font.size(),
            131u);
}

// The hotspot's data is two zero-terminated strings, the stored name and then the shown one. The
// terminators are added as characters, since a "\0" literal would append nothing.
Bytes FileHotspot(const std::string& stored, const std::string& shown) {
  return HotspotWithData(4, 0, stored + '\0' + shown + '\0');
}

using AttachmentIcons = EngineTest;

TEST_F(AttachmentIcons, RenamingWithoutAPictureRewritesTheBeginRecordOnly) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(FileHotspot("ATT1.pdf", "report.pdf")).Add(TextRecord("report.pdf")).Add(HotspotEndRecord());
  UseRecords(body);
  const std::string name = "Quarterly report 2026.pdf";
  KavelRTChunk* chunk = Chunk("Everything");
  ASSERT_EQ(chunk->RenameAttachment(name.c_str(), 1, ""), 0);
  const std::vector<Bytes> records = StoredRecords();
  ASSERT_EQ(records.size(), 6u);
  // TextParagraphs({"a"}) takes the first three records, so the hotspot's begin is at index 3.
  const Bytes& begin = records.at(3);
  ASSERT_EQ(Sig(begin), 0xFFAD);
  // The length is 12 fixed bytes, the 8 of "ATT1.pdf", the new name and two terminators. The new
  // name has 25 bytes, so the record's length is 47 and its data length, at byte 10, is 35.
  EXPECT_EQ(Word(begin, 2), 14 + 8 + name.size());
  EXPECT_EQ(Word(begin, 10), 2 + 8 + name.size());
  // The stored name must survive the rename; only the shown name after it changes.
  EXPECT_EQ(std::string(begin.begin() + 12, begin.begin() + 12 + 8 + 1 + name.size() + 1),
            std::string("ATT1.pdf") + '\0' + name + '\0');
}

// An attached file's name past the 255 bytes an attachment's name holds
// keeps whole characters.
TEST_F(AttachmentIcons, AnAttachedFilesLongNameKeepsWholeCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(wide.size(), 3u);
  // The single-byte letter makes the limit fall inside a character. Without it 85 characters of 3
  // bytes would fill the 255 bytes exactly, and a cut by bytes would pass too.
  std::string name = "a";
  for (int i = 0; i < 100; ++i) name += wide;  // 301 bytes
  const std::string path = data_dir().File("file.txt");
  { std::FILE* f = std::fopen(path.c_str(), "wb"); ASSERT_NE(f, nullptr); std::fputs("data", f); std::fclose(f); }
  UseRecords(CdStream::TextParagraphs({"a"}));
  ASSERT_EQ(Run(Chunk("Everything"), kActionAppendFileAttachment, 1, const_cast<char*>(path.c_str()),
                const_cast<char*>(name.c_str())), 0);
  std::string stored;
  // Looks for a hotspot of type 4 under either begin signature, the last one winning. Building the
  // string from a pointer stops at the first zero byte, which leaves just the stored name.
  for (const Bytes& r : StoredRecords())
    if ((Sig(r) == 0xFFAD || Sig(r) == 0xFFA9) && r.size() > 12 && Word(r, 4) == 4)
      stored = std::string(reinterpret_cast<const char*>(r.data()) + 12);
  // One byte and 84 characters of 3 make 253; an 85th character would end at byte 256, past the
  // limit.
  EXPECT_EQ(stored, name.substr(0, 253)) << "the letter and 84 whole characters";
}

// The hotspot keeps the whole new name; only the caption drawn is cut.
TEST_F(AttachmentIcons, ShownNamesAreStoredWhole) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(FileHotspot("ATT1.pdf", "report.pdf")).Add(HotspotEndRecord());
  UseRecords(body);
  const std::string name(300, 'n');
  ASSERT_EQ(Chunk("Everything")->RenameAttachment(name.c_str(), ""), 0);
  const Bytes begin = StoredRecords().at(3);
  ASSERT_EQ(Word(begin, 10), 2 + 8 + 300);
  ASSERT_GE(begin.size(), 12u + 9 + 300);
  // The shown name starts at byte 21, after the 12 fixed bytes, "ATT1.pdf" and its terminator.
  EXPECT_EQ(std::string(begin.begin() + 12 + 9, begin.begin() + 12 + 9 + 300), name);
}

// The caption of a renamed attachment: at most 130 characters of the new
// name, counted as characters of the platform's set, in the set the icons
// are drawn in.
TEST(AttachmentIconCaption, ARenamedCaptionKeeps130WholeCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_GT(wide.size(), 1u);
  std::string name;
  // The expected caption is UTF-8 while the name passed in is LMBCS, so the conversion is tested
  // along with the cut. The 130 characters take 390 bytes here, so a limit counted in bytes would
  // cut too early.
  std::string drawn;
  for (int i = 0; i < 200; ++i) {
    name += wide;
    if (i < 130) drawn += "\xE4\xB8\xAD";
  }
  EXPECT_EQ(RenamedAttachmentCaption(nullptr, name), drawn);
  EXPECT_EQ(RenamedAttachmentCaption(nullptr, "report.pdf"), "report.pdf");
}

// The old picture (its graphic and the caption after it) gives way to one
// drawn GIF inside the same hotspot, with and without a second drawing; the
// options lent for the request are taken back. (The picture write itself
// fails only when memory runs out, which a test cannot bring about.)
TEST_F(AttachmentIcons, ARedrawPutsOneDrawnGifInThePlaceOfTheOldPicture) {
  for (const char* options : {"", "SuffixText=v2"}) {
    SCOPED_TRACE(options);
    CdStream body = CdStream::TextParagraphs({"a"});
    // The hotspot holds the old graphic at index 4 and its caption at 5, with the hotspot's end at
    // 6.
    body.Add(FileHotspot("ATT1.pdf", "report.pdf")).Add(GraphicRecord()).Add(PlainRecord(0xFF76, 30));
    body.Add(HotspotEndRecord());
    UseRecords(body);
    const std::vector<Bytes> before = StoredRecords();
    ASSERT_EQ(Chunk("Everything")->RefreshAttachmentIcon(1, options), 0);
    const std::vector<Bytes> after = StoredRecords();
    // Four records kept, then the new graphic, the image header, at least one segment and the
    // hotspot's end.
    ASSERT_GE(after.size(), 8u);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 4, after.begin()))
        << "everything up to the hotspot's begin stays";
    EXPECT_EQ(Sig(after.at(4)), 153);
    EXPECT_EQ(Sig(after.at(5)), 125);
    EXPECT_EQ(Word(after.at(5), 6), 1) << "a GIF";
    // Steps over the image's segments, however many the GIF was split into, and leaves i on the
    // first record after them.
    size_t i = 6;
    for (; i < after.size() && Sig(after[i]) == 124; ++i) {
    }
    ASSERT_GT(i, 6u) << "at least one segment";
    // A segment's image bytes begin at 10, so the first segment must open with the GIF signature.
    EXPECT_EQ(std::string(after[6].begin() + 10, after[6].begin() + 13), "GIF");
    // Exactly one record may follow the segments, the hotspot's end. A caption left behind would
    // make it two.
    ASSERT_EQ(i + 1, after.size()) << "the old caption is gone";
    EXPECT_EQ(after.back(), before.back());
    EXPECT_EQ(session_.Globals->GlobalProperties, nullptr) << "the options are taken back";
  }
}

}  // namespace
}  // namespace enginetest
