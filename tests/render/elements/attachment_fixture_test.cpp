// Attachments and link icons on real bytes: every composite value of the
// fixture notes, attached to one note whose body holds a file hotspot for
// each, is extracted in DISK mode into a file equal to it (cmp); the icon
// drawn for each attachment (its caption taken from the note's title) and
// the link icons written beside the pictures are GIFs that giftext reads.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "richtext/model/chunk_context.h"
#include "session/session.h"
#include "platform/attach.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ByteWriter;
using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::FixtureComposite;
using testsupport::RenderHarness;

constexpr uint16_t kFileHotspot = 4;

Bytes FileHotspot(const std::string& internal, const std::string& file_name) {
  std::string data = internal;
  data.push_back('\0');
  data += file_name;
  data.push_back('\0');
  ByteWriter body;
  body.U16(kFileHotspot).U32(0).U16(static_cast<uint16_t>(data.size())).Text(data);
  return testsupport::Record(testsupport::SIG_HOTSPOT_BEGIN, body.bytes());
}

// The note's title (before any alias), else its folder: a caption no one here wrote.
std::string TitleOf(const FixtureComposite& body) {
  for (const testsupport::ItemSpec& item : body.note->items) {
    if (item.name != "$TITLE" || item.value.empty()) continue;
    std::string title(item.value.begin(), item.value.end());
    title = title.substr(0, title.find_first_of(std::string("|\0", 2)));
    if (title.size() > 60) title.resize(60);
    if (!title.empty()) return title;
  }
  return body.note->folder.substr(body.note->folder.rfind('/') + 1);
}

bool SameBytes(const std::string& path, const Bytes& bytes, const std::string& scratch) {
  std::ofstream(scratch, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
  return std::system(("cmp -s '" + path + "' '" + scratch + "'").c_str()) == 0;
}

bool GifReads(const std::string& path) {
  return std::system(("giftext -r '" + path + "' >/dev/null 2>&1").c_str()) == 0;
}

bool HaveGifReader() { return std::system("command -v giftext >/dev/null 2>&1") == 0; }

struct Attached {
  std::string internal;
  const Bytes* bytes;
};

TEST(AttachmentFixtures, DiskModeFilesEqualTheirAttachmentsAndIconsAreGifs) {
  TARNO_REQUIRE_FIXTURES();
  if (!HaveGifReader()) GTEST_SKIP() << "giftext is not installed";
  const std::vector<testsupport::FixtureNote> notes = testsupport::FixtureNotes();
  const std::vector<FixtureComposite> bodies = testsupport::FixtureComposites(notes);
  CdStream stream;
  std::vector<Attached> attached;
  for (const FixtureComposite& body : bodies) {
    const std::string internal = "ATT" + std::to_string(attached.size());
    stream.Add(FileHotspot(internal, TitleOf(body) + ".bin"));
    stream.Add(testsupport::TextRecord("icon"));
    stream.Add(testsupport::HotspotEndRecord(false));
    attached.push_back({internal, &body.records});
  }
  ASSERT_FALSE(attached.empty());
  testsupport::TempDataDir dir("attachment-fixtures");
  RenderHarness h;
  h.SetRecords(stream);
  for (const Attached& a : attached)
    ASSERT_EQ(plat::AttachBytes(h.item().Handle, a.bytes->data(), static_cast<uint32_t>(a.bytes->size()),
                                a.internal.c_str(), 0),
              0);

  const std::string folder = dir.path() + "/files";
  const testsupport::RenderResult disk =
      h.Render({"HTML", "AttachmentHandling=DISK AttachmentDirectory='" + folder + "'", false, false, "", 1u << 22});
  EXPECT_EQ(disk.status, 0);
  for (const Attached& a : attached) {
    SCOPED_TRACE(a.internal);
    EXPECT_TRUE(SameBytes(folder + "/" + a.internal, *a.bytes, dir.path() + "/expected"));
  }

  // The server form of the web application preset draws each attachment's
  // icon as a GIF data URI.
  const testsupport::RenderResult served = h.Render({"HTML", "Ravelmont=Yes", false, false, "", 1u << 22});
  EXPECT_EQ(served.status, 0);
  const std::string lead = "src=\"data:image/gif;base64,";
  size_t icons = 0;
  for (size_t at = served.output.find(lead); at != std::string::npos; at = served.output.find(lead, at + 1)) {
    const size_t from = at + lead.size(), to = served.output.find('"', from);
    ASSERT_NE(to, std::string::npos);
    const std::string text = served.output.substr(from, to - from);
    std::string gif(text.size() * 3 / 4 + 4, '\0');
    gif.resize(DecodeBase64(text.data(), reinterpret_cast<unsigned char*>(gif.data()),
                            static_cast<uint32_t>(text.size())));
    const std::string path = dir.path() + "/icon" + std::to_string(icons++) + ".gif";
    std::ofstream(path, std::ios::binary) << gif;
    EXPECT_TRUE(GifReads(path)) << path;
  }
  EXPECT_EQ(icons, attached.size());
}

// A Notes link to a note of another database; a zero note UNID leaves a view link.
Bytes NotesLink(uint32_t note_word) {
  ByteWriter body;
  body.U32(0x11111111).U32(0x22222222);
  body.U32(0xA1).U32(0xA2).U32(0xA3).U32(0xA4);
  body.U32(note_word ? 0xB1 : 0).U32(note_word ? 0xB2 : 0).U32(note_word ? 0xB3 : 0).U32(note_word);
  body.U8(0).U8(0).U8(0);
  return testsupport::Record(0xFF92, body.bytes());
}

Bytes LinkWithoutIndex() {
  ByteWriter body;
  body.U16(7).U8(0).U8(0).U8(0);
  return testsupport::Record(0xFF91, body.bytes());
}

TEST(AttachmentFixtures, LinkIconsBesideThePicturesAreGifs) {
  if (!HaveGifReader()) GTEST_SKIP() << "giftext is not installed";
  testsupport::TempDataDir dir("link-icons");
  CdStream stream;
  for (const Bytes& r : {testsupport::TextRecord("x"), NotesLink(0xB4), NotesLink(0xB5), NotesLink(0),
                         LinkWithoutIndex(), LinkWithoutIndex()})
    stream.Add(r);
  RenderHarness h;
  h.SetRecords(stream);
  const std::string images = dir.path() + "/img";
  const testsupport::RenderResult r =
      h.Render({"HTML", "LocalDominoSymbols=Yes ImageDirectory='" + images + "'"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(images + "/icons")) {
    written.push_back(entry.path().filename().string());
    EXPECT_TRUE(GifReads(entry.path().string())) << entry.path();
  }
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"brokenlink.gif", "doclink.gif", "viewlink.gif"}));
  EXPECT_NE(r.output.find("icons/doclink.gif"), std::string::npos) << r.output;

}

