// A MIME item whose parts are written to a folder: inline attachments land
// inside the folder under plain names (the folder for temporary files when
// the caller names none), and an item whose HTML is missing or cannot be
// read whole is left as it was with the converted flag 0.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format/field_layout.h"
#include "format/statuses.h"
#include "html/import/mime_image_part.h"
#include "html/parser/memory.h"
#include "platform/alloc_hook.h"
#include "rtitem/mime_import.h"
#include "tests/platform/scoped_env.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/mime_parts.h"

namespace itemtest {
namespace {

using testsupport::MimeBodyPart;
using testsupport::MimePart;
using testsupport::MimePartItem;

const MimePart kRelated{mimepart::kPrologue, mimepart::kHasHeaders, "", "Content-Type: multipart/related\r\n", ""};
const MimePart kPicture = MimeBodyPart(
    "Content-Type: image/gif\r\nContent-ID: <../../pic.gif>\r\nContent-Transfer-Encoding: base64\r\n", "R0lGODlh");

MimePart InlinePdf(const std::string& name) {
  return MimeBodyPart("Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"" + name +
                          "\"\r\nContent-Transfer-Encoding: base64\r\n",
                      "JVBERi0=");
}

class CidToDisk : public ItemTest {
 protected:
  plat::NOTEHANDLE Message(const std::vector<MimePart>& parts) {
    std::vector<ItemSpec> items;
    for (const MimePart& p : parts) items.push_back(MimePartItem("Body", p));
    return OpenNewNote(items);
  }
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// A failure, or a message with no HTML to convert, also leaves the note's
// attachments as they were: the picture part that names an attachment and
// the body read from one do not take it out, and the inline part that finds
// no folder to be written to does not go into the note instead.
TEST_F(CidToDisk, AMessageWithoutReadableHtmlIsLeftAsItWas) {
  const MimePart tiff = MimeBodyPart("Content-Type: image/tiff\r\nContent-ID: <../../pic.gif>\r\n", "II*");
  const MimePart attached =
      MimeBodyPart("Content-Type: image/gif\r\nContent-Disposition: attachment; filename=pic.gif\r\n", "GIF89a");
  const std::string blocker = data_dir().File("blocker");
  std::ofstream(blocker) << "a file, not a folder";
  const std::string unwritable = blocker + "/out";
  struct Case {
    const char* label;
    MimePart body;
    uint16_t status;
    const MimePart* picture = &kPicture;
  } cases[] = {
      {"plain text only", MimeBodyPart("Content-Type: text/plain\r\n", "just text"), 0},
      {"plain text held in an attachment",
       MimePart{mimepart::kBody, mimepart::kHasHeaders | mimepart::kBodyInFile, "", "Content-Type: text/plain\r\n",
                "body.txt"},
       0},
      {"HTML with a parse error", MimeBodyPart("Content-Type: text/html\r\n", "<p <b>x</b></p>"), 2},
      {"a picture that cannot be shown",
       MimeBodyPart("Content-Type: text/html\r\n", "<p>Logo <img src=\"cid:../../pic.gif\"></p>"), kStatusTablesTooDeep,
       &tiff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const plat::NOTEHANDLE note = Message({kRelated, c.body, attached, InlinePdf("doc.pdf"), *c.picture});
    Attach(note, "pic.gif");
    Attach(note, "body.txt");
    const std::vector<Bytes> before = StoredValues(note, "Body");
    const std::vector<Bytes> files = StoredValues(note, "$FILE");
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectMimeBackend(note, "Body", 0, nullptr), 0);
    int converted = 7;
    EXPECT_EQ(item.ConvertCIDToDisk(unwritable.c_str(), &converted), c.status);
    EXPECT_EQ(converted, 0);
    EXPECT_EQ(StoredValues(note, "Body"), before);
    EXPECT_EQ(StoredValues(note, "$FILE"), files) << "attachments added or taken by a conversion that did not happen";
  }
}

TEST_F(CidToDisk, AnItemThatIsNotConnectedIsRefused) {
  KavelRTItem item(&session_);
  int converted = 7;
  EXPECT_EQ(item.ConvertCIDToDisk(data_dir().path().c_str(), &converted), kStatusNotConnected);
  EXPECT_EQ(converted, 0);
}

TEST_F(CidToDisk, InlineAttachmentsStayInsideTheFolderTheCallerOrTheSystemGives) {
  const std::string temp = data_dir().File("temp") + "/";
  std::filesystem::create_directories(temp);
  plat_test::ScopedEnv tmpdir("TMPDIR", temp.c_str());
  struct Case {
    const char* label;
    const char* directory;
    std::string folder;
  } cases[] = {
      {"the caller's folder", "", ""},
      {"no folder", nullptr, temp},
      {"an empty folder", "", temp},
  };
  const std::string own = data_dir().File("own");
  cases[0].directory = own.c_str();
  cases[0].folder = own + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const plat::NOTEHANDLE note =
        Message({kRelated, MimeBodyPart("Content-Type: text/plain\r\n", "text"), InlinePdf("../../away.pdf")});
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectMimeBackend(note, "Body", 0, nullptr), 0);
    int converted = 7;
    EXPECT_EQ(item.ConvertCIDToDisk(c.directory, &converted), 0);
    EXPECT_EQ(FileText(c.folder + ".._.._away.pdf"), "%PDF-");
    std::filesystem::remove(c.folder + ".._.._away.pdf");
  }
  EXPECT_FALSE(std::filesystem::exists(data_dir().File("away.pdf")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data_dir().path()).parent_path() / "away.pdf"));
}

