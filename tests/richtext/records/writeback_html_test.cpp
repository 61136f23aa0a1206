// Writing back a MIME item whose text/html part holds a parsed page: the
// page is printed as XML into the part, and a page too large for the part's
// block goes into an attached part file.
#include <cstring>
#include <filesystem>
#include <string>

#include "html/parser/parser.h"
#include "platform/attach.h"
#include "platform/environment.h"
#include "platform/status.h"
#include "richtext/records/record_header.h"
#include "richtext/records/writeback.h"
#include "tests/richtext/records/record_store_test.h"
#include "tests/support/html_trees.h"

namespace recordstore {
namespace {

constexpr uint32_t kPartHeader = 20;      // the stored MIME part header
constexpr uint32_t kFlagsAt = 2;          // offsets within it
constexpr uint32_t kByteCountAt = 8;
constexpr uint32_t kHeadersLengthAt = 12;
constexpr uint32_t kPartInFile = 4 | 8;
const std::string kHeaders = "Content-Type: text/html; charset=UTF-8\r\n\r\n";

// A stored part value (type word left out): header, headers, body.
Bytes HtmlPartValue(const std::string& body) {
  Bytes value(kPartHeader, 0);
  WriteWord(value.data() + kByteCountAt, uint16_t(kHeaders.size() + body.size()));
  WriteWord(value.data() + kHeadersLengthAt, uint16_t(kHeaders.size()));
  value.insert(value.end(), kHeaders.begin(), kHeaders.end());
  value.insert(value.end(), body.begin(), body.end());
  return value;
}

class HtmlWriteback : public RecordStoreTest {
 protected:
  HtmlWriteback() {
    folder_ = data_dir().File("parts");
    std::filesystem::create_directories(folder_);
    EXPECT_EQ(plat::EnvSetString("$TarnoTempDirectory", folder_.c_str()), 0);
  }
  ~HtmlWriteback() override {
    ShutdownHtmlParser();
    g_parser_options = parser_options{};
  }

  // Loads the note's part, hands the list the parsed page and writes back;
  // the one stored value that results, type word left out.
  Bytes WriteBack(const std::string& page, const char* insert = "") {
    UseNote({{"Body", plat::TYPE_MIME_PART, 0, HtmlPartValue("<p>old</p>")}});
    item_->Backend->container_type = kContainerMime;
    std::string insert_text = insert;
    parsed_ = testsupport::ParseHtmlText(page);
    EXPECT_EQ(parsed_->status, 0);
    ListPtr list = Load();
    list->html_document = parsed_->lexer;
    list->html_nodes = parsed_->root;
    list->html_insert_text = insert_text.data();
    list->mime_part_writer = &WriteMimePart;
    EXPECT_EQ(WriteRichTextRecords(list.get(), item_.get()), 0);
    const std::vector<Bytes> values = StoredValues();
    EXPECT_EQ(values.size(), 1u);
    if (values.empty()) return {};
    EXPECT_EQ(ReadWord(values[0].data()), plat::TYPE_MIME_PART);
    return Bytes(values[0].begin() + 2, values[0].end());
  }
  static std::string BodyText(const Bytes& value) {
    return std::string(value.begin() + kPartHeader + kHeaders.size(), value.end());
  }