// The harness's body: one file hotspot on the attachment "ATTQ1.txt", shown
// as `file_name`, with an icon text; the attachment holds `bytes`.
void AttachOneFile(RenderHarness& h, const std::string& file_name, const std::string& bytes) {
  CdStream stream;
  for (const Bytes& r : {FileHotspot("ATTQ1.txt", file_name), testsupport::TextRecord("icon"),
                         testsupport::HotspotEndRecord(false)})
    stream.Add(r);
  h.SetRecords(stream);
  ASSERT_EQ(plat::AttachBytes(h.item().Handle, bytes.data(), static_cast<uint32_t>(bytes.size()), "ATTQ1.txt", 0),
            0);
}

// The file names of DISK mode: the attachment's internal name, led by the
// document's unique ID as a prefix or a folder, or its digest with the
// name's extension; with UseFileReference the file is written and the text
// names it instead of linking it.
TEST(AttachmentDisk, FileNamesByOption) {
  const std::string bytes = "attachment bytes\r\n\x00\x01 of a report";
  struct Case {
    const char* options;
    const char* file;  // relative to the folder; "{unid}" is the document's unique ID, "{md5}" a digest
    const char* text;  // written in the output
  } cases[] = {
      {"", "ATTQ1.txt", "ATTQ1.txt\""},
      {"AttachmentUNIDAsPrefix=Yes", "{unid}_ATTQ1.txt", "_ATTQ1.txt\""},
      {"AttachmentUNIDAsFolder=Yes", "{unid}/ATTQ1.txt", "/ATTQ1.txt\""},
      {"AttachmentMD5AsName=Yes", "{md5}.txt", ".txt\""},
      {"UseFileReference=Yes", "ATTQ1.txt", "<i>(Attached file: 'report &amp; notes.txt')</i>"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.options);
    testsupport::TempDataDir dir("attachment-names");
    RenderHarness h;
    ASSERT_NO_FATAL_FAILURE(AttachOneFile(h, "report & notes.txt", bytes));
    const std::string folder = dir.path() + "/files";
    const testsupport::RenderResult r =
        h.Render({"HTML", std::string("AttachmentHandling=DISK AttachmentDirectory='") + folder + "' " + k.options});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find(k.text), std::string::npos) << r.output;
    EXPECT_EQ(std::string(k.options).find("UseFileReference") == std::string::npos,
              r.output.find("<a href") != std::string::npos) << r.output;
    std::string file = k.file;
    if (file.rfind("{unid}", 0) == 0) file = h.context()->DocumentUniqueId + file.substr(6);
    if (file.rfind("{md5}", 0) == 0) {
      std::vector<std::string> names;
      for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0].size(), 32u + 4u) << names[0];
      EXPECT_EQ(names[0].find_first_not_of("0123456789abcdefABCDEF"), 32u) << names[0];
      file = names[0];
    }
    EXPECT_TRUE(SameBytes(folder + "/" + file, Bytes(bytes.begin(), bytes.end()), dir.path() + "/expected")) << file;
  }
}