TEST_F(CidToDisk, PicturesLandInTheFolderAndTheHtmlPointsAtThem) {
  const std::string own = data_dir().File("pictures");
  const plat::NOTEHANDLE note = Message(
      {kRelated, MimeBodyPart("Content-Type: text/html\r\n", "<p>Logo <img src=\"cid:../../pic.gif\"></p>"), kPicture});
  KavelRTItem item(&session_);
  ASSERT_EQ(item.ConnectMimeBackend(note, "Body", 0, nullptr), 0);
  int converted = 7;
  EXPECT_EQ(item.ConvertCIDToDisk(own.c_str(), &converted), 0);
  EXPECT_EQ(converted, 1);
  std::string stored;
  for (const Bytes& value : StoredValues(note, "Body")) stored.append(value.begin(), value.end());
  EXPECT_EQ(stored.find("cid:"), std::string::npos) << stored;
  EXPECT_NE(stored.find(".._.._pic.gif"), std::string::npos) << stored;
  EXPECT_EQ(FileText(own + "/.._.._pic.gif"), "GIF89a");
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(data_dir().path()).parent_path() / "pic.gif"));
}

// The parser's memory runs out at each of its allocations in turn: the
// parse, the rewriting of the references or the write-back is abandoned
// with 257, the item stays as it was and no parser block is left; the
// process goes on to the run that has memory enough.
TEST_F(CidToDisk, ParserMemoryRunningOutAnywhereLeavesTheItemAsItWas) {
  const std::string own = data_dir().File("short");
  const MimePart html =
      MimeBodyPart("Content-Type: text/html\r\n", "<p style=\"background:url(cid:bg)\">Logo <img src=\"cid:../../pic.gif\"></p>");
  const size_t blocks = HtmlLiveBlockCount();
  uint16_t status = kStatusBadInput;
  int64_t failing = 0;
  for (; status == kStatusBadInput && failing < 4000; ++failing) {
    SCOPED_TRACE(failing);
    const plat::NOTEHANDLE note = Message({kRelated, html, kPicture});
    const std::vector<Bytes> before = StoredValues(note, "Body");
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectMimeBackend(note, "Body", 0, nullptr), 0);
    int converted = 7;
    HtmlFailAllocationAfter(failing);
    status = item.ConvertCIDToDisk(own.c_str(), &converted);
    HtmlFailAllocationAfter(-1);
    EXPECT_EQ(HtmlLiveBlockCount(), blocks);
    if (status == kStatusBadInput) {
      EXPECT_EQ(converted, 0);
      EXPECT_EQ(StoredValues(note, "Body"), before);
    }
  }
  EXPECT_GT(failing, 1) << "the conversion took no parser memory";
  EXPECT_EQ(status, 0);
}