  std::string folder_;
  std::unique_ptr<testsupport::ParsedHtml> parsed_;
};

TEST_F(HtmlWriteback, ThePartHoldsThePrintedPage) {
  const std::string greek = "\xCE\xB1\xCE\xB2\xCE\xB3", cjk = "\xE4\xB8\xAD\xE6\x96\x87";
  const Bytes value = WriteBack("<p>" + greek + " " + cjk + "</p>", "<i>inserted</i>\n");
  ASSERT_GT(value.size(), kPartHeader + kHeaders.size());
  std::string body = BodyText(value);
  if (!body.empty() && body.back() == '\0') body.pop_back();  // values are padded to even lengths
  EXPECT_NE(body.find("<p>" + greek + " " + cjk + "</p>"), std::string::npos) << body;
  EXPECT_NE(body.find("<body>\n<i>inserted</i>\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("inserted"), body.rfind("inserted"));
  EXPECT_EQ(body.find("old"), std::string::npos);
  EXPECT_EQ(std::string(value.begin() + kPartHeader, value.begin() + kPartHeader + kHeaders.size()), kHeaders);
  EXPECT_EQ(ReadWord(value.data() + kByteCountAt), kHeaders.size() + body.size());
  EXPECT_EQ(ReadDword(value.data() + kFlagsAt) & kPartInFile, 0u);
}

TEST_F(HtmlWriteback, APageLargerThanTheBlockGoesIntoAnAttachedPartFile) {
  std::string page;
  for (int i = 0; i < 2000; ++i) page += "<p>paragraph " + std::to_string(i) + " of a long page \xCE\xB1</p>";
  ASSERT_GT(page.size(), 63358u);
  const Bytes value = WriteBack(page);
  EXPECT_EQ(ReadDword(value.data() + kFlagsAt) & kPartInFile, kPartInFile);
  std::string body = BodyText(value);
  if (!body.empty() && body.back() == '\0') body.pop_back();
  EXPECT_EQ(body, "$MIME_PART");
  plat::AttachmentInfo info{};
  ASSERT_EQ(plat::AttachmentFind(note_, "$MIME_PART", &info), 0);
  EXPECT_GT(info.size, page.size());
  EXPECT_TRUE(std::filesystem::is_empty(folder_));  // the local file is gone
}

TEST_F(HtmlWriteback, AFailedSpillIsReportedAndTheNoteKept) {
  ASSERT_EQ(plat::EnvSetString("$TarnoTempDirectory", (folder_ + "/missing").c_str()), 0);
  UseNote({{"Body", plat::TYPE_MIME_PART, 0, HtmlPartValue("<p>old</p>")}});
  item_->Backend->container_type = kContainerMime;
  const std::vector<Bytes> before = StoredValues();
  parsed_ = testsupport::ParseHtmlText("<p>" + std::string(70000, 'x') + "</p>");
  ListPtr list = Load();
  list->html_document = parsed_->lexer;
  list->html_nodes = parsed_->root;
  list->mime_part_writer = &WriteMimePart;
  EXPECT_NE(WriteRichTextRecords(list.get(), item_.get()), 0);
  EXPECT_EQ(StoredValues(), before);
}

// A later part that cannot be written fails the write: the part file that an
// earlier part spilled into goes with the items written, and the note keeps
// what it had.
TEST_F(HtmlWriteback, AFailedWriteTakesTheSpilledPartFileAway) {
  UseNote({{"Body", plat::TYPE_MIME_PART, 0, HtmlPartValue("<p>old</p>")},
           {"Body", plat::TYPE_MIME_PART, 0, Bytes(40, 1)}});
  item_->Backend->container_type = kContainerMime;
  const std::vector<Bytes> before = StoredValues();
  std::string page;
  for (int i = 0; i < 2000; ++i) page += "<p>paragraph " + std::to_string(i) + " of a long page</p>";
  parsed_ = testsupport::ParseHtmlText(page);
  ListPtr list = Load();
  list->html_document = parsed_->lexer;
  list->html_nodes = parsed_->root;
  list->mime_part_writer = &WriteMimePart;
  list->first_segment->next->used = 1;  // the second part is too short to hold its type word
  EXPECT_NE(WriteRichTextRecords(list.get(), item_.get()), 0);
  EXPECT_EQ(StoredValues(), before);
  plat::AttachmentInfo info{};
  EXPECT_EQ(plat::AttachmentFind(note_, "$MIME_PART", &info), plat::ERR_ATTACHMENT);
  EXPECT_TRUE(std::filesystem::is_empty(folder_));
}

// A part whose body went into a part file names that file: written again,
// the part's new file takes the old one's place instead of joining it.
TEST_F(HtmlWriteback, WritingASpilledPartAgainKeepsOnePartFile) {
  std::string page;
  for (int i = 0; i < 2000; ++i) page += "<p>paragraph " + std::to_string(i) + " of a long page</p>";
  WriteBack(page);
  ListPtr list = Load();
  list->html_document = parsed_->lexer;
  list->html_nodes = parsed_->root;
  list->mime_part_writer = &WriteMimePart;
  ASSERT_EQ(WriteRichTextRecords(list.get(), item_.get()), 0);
  std::vector<std::string> names;
  ASSERT_EQ(plat::AttachmentList(note_, [](void* found, const plat::AttachmentInfo& info) -> plat::STATUS {
              static_cast<std::vector<std::string>*>(found)->push_back(info.name);
              return 0;
            }, &names), 0);
  EXPECT_EQ(names, std::vector<std::string>{"$MIME_PART"});
}

}  // namespace
}  // namespace recordstore