// A picture attachment whose name holds characters that markup escapes,
// shown at the end of the body as a data image: the end of the body finds
// the attachment by its name and hands its base64 on.
TEST(AttachmentDisk, ADataImageAtTheBottomFindsANameMarkupEscapes) {
  const std::string bytes = "GIF89a picture bytes";
  const std::string name = "x&y'z\"<w>.gif";
  testsupport::TempDataDir dir("attachment-bottom");
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : {FileHotspot(name, name), testsupport::TextRecord("icon"), testsupport::HotspotEndRecord(false)})
    stream.Add(r);
  h.SetRecords(stream);
  ASSERT_EQ(plat::AttachBytes(h.item().Handle, bytes.data(), static_cast<uint32_t>(bytes.size()), name.c_str(), 0), 0);
  const testsupport::RenderResult r = h.Render(
      {"HTML", "AttachmentHandling=DISK ImageAttachmentsAtBottom=Yes DataImages=Yes AttachmentDirectory='" +
                   dir.path() + "/files'"});
  EXPECT_EQ(r.status, 0);
  const std::string lead = "data:image/gif;base64,";
  const size_t at = r.output.find(lead);
  ASSERT_NE(at, std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("<["), std::string::npos) << r.output;
  // The data stands in the text, in the marker's place.
  std::string text = r.output.substr(at + lead.size(), r.output.find('"', at) - at - lead.size());
  std::erase_if(text, [](char ch) { return ch == ' ' || ch == '\n' || ch == '\r'; });
  std::string decoded(text.size(), '\0');
  decoded.resize(DecodeBase64(text.data(), reinterpret_cast<unsigned char*>(decoded.data()),
                              static_cast<uint32_t>(text.size())));
  EXPECT_EQ(decoded, bytes);
}

// An attachment folder that cannot be made: nothing is extracted, the link
// is written all the same, and the rendering goes on.
TEST(AttachmentDisk, AFolderThatCannotBeMadeEndsNothing) {
  testsupport::TempDataDir dir("attachment-no-folder");
  std::ofstream(dir.path() + "/plain-file") << "x";
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : {FileHotspot("ATTQ1.txt", "report.txt"), testsupport::TextRecord("icon"),
                         testsupport::HotspotEndRecord(false), testsupport::TextRecord("after")})
    stream.Add(r);
  h.SetRecords(stream);
  ASSERT_EQ(plat::AttachBytes(h.item().Handle, "data", 4, "ATTQ1.txt", 0), 0);
  const testsupport::RenderResult r = h.Render(
      {"HTML", "AttachmentHandling=DISK AttachmentDirectory='" + dir.path() + "/plain-file/files'"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find("<a href=\"\">icon</a>"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("after"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/plain-file/files"));
}

// The host's answer to QueryExportNames for an attached file: a new path
// takes the file, a new URL goes into the link; what it leaves unanswered
// stays as formed.
std::string g_path_answer, g_url_answer;
uint16_t AnswerFileNames(void* chunk, char*, char*, char*) {
  auto* k = static_cast<KavelRTChunk*>(chunk);
  if (!g_path_answer.empty()) k->SetEventRetString(1, g_path_answer.c_str(), uint16_t(g_path_answer.size()));
  if (!g_url_answer.empty()) k->SetEventRetString(2, g_url_answer.c_str(), uint16_t(g_url_answer.size()));
  return 0;
}

TEST(AttachmentDisk, TheHostsAnswersNameTheFileAndTheLink) {
  const std::string bytes = "quarterly report";
  struct Case {
    const char* label;
    bool path;
    bool url;
  } cases[] = {{"path only", true, false}, {"URL only", false, true}, {"both", true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    testsupport::TempDataDir dir("attachment-answers");
    RenderHarness h;
    ASSERT_NO_FATAL_FAILURE(AttachOneFile(h, "report.txt", bytes));
    const std::string folder = dir.path() + "/files";
    g_path_answer = k.path ? dir.path() + "/by/host/renamed.txt" : "";
    g_url_answer = k.url ? "https://files.example/renamed.txt" : "";
    render_info* c = h.Prepare(
        {"HTML", "AttachmentHandling=DISK RaiseNamesEvent=Files AttachmentDirectory='" + folder + "'"});
    ASSERT_NE(c, nullptr);
    KavelRTChunk chunk(&h.session(), &h.item());
    ASSERT_NE(chunk.Context, nullptr);
    chunk.Context->QueryExportNames = AnswerFileNames;
    c->RenderedChunk = &chunk;
    const testsupport::RenderResult r = h.Run();
    EXPECT_EQ(r.status, 0);
    const std::string file = k.path ? g_path_answer : folder + "/ATTQ1.txt";
    EXPECT_TRUE(SameBytes(file, Bytes(bytes.begin(), bytes.end()), dir.path() + "/expected")) << file;
    const std::string href = k.url ? "href=\"https://files.example/renamed.txt\"" : "href=\"./ATTQ1.txt\"";
    EXPECT_NE(r.output.find(href), std::string::npos) << r.output;
  }
}

}  // namespace