// Memory that runs out at any one allocation never gives success with a
// part missing: a conversion that answers 0 has written the picture and
// the inline attachment into the folder and points the HTML at the picture;
// one that fails claims no conversion and leaves the item as it was.
TEST_F(CidToDisk, MemoryRunningOutNeverConvertsWithoutAPart) {
  const MimePart html = MimeBodyPart("Content-Type: text/html\r\n", "<p>Logo <img src=\"cid:../../pic.gif\"></p>");
  const MimePart pdf = MimeBodyPart("Content-Type: application/pdf\r\nContent-Disposition: inline; filename=\"doc.pdf\"\r\n",
                                    "%PDF-");
  uint64_t failing = 0;
  for (bool last = false; !last; ++failing) {
    SCOPED_TRACE(failing);
    const std::string folder = data_dir().File("sweep" + std::to_string(failing));
    const plat::NOTEHANDLE note = Message({pdf, kRelated, html, kPicture});
    const std::vector<Bytes> before = StoredValues(note, "Body");
    const std::vector<Bytes> files = StoredValues(note, "$FILE");
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectMimeBackend(note, "Body", 0, nullptr), 0);
    int converted = 7;
    plat::ArmAllocFailure(failing, plat::AllocFailMode::kFail, 1);
    const uint16_t status = item.ConvertCIDToDisk(folder.c_str(), &converted);
    last = plat::AllocationsSeen() <= failing;
    plat::DisarmAllocFailure();
    if (status) {
      EXPECT_EQ(converted, 0) << status;
      EXPECT_EQ(StoredValues(note, "Body"), before) << status;
      EXPECT_EQ(StoredValues(note, "$FILE"), files) << status;
      continue;
    }
    EXPECT_EQ(converted, 1);
    EXPECT_EQ(FileText(folder + "/.._.._pic.gif"), "GIF89a");
    EXPECT_EQ(FileText(folder + "/doc.pdf"), "%PDF-");
  }
  EXPECT_GT(failing, 2u);
}

TEST(PictureFileNames, NamesFromTheMessageBecomePlainFileNamesWithTheirTypesExtension) {
  struct Case {
    const char* file_name;
    const char* content_id;
    uint16_t type;
    const char* expected;  // null: the picture stays without a name
  } cases[] = {
      {nullptr, "pic1@x", 1, "pic1@x.gif"},
      {nullptr, "pic1@x", 2, "pic1@x.jpg"},
      {nullptr, "pic1@x", 3, "pic1@x.png"},
      {"photo.png", "pic1@x", 3, "photo.png"},
      {nullptr, "image001.png@01D0", 3, "image001.png@01D0"},
      {"../../etc/passwd", nullptr, 1, ".._.._etc_passwd"},
      {nullptr, "..\\..\\win.ini", 2, ".._.._win.ini"},
      {"..", nullptr, 1, "_.gif"},
      {"c:/x", nullptr, 3, "c__x.png"},
      {nullptr, nullptr, 1, nullptr},
  };
  mime_image_part* first = nullptr;
  mime_image_part** tail = &first;
  for (const Case& c : cases) {
    auto* part = static_cast<mime_image_part*>(std::calloc(1, sizeof(mime_image_part)));
    part->image_type = c.type;
    if (c.file_name) part->file_name = strdup(c.file_name);
    if (c.content_id) part->content_id = strdup(c.content_id);
    *tail = part;
    tail = &part->next;
  }
  ASSERT_TRUE(GivePlainFileNames(first));
  const mime_image_part* part = first;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_name ? c.file_name : c.content_id ? c.content_id : "no name");
    ASSERT_NE(part, nullptr);
    if (c.expected) {
      EXPECT_STREQ(part->file_name, c.expected);
    } else {
      EXPECT_EQ(part->file_name, nullptr);
    }
    if (c.content_id) {
      EXPECT_STREQ(part->content_id, c.content_id);
    }
    part = part->next;
  }
  FreeMimeImageParts(first);
}

}  // namespace
}  // namespace itemtest
