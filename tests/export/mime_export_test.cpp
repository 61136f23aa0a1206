// The MIME export of an item: the kind of message a path names, the header
// lines, the multipart levels, the part items of the note target with the
// items that mark the document, the front ends, and what Python's email
// parser makes of every message written; on made-up and real notes.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/export.h"
#include "export/mime_export.h"
#include "format/capsule_navigation.h"
#include "format/contents_icon.h"
#include "format/field_layout.h"
#include "format/record_layout.h"
#include "copy/copy.h"
#include "platform/attach.h"
#include "platform/bitmap.h"
#include "richtext/cdrecord/record_node.h"
#include "richtext/records/loader.h"
#include "richtext/model/rtbackend.h"
#include "platform/charset.h"
#include "platform/companion.h"
#include "platform/environment.h"
#include "platform/alloc_hook.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/profile.h"
#include "platform/timedate.h"
#include "session/base64.h"
#include "session/globals.h"
#include "session/session.h"
#include "tests/platform/scoped_env.h"
#include "tests/render/elements/picture_records.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_stream.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/fixtures.h"
#include "tests/support/mime_part_items.h"
#include "tests/support/mime_parts.h"
#include "tests/support/python_reference.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;
using testsupport::CompositeItem;
using testsupport::ItemSpec;
using testsupport::TextItem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The header block of a message: its lines up to the first empty one.
std::vector<std::string> HeaderLines(const std::string& message) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < message.size()) {
    const size_t end = message.find("\r\n", at);
    if (end == std::string::npos || end == at) break;
    lines.push_back(message.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

size_t CountOf(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// What a shell command prints, and its exit status.
struct command_result {
  int status = -1;
  std::string output;
};

command_result RunShell(const std::string& command) {
  command_result result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) result.output += line;
  result.status = pclose(pipe);
  return result;
}

bool HaveJq() { return RunShell("command -v jq >/dev/null").status == 0; }

class MimeExport : public testsupport::DataDirTest {
 protected:
  MimeExport() : db_("mime.nsf") {}

  KavelRTItem* Connect(std::vector<ItemSpec> more = {}, const CdStream& body = Paragraphs()) {
    more.push_back(CompositeItem("Body", body));
    note_id_ = db_.AddDocument(more);
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    return item_.get();
  }

  // The item connected afresh to the document, as it is stored now.
  void Reconnect() {
    item_.reset();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
  }

  // A document with the attachments (name, bytes) and the body, connected.
  KavelRTItem* ConnectWithAttachments(const std::vector<std::pair<std::string, std::string>>& files,
                                      const CdStream& body = Paragraphs()) {
    note_id_ = db_.AddDocument({CompositeItem("Body", body)});
    {
      testsupport::OpenNote note(db_.handle(), note_id_);
      for (const auto& [name, bytes] : files)
        EXPECT_EQ(AttachBufferAsFile(db_.handle(), note.handle(), name.c_str(), bytes.data(),
                                     static_cast<uint32_t>(bytes.size())), 0);
      EXPECT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
    }
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    return item_.get();
  }

  // What a reference script prints for the files, one line each.
  std::vector<std::string> ReferenceLines(const char* script, const std::vector<std::string>& paths) {
    std::string input;
    for (const std::string& p : paths) input += p + "\n";
    const std::string out = testsupport::RunPythonReference(std::string("tests/export/reference/") + script + ".py",
                                                            input, data_dir().File(std::string(script) + ".txt"));
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Python's list of the attachment parts of each file.
  std::vector<std::string> Attachments(const std::vector<std::string>& paths) {
    return ReferenceLines("mime_attachments", paths);
  }

  // Python's list of the text parts of each file, decoded.
  std::vector<std::string> Texts(const std::vector<std::string>& paths) { return ReferenceLines("mime_texts", paths); }

  // Python's reading of the JSON form of each file: its members, or why it
  // is no JSON text.
  std::vector<std::string> JsonMembers(const std::vector<std::string>& paths) {
    return ReferenceLines("mime_json", paths);
  }

  static std::string Hex(const std::string& bytes) {
    std::string out;
    char pair[3];
    for (unsigned char c : bytes) {
      std::snprintf(pair, sizeof pair, "%02x", c);
      out += pair;
    }
    return out;
  }

  static CdStream Paragraphs() { return CdStream::TextParagraphs({"Alpha words", "Beta words"}); }

  // Writes the message with a forced mixed level to a file of that name in
  // the test's folder (a FILE the caller gives); its text.
  std::string ForcedMixed(const std::string& name) {
    written_ = data_dir().File(name);
    std::FILE* file = std::fopen(written_.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    if (!file) return {};
    item_->ConvertToMIME(("ignored" + name.substr(name.rfind('.'))).c_str(), nullptr, nullptr, "HTML", "", 0, "", 0,
                         nullptr, 1, file);
    std::fclose(file);
    return ReadFile(written_);
  }

  // Exports to a file of that name in the test's folder; its text.
  std::string Export(const std::string& name, const char* options = "") {
    written_ = data_dir().File(name);
    item_->ExportToMIME(written_.c_str(), nullptr, nullptr, "HTML", options, 0, "", 0, nullptr);
    return ReadFile(written_);
  }

  // Python's verdict on the files: one line each.
  std::vector<std::string> Parse(const std::vector<std::string>& requests) {
    std::string input;
    for (const std::string& r : requests) input += r + "\n";
    const std::string out = testsupport::RunPythonReference("tests/export/reference/mime_check.py", input,
                                                            data_dir().File("mime_check.txt"));
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Whether every defect of a verdict line is one of an address header.
  // Notes names without an Internet address ("Jane Doe/Acme", a group name)
  // are not addresses to a mail reader: only the headers that hold them
  // read with defects.
  static bool OnlyAddressHeaderDefects(const std::string& verdict) {
    const size_t at = verdict.find(" defects=");
    if (at == std::string::npos) return false;
    std::istringstream list(verdict.substr(at + 9, verdict.find(' ', at + 9) - at - 9));
    for (std::string defect; std::getline(list, defect, ',');) {
      if (defect == "-") continue;
      bool address = false;
      for (const char* header : {"From:", "Sender:", "To:", "Cc:", "Bcc:"})
        address = address || defect.rfind(header, 0) == 0;
      if (!address) return false;
    }
    return true;
  }

  std::string Unid() {
    testsupport::OpenNote note(db_.handle(), note_id_);
    plat::ORIGINATORID oid{};
    EXPECT_EQ(plat::NoteGetHeader(note.handle(), plat::NOTE_OID, &oid), 0);
    char text[40];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", oid.File.Innards[1], oid.File.Innards[0],
                  oid.Note.Innards[1], oid.Note.Innards[0]);
    return text;
  }

  std::string Product() const { return "Tarno 5.75"; }

  // The message of a caller's buffer, as the "ActOnText" cache holds it.
  std::string GenerateIntoCache(const char* options, int part_number = 0) {
    std::vector<char> buffer(65406, '\0');
    uint32_t length = static_cast<uint32_t>(buffer.size());
    item_->GenerateMIMEForRTItem(part_number, nullptr, nullptr, "HTML", options, 0, "", 0, buffer.data(), &length,
                                 nullptr, nullptr, nullptr, nullptr);
    return CachedText();
  }

  // Converts the item into MIME part items "MimeBody" and writes them to
  // the file as one message.
  void ConvertIntoFile(const char* options, const std::string& path) {
    item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", options, 0, "", 0, nullptr);
    ASSERT_EQ(item_->Status, 0);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteMIMEItemsToFile(session_.get(), item_->Handle, "MimeBody", file, 0), 0);
    std::fclose(file);
  }

  std::string CachedText() {
    std::vector<char> cached(200000, '\0');
    const uint32_t size =
        session_->CopyFromCachedStuff(static_cast<uint32_t>(cached.size()), "ActOnText", cached.data());
    return std::string(cached.data(), size);
  }

  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<KavelRTItem> item_;
  std::string written_;
};

TEST_F(MimeExport, WebArchiveWithoutOptionsHasTheArchiveHeadersOnly) {
  Connect();
  const std::string text = Export("page.mht");
  EXPECT_EQ(item_->Status, 0);
  const std::vector<std::string> lines = HeaderLines(text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "From: \"Generated by " + Product() + "\":;");
  EXPECT_EQ(lines[1], "MIME-Version: 1.0");
  EXPECT_EQ(lines[2], "Subject: Export of Body from " + Unid());
  EXPECT_EQ(lines[3], "Content-type: multipart/alternative; ");
  EXPECT_EQ(text.find("Date:"), std::string::npos);
  EXPECT_EQ(text.find("Message-ID:"), std::string::npos);
  const std::vector<std::string> parsed = Parse({written_ + "\tAlpha words|Beta words"});
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0], "multipart/alternative(text/html) defects=- crlf=1 messages=1 missing=-") << text;
}

TEST_F(MimeExport, MessageIdFollowsTheDocumentItem) {
  Connect({TextItem("$MessageID", "<abc@example.com>")});
  const std::vector<std::string> lines = HeaderLines(Export("page.mht"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[3], "Message-ID: <abc@example.com>");
}

TEST_F(MimeExport, ThePathAndExtensionChooseMessageOrArchive) {
  struct Case {
    const char* file;
    const char* options;
    bool message;
  } cases[] = {
      {"out.EML", "", true},
      {"a.mbox.txt", "", true},
      {"x.mht", "Extension=.eml", true},
      {"x.txt", "", false},
      {"x.mht", "", false},
  };
  std::vector<std::string> requests;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Connect();
    const std::string name = std::to_string(n++) + c.file;
    const std::string text = Export(name, c.options);
    EXPECT_EQ(text.find("X-Priority: 3\r\n") != std::string::npos, c.message);
    EXPECT_EQ(text.find("To: \"undisclosed-recipients\" (Generated by " + Product()) != std::string::npos,
              c.message);
    requests.push_back(written_);
  }
  for (const std::string& line : Parse(requests))
    EXPECT_EQ(line, "multipart/alternative(text/html) defects=- crlf=1 messages=1 missing=-");
}

TEST_F(MimeExport, AnEmptyPathWritesExportMht) {
  Connect();
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(data_dir().path().c_str()), 0);
  item_->ExportToMIME("", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  const std::string text = ReadFile("export.mht");
  ASSERT_EQ(chdir(saved), 0);
  EXPECT_NE(text.find("MIME-Version: 1.0\r\n"), std::string::npos);
}

TEST_F(MimeExport, AFileThatCannotBeOpenedIsReported) {
  Connect();
  item_->ExportToMIME(data_dir().File("missing/folder/x.eml").c_str(), nullptr, nullptr, "HTML", "", 0, "", 0,
                      nullptr);
  EXPECT_EQ(item_->Error, kStatusNotFound);
}

TEST_F(MimeExport, GeneratedRecipientFollowsTheCalendarForm) {
  const struct {
    const char* form;
    const char* to;
  } cases[] = {{"Memo", "undisclosed-recipients"},
               {"Appointment", "Calendar"},
               {"Task", "To Do"},
               {"JournalEntry", "Journal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    Connect({TextItem("Form", c.form)});
    const std::string text = Export(std::string(c.form) + ".eml");
    // Empty groups: no address, which mail readers take without a defect.
    const std::regex to("\r\nTo: \"" + std::string(c.to) + "\" \\(Generated by " + Product() +
                        ", \\d\\d/\\d\\d/\\d{4} \\(mm/dd/yyyy\\)\\):;\r\n");
    EXPECT_TRUE(std::regex_search(text, to)) << text;
    const std::regex from("(^|\r\n)From: \"Generated by " + Product() + ", \\d\\d/\\d\\d/\\d{4} \\(mm/dd/yyyy\\)\":;\r\n");
    EXPECT_TRUE(std::regex_search(text, from)) << text;
    EXPECT_EQ(CountOf(text, "X-Priority: 3\r\n"), 1u);
    const std::string verdict = Parse({written_})[0];
    EXPECT_NE(verdict.find("defects=- crlf=1 messages=1"), std::string::npos) << verdict;
  }
}

TEST_F(MimeExport, NonAsciiSubjectIsOneEncodedWord) {
  const std::string subject = std::string(40, 'x') + "\xC3\xA9t\xC3\xA9 " + std::string(60, 'y');
  Connect({TextItem("Subject", subject)});
  const std::string text = Export("subject.eml");
  const size_t at = text.find("Subject: =?UTF-8?B?");
  ASSERT_NE(at, std::string::npos);
  const size_t end = text.find("\r\n", at);
  const std::string word = text.substr(at + 9, end - at - 9);
  EXPECT_GT(word.size(), 75u);
  EXPECT_EQ(word.find(' '), std::string::npos);
  EXPECT_EQ(word.substr(word.size() - 2), "?=");
  EXPECT_NE(Parse({written_})[0].find("defects=- crlf=1"), std::string::npos);
}

TEST_F(MimeExport, ReceivedItemsMakeOneHeaderWithContinuationLines) {
  Connect({TextItem("Received", "from a.example by b.example; Mon, 1 Jan 2024"),
           TextItem("Received", "from c.example by d.example; Mon, 1 Jan 2024"),
           TextItem("Received", "from e.example by f.example; Mon, 1 Jan 2024")});
  const std::string text = Export("received.eml");
  EXPECT_EQ(CountOf(text, "Received:"), 1u);
  EXPECT_NE(text.find("Received: from a.example by b.example; Mon, 1 Jan 2024\r\n"
                      "        from c.example by d.example; Mon, 1 Jan 2024\r\n"
                      "        from e.example by f.example; Mon, 1 Jan 2024\r\n"),
            std::string::npos);
  EXPECT_NE(Parse({written_})[0].find("defects=- crlf=1"), std::string::npos);
}

TEST_F(MimeExport, ImportanceGivesThePriorityHeadersOnce) {
  Connect({TextItem("Importance", "1"), TextItem("From", "Ann Example <ann@example.com>"),
           TextItem("SendTo", "bob@example.com")});
  const std::string text = Export("important.eml", "UseMailFields=Yes");
  EXPECT_EQ(CountOf(text, "X-MSMail-Priority: High\r\n"), 1u);
  EXPECT_EQ(CountOf(text, "X-Priority: 1\r\n"), 1u);
  EXPECT_EQ(CountOf(text, "Importance: High\r\n"), 1u);
  EXPECT_EQ(CountOf(text, "X-Priority: 3"), 0u);
  EXPECT_EQ(CountOf(text, "From: Ann Example <ann@example.com>\r\n"), 1u);
  EXPECT_EQ(CountOf(text, "Sender: ann@example.com\r\n"), 1u);
  EXPECT_EQ(CountOf(text, "To: bob@example.com\r\n"), 1u);
}

// With the mail fields a text item is sent as it stands: the header lines,
// then its entries joined by ";" as the plain body, and no multipart levels.
// The item stays a text item.
TEST_F(MimeExport, MailFieldsSendATextItemAsAPlainBody) {
  const struct {
    const char* file;
    ItemSpec item;
    uint16_t type;
    std::string body;
  } cases[] = {
      {"text.eml", TextItem("Topics", "Alpha words"), plat::TYPE_TEXT, "Alpha words"},
      {"list.eml", testsupport::TextListItem("Topics", {"Alpha", "Beta", "Gamma"}), plat::TYPE_TEXT_LIST,
       "Alpha;Beta;Gamma"},
      // Longer joined than a text item holds: the body is the whole list.
      {"long.eml",
       testsupport::TextListItem("Topics", {std::string(30000, 'a'), std::string(30000, 'b'), std::string(30000, 'c')}, 0),
       plat::TYPE_TEXT_LIST, std::string(30000, 'a') + ";" + std::string(30000, 'b') + ";" + std::string(30000, 'c')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Connect({TextItem("Subject", "Plain"), c.item});
    item_.reset();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Topics", 0, ""), 0);
    const std::string text = Export(c.file, "UseMailFields=Yes");
    EXPECT_NE(text.find("Subject: Plain\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("multipart/"), std::string::npos) << text;
    EXPECT_EQ(text.size() - text.rfind("\r\n\r\n"), 4 + c.body.size()) << text.substr(0, 400);
    EXPECT_EQ(Parse({written_})[0].substr(0, 28), "text/plain defects=- crlf=1 ") << text;
    EXPECT_EQ(Texts({written_})[0], "text/plain:" + Hex(c.body)) << text;
    EXPECT_EQ(GetItemDataType(item_->Handle, "Topics"), c.type);
  }
}

// A time item on the connected document.
void SetTime(const testsupport::TestDatabase& db, plat::NOTEID id, const char* item, int year) {
  testsupport::OpenNote note(db.handle(), id);
  plat::TimeFields f;
  f.year = year, f.month = 3, f.day = 1, f.hour = 14, f.minute = 5, f.second = 9;
  f.zone_minutes = 0;
  plat::TIMEDATE td{};
  ASSERT_EQ(plat::TimeFromFields(&f, &td), 0);
  ASSERT_EQ(plat::ItemSetTime(note.handle(), item, &td), 0);
  ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
}

// Without a recipient of its own a delivered message is blind-copied to the
// mailbox's owner; a "BlindCopyTo" kept as a message header is read as it
// stands.
TEST_F(MimeExport, BccFallsBackToTheOwnerAndToAPlainBlindCopyTo) {
  {
    plat::NOTEHANDLE profile = 0;
    ASSERT_EQ(plat::ProfileOpen(db_.handle(), "CalendarProfile", 15, nullptr, 0, true, &profile), 0);
    ASSERT_EQ(plat::ItemSetText(profile, "Owner", "owner@acme.example", 18), 0);
    ASSERT_EQ(plat::NoteUpdate(profile, 0), 0);
    ASSERT_EQ(plat::NoteClose(profile), 0);
  }
  Connect();
  std::string text = Export("plain.eml", "UseMailFields=Yes");
  EXPECT_EQ(text.find("Bcc:"), std::string::npos) << text;
  SetTime(db_, note_id_, "DeliveredDate", 2026);
  Reconnect();
  text = Export("delivered.eml", "UseMailFields=Yes");
  EXPECT_EQ(CountOf(text, "Bcc: owner@acme.example\r\n"), 1u) << text;
  EXPECT_NE(Parse({written_})[0].find("defects=- crlf=1"), std::string::npos);

  note_id_ = db_.AddDocument({CompositeItem("Body", Paragraphs())});
  {
    testsupport::OpenNote note(db_.handle(), note_id_);
    const std::string bcc = "hidden@example.com";
    ASSERT_EQ(plat::ItemAppendRfc822Text(note.handle(), nullptr, "BlindCopyTo", 11, bcc.data(),
                                         static_cast<uint16_t>(bcc.size())), 0);
    ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  }
  Reconnect();
  text = Export("rfc822bcc.eml", "UseMailFields=Yes");
  EXPECT_EQ(CountOf(text, "Bcc:"), 1u) << text;
  EXPECT_NE(text.find("Bcc: hidden@example.com\r\n"), std::string::npos) << text;
}

// Addresses that name expansions collected join the Bcc line, in every
// kind of message, and are then forgotten.
TEST_F(MimeExport, CollectedAddressesJoinTheBccLine) {
  std::vector<char> space(kNameTableSize + kAddressListSize, '\0');
  const struct {
    const char* file;
    const char* options;
    const char* bcc;
  } cases[] = {
      {"collected.eml", "ExpTo=a@example.com", "Bcc: c1@example.com,c2@example.com\r\n"},
      {"defaulted.eml", "ExpTo=a@example.com DefaultBCC=d@example.com", "Bcc: d@example.com,c1@example.com,c2@example.com\r\n"},
      {"collected.mht", "", "Bcc: c1@example.com,c2@example.com\r\n"},
      // A Bcc of its own takes the collected addresses, and those of the
      // implicit Bcc, on the same line.
      {"blind.eml", "ExpTo=a@example.com ExpBlindCopyTo=b@example.com",
       "Bcc: b@example.com,c1@example.com,c2@example.com\r\n"},
      {"blinddefault.eml", "ExpTo=a@example.com ExpBlindCopyTo=b@example.com DefaultBCC=d@example.com",
       "Bcc: b@example.com,d@example.com,c1@example.com,c2@example.com\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Connect();
    session_->SetBXNameSpace(space.data());
    std::snprintf(space.data() + kNameTableSize, kAddressListSize, "%s", ",c1@example.com,c2@example.com");
    const std::string text = Export(c.file, c.options);
    EXPECT_EQ(CountOf(text, "Bcc:"), 1u) << text;
    EXPECT_NE(text.find(c.bcc), std::string::npos) << text;
    EXPECT_EQ(space[kNameTableSize], '\0');
    EXPECT_NE(Parse({written_})[0].find("defects=- crlf=1"), std::string::npos);
    session_->UnsetBXNameSpace();
  }
}

// A journal report leaves out a Sender that only repeats the From address.
TEST_F(MimeExport, JournalReportDropsASenderThatRepeatsFrom) {
  const struct {
    const char* options;
    size_t senders;
  } cases[] = {{"UseMailFields=Yes", 1}, {"UseMailFields=Yes Envelope=1", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Connect({TextItem("INetFrom", "jane@acme.example")});
    const std::string text = Export("sender.eml", c.options);
    EXPECT_EQ(CountOf(text, "From: jane@acme.example\r\n"), 1u) << text;
    EXPECT_EQ(CountOf(text, "Sender: jane@acme.example\r\n"), c.senders) << text;
  }
}

// The Date header is always an RFC 822 date: the posted time, or the
// note's modification time when the item holds no time.
TEST_F(MimeExport, DateIsAnRfc822Date) {
  const std::regex rfc822("Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [ 0-9][0-9] [A-Z][a-z]{2} [0-9]{4} "
                          "[0-9]{2}:[0-9]{2}:[0-9]{2} [-+][0-9]{4}\r\n");
  Connect({TextItem("OriginalModTime", "not a date")});
  std::string text = Export("nodate.eml", "UseMailFields=Yes");
  EXPECT_TRUE(std::regex_search(text, rfc822)) << text;
  Connect();
  SetTime(db_, note_id_, "PostedDate", 2021);
  Reconnect();
  text = Export("posted.eml", "UseMailFields=Yes");
  EXPECT_TRUE(std::regex_search(text, rfc822)) << text;
  EXPECT_NE(text.find(" Mar 2021 "), std::string::npos) << text;
  EXPECT_NE(Parse({written_})[0].find("defects=- crlf=1"), std::string::npos);
}

TEST_F(MimeExport, LineBreaksInsideItemTextsAddNoHeaders) {
  Connect({TextItem("Subject", "Hello\r\nBcc: victim@example.com"),
           TextItem("From", "Eve\nX-Injected: yes"), TextItem("SendTo", "a@example.com\r\nCc: b@example.com")});
  const std::string text = Export("inject.eml", "UseMailFields=Yes");
  for (const std::string& line : HeaderLines(text)) {
    EXPECT_NE(line.rfind("Bcc: victim", 0), 0u) << line;
    EXPECT_NE(line.rfind("X-Injected", 0), 0u) << line;
    EXPECT_NE(line.rfind("Cc: b@", 0), 0u) << line;
  }
  EXPECT_NE(text.find("Subject: Hello Bcc: victim@example.com\r\n"), std::string::npos);
}

TEST_F(MimeExport, ResolveInetPutsDirectoryAddressesInTheAddressHeaders) {
  testsupport::TestDatabase directory("names.nsf", "Directory");
  directory.AddDocument({TextItem("Form", "Person"), TextItem("FullName", "CN=Jane Doe/O=Acme"),
                         TextItem("InternetAddress", "jane.doe@acme.example")});
  directory.AddDocument({TextItem("Form", "Person"), TextItem("FullName", "CN=Ann Lee/O=Acme"),
                         TextItem("InternetAddress", "ann.lee@acme.example")});
  directory.AddDocument({TextItem("Form", "Group"), TextItem("ListName", "Sales"),
                         testsupport::TextListItem("Members", {"CN=Ann Lee/O=Acme", "ext@partner.example"})});
  const std::vector<ItemSpec> items = {TextItem("From", "CN=Jane Doe/O=Acme"),
                                       testsupport::TextListItem("SendTo", {"CN=Jane Doe/O=Acme", "bob@example.com"}),
                                       testsupport::TextListItem("CopyTo", {"Sales"})};
  const struct {
    const char* options;
    const char* from;
    const char* sender;
    const char* to;
    const char* cc;
  } cases[] = {
      {"UseMailFields=Yes", "From: Jane Doe/Acme", "Sender: CN=Jane Doe/O=Acme", "To: Jane Doe/Acme,bob@example.com",
       "Cc: Sales"},
      {"UseMailFields=Yes ResolveINET=Yes UseAddressBookView=$Users", "From: jane.doe@acme.example",
       "Sender: jane.doe@acme.example", "To: jane.doe@acme.example,bob@example.com", "Cc: Sales"},
      // Without a mail server or a view "From" is not looked up, and not abbreviated either.
      {"UseMailFields=Yes ResolveINET=Yes ResolveGroups=Yes", "From: CN=Jane Doe/O=Acme", "Sender: jane.doe@acme.example",
       "To: jane.doe@acme.example,bob@example.com", "Cc: ann.lee@acme.example,ext@partner.example"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Connect(items);
    const std::string text = Export("resolve" + std::to_string(n++) + ".eml", c.options);
    const std::vector<std::string> lines = HeaderLines(text);
    for (const char* expected : {c.from, c.sender, c.to, c.cc})
      EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << text;
    const std::string verdict = Parse({written_})[0];
    EXPECT_NE(verdict.find(" crlf=1"), std::string::npos) << verdict;
    EXPECT_TRUE(OnlyAddressHeaderDefects(verdict)) << verdict;
  }
}

// The recipients of a long names item reach the header whole, however many
// there are; the name pairs the host lent are learned once each, as one
// pass over the names would learn them.
TEST_F(MimeExport, LongRecipientListsReachTheHeaderWhole) {
  testsupport::TestDatabase directory("names.nsf", "Directory");
  std::vector<std::string> plain, people, addresses;
  for (int i = 0; i < 300; ++i) plain.push_back("person" + std::to_string(i) + "@example.com");
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    people.push_back("CN=Person " + n + "/O=Acme");
    addresses.push_back("p" + n + std::string(40, 'y') + "@acme.example");  // a pair fits its slot
    directory.AddDocument({TextItem("Form", "Person"), TextItem("FullName", people.back()),
                           TextItem("InternetAddress", addresses.back())});
  }
  const auto joined = [](const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& entry : list) text += (text.empty() ? "" : ",") + entry;
    return text;
  };
  // The people follow the plain addresses, so that their look-ups come
  // after the header has passed its first room.
  std::vector<std::string> mixed = plain;
  mixed.insert(mixed.end(), people.begin(), people.end());
  const struct {
    const std::vector<std::string>& send_to;
    const char* options;
    std::string to;
    uint16_t learned;
  } cases[] = {
      {plain, "UseMailFields=Yes", "To: " + joined(plain), 0},
      {mixed, "UseMailFields=Yes ResolveINET=Yes UseAddressBookView=$Users",
       "To: " + joined(plain) + "," + joined(addresses), uint16_t(people.size())},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    std::vector<char> space(kNameTableSize + kAddressListSize, '\0');
    Connect({testsupport::TextListItem("SendTo", c.send_to)});
    session_->SetBXNameSpace(space.data());
    std::string text = Export("long" + std::to_string(n++) + ".eml", c.options);
    const uint16_t learned = session_->Globals->name_count;
    session_->UnsetBXNameSpace();
    for (size_t fold = text.find("\r\n "); fold != std::string::npos; fold = text.find("\r\n ", fold))
      text.erase(fold, 2);
    const std::vector<std::string> lines = HeaderLines(text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.to), lines.end()) << text.substr(0, 600);
    EXPECT_EQ(learned, c.learned);
  }
}

// Names that are not plain ASCII reach the address headers as encoded
// words, so that a mail reader gets them back whole; the addresses stay
// as they are.
TEST_F(MimeExport, NonAsciiNamesInAddressHeadersReadBackWhole) {
  Connect({TextItem("INetFrom", "ann@acme.example"),
           testsupport::TextListItem("SendTo", {"J\x81rgen M\x94ller <jm@acme.example>", "Anna <anna@acme.example>"}),
           testsupport::TextListItem("CopyTo", {"\"M\x94ller, J\x81rgen\" <j2@acme.example>"}),
           testsupport::TextListItem("BlindCopyTo", {"CN=J\x81rgen M\x94ller/O=Acme", "bob@example.com"})});
  const std::string text = Export("names.eml", "UseMailFields=Yes");
  for (const std::string& line : HeaderLines(text)) {
    if (line.rfind("To:", 0) != 0 && line.rfind("Cc:", 0) != 0 && line.rfind("Bcc:", 0) != 0) continue;
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        << line;
  }
  const std::string message = written_;
  // Names the expansions collected (already UTF-8) join Bcc the same way.
  std::vector<char> space(kNameTableSize + kAddressListSize, '\0');
  Connect();
  session_->SetBXNameSpace(space.data());
  std::snprintf(space.data() + kNameTableSize, kAddressListSize, "%s", ",J\xC3\xBCrgen M\xC3\xB6ller,c2@example.com");
  const std::string archive = Export("names.mht");
  session_->UnsetBXNameSpace();
  std::istringstream out(testsupport::RunPythonReference("tests/export/reference/mime_addresses.py",
                                                         message + "\n" + written_ + "\n",
                                                         data_dir().File("mime_addresses.txt")));
  std::vector<std::string> read;
  for (std::string line; std::getline(out, line);) read.push_back(line);
  for (const char* expected : {"To\tJ\xC3\xBCrgen M\xC3\xB6ller|jm@acme.example;Anna|anna@acme.example",
                               "Cc\tM\xC3\xB6ller, J\xC3\xBCrgen|j2@acme.example",
                               "Bcc\t|\"J\xC3\xBCrgen M\xC3\xB6ller/Acme\";|bob@example.com",
                               "Bcc\t|\"J\xC3\xBCrgen M\xC3\xB6ller\";|c2@example.com"})
    EXPECT_NE(std::find(read.begin(), read.end(), expected), read.end()) << expected << "\n" << text << archive;
  const std::string verdict = Parse({message})[0];
  EXPECT_NE(verdict.find(" crlf=1"), std::string::npos) << verdict;
  EXPECT_TRUE(OnlyAddressHeaderDefects(verdict)) << verdict;
}

// The sender's name, from whichever item gives it, reads back whole too:
// the item's text in UTF-8, a name that is not plain ASCII as an encoded
// word.
TEST_F(MimeExport, NonAsciiSenderNamesReadBackWhole) {
  const struct {
    ItemSpec item;
    const char* from;
    const char* sender;  // null: no Sender line
  } cases[] = {
      {TextItem("From", "J\x81rgen M\x94ller <jm@acme.example>"), "From\tJ\xC3\xBCrgen M\xC3\xB6ller|jm@acme.example",
       "Sender\t|jm@acme.example"},
      {TextItem("Principal", "CN=J\x81rgen M\x94ller/O=Acme"), "From\t|\"J\xC3\xBCrgen M\xC3\xB6ller/Acme\"", nullptr},
      {TextItem("INetFrom", "\"M\x94ller, J\x81rgen\" <j2@acme.example>"),
       "From\tM\xC3\xB6ller, J\xC3\xBCrgen|j2@acme.example", "Sender\tM\xC3\xB6ller, J\xC3\xBCrgen|j2@acme.example"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    Connect({c.item});
    const std::string text = Export("sender" + std::to_string(n++) + ".eml", "UseMailFields=Yes");
    for (const std::string& line : HeaderLines(text)) {
      if (line.rfind("From:", 0) != 0 && line.rfind("Sender:", 0) != 0) continue;
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
          << line;
    }
    std::istringstream out(testsupport::RunPythonReference("tests/export/reference/mime_addresses.py", written_ + "\n",
                                                           data_dir().File("mime_addresses.txt")));
    std::vector<std::string> read;
    for (std::string line; std::getline(out, line);)
      if (line.rfind("From\t", 0) == 0 || line.rfind("Sender\t", 0) == 0) read.push_back(line);
    std::vector<std::string> expected = {c.from};
    if (c.sender) expected.push_back(c.sender);
    EXPECT_EQ(read, expected) << text;
  }
}

// Document texts in the Notes character set reach every header in UTF-8:
// the words that are not plain ASCII as encoded words, so that each header
// line is ASCII and a mail reader decodes it whole.
TEST_F(MimeExport, NonAsciiItemTextsInEveryHeaderReadBack) {
  const struct {
    const char* file;
    const char* options;
    std::vector<ItemSpec> items;
    const char* rfc822_bcc;  // a "BlindCopyTo" kept as a message header, or null
    std::vector<std::string> expected;  // "<header>\t<part of its decoded value>"
  } cases[] = {
      {"items.eml",
       "UseMailFields=Yes AllFields=Yes",
       {TextItem("Received", "from m\x94ller.example by b.example; Mon, 1 Jan 2024"),
        TextItem("Received", "from J\x81rgen M\x94ller by c.example; Tue, 2 Jan 2024"),
        TextItem("Received_SPF", "pass (J\x81rgen)"), TextItem("Categories", "Gr\x81n"),
        TextItem("X_Team", "M\x94ller, J\x81rgen", 0)},
       "J\x81rgen <jm@acme.example>",
       {"Received\tfrom m\xC3\xB6ller.example by b.example; Mon, 1 Jan 2024",
        "Received\tfrom J\xC3\xBCrgen M\xC3\xB6ller by c.example; Tue, 2 Jan 2024",
        "Received-SPF\tpass (J\xC3\xBCrgen)", "Bcc\tJ\xC3\xBCrgen <jm@acme.example>",
        "X-Notes-Item\tGr\xC3\xBCn; name=Categories", "X-Team\tM\xC3\xB6ller, J\xC3\xBCrgen"}},
      {"delivered.eml",
       "",
       {TextItem("Received", "from a.example by b.example for J\x81rgen M\x94ller <jm@acme.example>; Mon, 1 Jan 2024")},
       nullptr,
       {"Received\tfor J\xC3\xBCrgen M\xC3\xB6ller <jm@acme.example>; Mon",
        "Bcc\tJ\xC3\xBCrgen M\xC3\xB6ller <jm@acme.example>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Connect(c.items);
    if (c.rfc822_bcc) {
      testsupport::OpenNote note(db_.handle(), note_id_);
      ASSERT_EQ(plat::ItemAppendRfc822Text(note.handle(), nullptr, "BlindCopyTo", 11, c.rfc822_bcc,
                                           static_cast<uint16_t>(std::strlen(c.rfc822_bcc))),
                0);
      ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
      Reconnect();
    }
    const std::string text = Export(c.file, c.options);
    for (const std::string& line : HeaderLines(text))
      EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; }))
          << line;
    std::istringstream out(testsupport::RunPythonReference("tests/export/reference/mime_headers.py", written_ + "\n",
                                                           data_dir().File("mime_headers.txt")));
    std::vector<std::string> read;
    for (std::string line; std::getline(out, line);) {
      EXPECT_EQ(line.find("\\x"), std::string::npos) << line;
      EXPECT_EQ(line.find("\\udc"), std::string::npos) << line;
      read.push_back(line);
    }
    for (const std::string& expected : c.expected) {
      const std::string header = expected.substr(0, expected.find('\t') + 1);
      const std::string part = expected.substr(header.size());
      EXPECT_TRUE(std::any_of(read.begin(), read.end(), [&](const std::string& line) {
        return line.rfind(header, 0) == 0 && line.find(part) != std::string::npos;
      })) << expected << "\n" << text;
    }
    EXPECT_EQ(CountOf(text, "Bcc:"), 1u) << text;
    EXPECT_NE(Parse({written_})[0].find("defects=- crlf=1"), std::string::npos);
  }
}

TEST_F(MimeExport, AllFieldsWritesThePlainItemsAsHeaderLines) {
  Connect({TextItem("X_Priority", "3", 0), TextItem("Subject", "Hi"), testsupport::TextListItem("Categories", {"a", "b"}),
           TextItem("$MIMETrack", "Itemize by SMTP"), TextItem("$MIMETrack", "Serialize by Router")});
  const std::string text = Export("all.eml", "AllFields=Yes UseMailFields=Yes");
  const std::vector<std::string> lines = HeaderLines(text);
  for (const char* expected : {"X-Notes-Item: a,b;", " name=Categories", "X-MIMETrack: Itemize by SMTP",
                               "X-MIMETrack: Serialize by Router"})
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << text;
  EXPECT_EQ(CountOf(text, "X-Priority: 3\r\n"), 2u);  // the item's own line and the generated one
  EXPECT_EQ(CountOf(text, "name=Subject"), 0u);
  EXPECT_NE(Parse({written_})[0].find("defects=- crlf=1"), std::string::npos);
  // Not on a web archive without mail headers, nor without the option.
  Connect({TextItem("Categories", "a")});
  EXPECT_EQ(Export("all.mht", "AllFields=Yes").find("name=Categories"), std::string::npos);
  Connect({TextItem("Categories", "a")});
  EXPECT_EQ(Export("none.eml").find("name=Categories"), std::string::npos);
}

TEST_F(MimeExport, JsonFormOfAPlainItem) {
  Connect({TextItem("Subject", "Not in the JSON form")});
  const std::string text = Export("plain.json", "JSON=Yes");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(text.rfind(" {\n \"type\":\"multipart\",\n\"content\": [\n {\n \"contentType\":\"multipart\\/alternative; Boundary=\\\"", 0), 0u)
      << text;
  EXPECT_EQ(text.substr(text.size() - 2), "]}");
  EXPECT_EQ(text.find("Subject"), std::string::npos);
  EXPECT_EQ(text.find("MIME-Version"), std::string::npos);
  EXPECT_EQ(text.find("--"), std::string::npos);  // no boundary lines
  // Every slash of the data is escaped.
  const size_t data = text.find("\"data\":\"");
  ASSERT_NE(data, std::string::npos);
  const std::string value = text.substr(data, text.find("\",", data) - data);
  EXPECT_NE(value.find("<\\/"), std::string::npos) << value;
  for (size_t at = value.find('/'); at != std::string::npos; at = value.find('/', at + 1)) EXPECT_EQ(value[at - 1], '\\');
  if (!HaveJq()) GTEST_SKIP() << "jq is not installed";
  const command_result r =
      RunShell("jq -r '.type, (.content | length), .content[0].contentType, (.content[0].boundary // \"none\"), "
               ".content[1].contentType, .content[1].contentDisposition, .content[1].boundary' '" + written_ + "'");
  ASSERT_EQ(r.status, 0) << r.output << text;
  std::istringstream lines(r.output);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 7u) << r.output;
  EXPECT_EQ(got[0], "multipart");
  EXPECT_EQ(got[1], "2");
  EXPECT_EQ(got[2].rfind("multipart/alternative; Boundary=\"", 0), 0u);
  EXPECT_EQ(got[3], "none");
  EXPECT_EQ(got[4], "text/html; charset=\"us-ascii\"");
  EXPECT_EQ(got[5], "inline");
  EXPECT_NE(got[2].find(got[6]), std::string::npos);  // the HTML names the alternative level
  const command_result html = RunShell("jq -j '.content[1].data' '" + written_ + "'");
  EXPECT_NE(html.output.find("Alpha words"), std::string::npos) << html.output;
}

// The HTML member of the JSON form holds its data in the transfer encoding
// it names: decoded as it says, the data hold the item's text.
TEST_F(MimeExport, JsonHtmlMemberIsInTheEncodingItNames) {
  const struct {
    const char* options;
    const char* encoding;
  } cases[] = {{"JSON=Yes QuotedPrintable=Yes", "quoted-printable"},
               {"JSON=Yes ContentTransferEncoding=base64", "base64"},
               {"JSON=Yes charset=UTF-8", "quoted-printable"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Connect({}, CdStream::TextParagraphs({"Alpha x=41y words"}));
    const std::string text = Export("encoded.json", c.options);
    EXPECT_EQ(item_->Status, 0);
    const std::string members = JsonMembers({written_ + "\tx=41y"})[0];
    EXPECT_NE(members.find("text/html; charset="), std::string::npos) << members;
    EXPECT_NE(members.find(std::string("|") + c.encoding + "|"), std::string::npos) << members;
    EXPECT_NE(members.find(" holding=text/html"), std::string::npos) << members << "\n" << text;
  }
}

TEST_F(MimeExport, JsonFormWithAttachmentsAndPictures) {
  ConnectWithAttachments({{"notes.TXT", "plain bytes\r\nline two"}, {"data.bin", std::string("\xff\xfe\xfd\x00", 4)}});
  const std::string text = Export("mixed.json", "JSON=Yes");
  EXPECT_EQ(item_->Status, 0);
  if (!HaveJq()) GTEST_SKIP() << "jq is not installed";
  const command_result r = RunShell("jq -r '.content[] | [.contentType, (.boundary // \"-\")] | join(\"|\")' '" +
                                    written_ + "'");
  ASSERT_EQ(r.status, 0) << r.output << text;
  std::istringstream lines(r.output);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_GE(got.size(), 6u) << r.output;
  EXPECT_EQ(got[0].rfind("multipart/mixed; boundary=\"", 0), 0u) << got[0];
  EXPECT_EQ(got[1].rfind("multipart/related; Boundary=\"", 0), 0u) << got[1];
  EXPECT_EQ(got[2].rfind("multipart/alternative; Boundary=\"", 0), 0u) << got[2];
  EXPECT_EQ(got[3].rfind("text/html", 0), 0u) << got[3];
  const std::string attachment_type = "text/plain; name=\"notes.TXT\"|";
  EXPECT_NE(std::find_if(got.begin(), got.end(), [&](const std::string& l) { return l.rfind(attachment_type, 0) == 0; }),
            got.end()) << r.output;
  // Each attachment member decodes to the attachment's bytes.
  const struct {
    const char* select;
    std::string hex;
  } files[] = {{"notes.TXT", Hex("plain bytes\r\nline two")}, {"data.bin", Hex(std::string("\xff\xfe\xfd\x00", 4))}};
  EXPECT_NE(text.find("\"data\":\"\\/\\/79AA=="), std::string::npos) << text;  // base64 slashes escaped
  for (const auto& f : files) {
    const command_result bytes = RunShell(
        "jq -j '.content[] | select(.contentDisposition == \"attachment; filename=\\\"" + std::string(f.select) +
        "\\\"\") | .data' '" + written_ + "' | base64 -d | od -An -tx1 | tr -d ' \\n'");
    EXPECT_EQ(bytes.output, f.hex) << f.select << "\n" << text;
  }
}

TEST_F(MimeExport, EvalHandleTakesOnlyANoteOpenInThisProcess) {
  Connect({TextItem("Subject", "own note")});
  const plat::NOTEID other_id = db_.AddDocument({TextItem("Subject", "other note")});
  testsupport::OpenNote other(db_.handle(), other_id);
  const std::string options = "EvalHandle=" + std::to_string(other.handle());
  written_ = data_dir().File("eval.mht");
  item_->ExportToMIME(written_.c_str(), nullptr, nullptr, "HTML", "", 0, options.c_str(), 0, nullptr);
  EXPECT_NE(ReadFile(written_).find("Subject: other note\r\n"), std::string::npos);
  item_->ExportToMIME(written_.c_str(), nullptr, nullptr, "HTML", "", 0, "EvalHandle=987654", 0, nullptr);
  EXPECT_NE(ReadFile(written_).find("Subject: own note\r\n"), std::string::npos);
}

TEST_F(MimeExport, ForceMixedOpensTheThreeLevels) {
  Connect();
  const std::string text = ForcedMixed("mixed.mht");
  EXPECT_NE(text.find("Content-type: multipart/mixed; \r\n\tboundary=\"=_mix2 "), std::string::npos);
  EXPECT_EQ(Parse({written_})[0],
            "multipart/mixed(multipart/related(multipart/alternative(text/html))) defects=- crlf=1 messages=1 "
            "missing=-");
}

// A forced mixed level of a document with attachments holds them.
TEST_F(MimeExport, ForceMixedKeepsTheDocumentsAttachments) {
  ConnectWithAttachments({{"a.txt", "one"}});
  ForcedMixed("mixed_files.mht");
  EXPECT_EQ(item_->Status, 0);
  const std::string parts = Attachments({written_})[0];
  EXPECT_EQ(parts.rfind("defects=- a.txt:", 0), 0u) << parts;
  EXPECT_EQ(parts.substr(parts.size() - 7), ":6f6e65") << parts;
}

TEST_F(MimeExport, CallerBufferGoesToTheActOnTextCache) {
  Connect();
  std::vector<char> buffer(65406, 'z');
  uint32_t length = static_cast<uint32_t>(buffer.size());
  item_->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, nullptr,
                               nullptr, nullptr, nullptr);
  EXPECT_EQ(length, 0u);
  std::vector<char> cached(200000, '\0');
  const uint32_t size = session_->CopyFromCachedStuff(static_cast<uint32_t>(cached.size()), "ActOnText",
                                                      cached.data());
  const std::string text(cached.data(), size);
  EXPECT_EQ(text.rfind("From: ", 0), 0u);
  written_ = data_dir().File("cached.mht");
  std::ofstream(written_, std::ios::binary) << text;
  EXPECT_NE(Parse({written_})[0].find("multipart/alternative(text/html) defects=-"), std::string::npos);
}

// A body longer than the caller's buffer: through a handler the host gets
// the whole message, its last paragraph and closing lines included, and
// the document gains no attachment; without one the export answers that
// the buffer is too small. A buffer larger than one handler call carries
// (a 16-bit length) reaches the host whole too, in several calls.
TEST_F(MimeExport, ABodyLongerThanTheCallersBufferComesWholeOrIsRefused) {
  std::vector<std::string> paragraphs;
  for (int i = 0; i < 500; ++i)
    paragraphs.push_back("Paragraph " + std::to_string(i) + " " + std::string(110, 'w') + " end");
  const struct {
    bool handler;
    size_t capacity;
    uint16_t status;
  } cases[] = {{true, 65406, 0}, {true, 300000, 0}, {false, 65406, kStatusBufferTooSmall}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.handler << " " << c.capacity);
    Connect({}, CdStream::TextParagraphs(paragraphs));
    std::vector<char> buffer(c.capacity, '\0');
    uint32_t length = static_cast<uint32_t>(buffer.size());
    if (c.handler) {
      item_->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, nullptr,
                                   nullptr, nullptr, nullptr);
    } else {
      item_->SaveAsMimeInternal("0", nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, 1, 0, nullptr,
                                nullptr, nullptr, nullptr, 0);
    }
    EXPECT_EQ(item_->Status, c.status);
    EXPECT_FALSE(plat::ItemIsPresent(item_->Handle, plat::kFileItemName, plat::kFileItemNameLength));
    if (!c.handler) continue;
    const std::string text = CachedText();
    written_ = data_dir().File("long_cached.mht");
    std::ofstream(written_, std::ios::binary) << text;
    EXPECT_EQ(Parse({written_ + "\tParagraph 499 " + std::string(110, 'w') + " end"})[0],
              "multipart/alternative(text/html) defects=- crlf=1 messages=1 missing=-")
        << text.substr(0, 2000);
    EXPECT_NE(text.find("Paragraph 0 "), std::string::npos);
  }
}

TEST_F(MimeExport, GenerateWithFileButNoBufferWritesOnlyThroughTheFileOverload) {
  Connect();
  written_ = data_dir().File("overloads.mht");
  std::FILE* file = std::fopen(written_.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  item_->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, nullptr, nullptr, nullptr, nullptr,
                               nullptr, file, nullptr, nullptr);
  std::fflush(file);
  EXPECT_EQ(ReadFile(written_), "");
  item_->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, nullptr, nullptr, nullptr, nullptr,
                               file, nullptr, nullptr);
  std::fclose(file);
  EXPECT_NE(ReadFile(written_).find("MIME-Version: 1.0\r\n"), std::string::npos);
}

TEST_F(MimeExport, StubsOfTheMimeInterface) {
  Connect();
  EXPECT_STREQ(item_->AddFileImageToMime(nullptr), "/icons/fileatt.gif");
  EXPECT_STREQ(item_->AddFileImageToMime("a.pdf"), "/icons/fileatt.gif");
  EXPECT_EQ(item_->RemoveFileImageFromMime("a.pdf"), 0);
  uint32_t length = 7;
  EXPECT_EQ(item_->RetrieveImageForHTML(5, &length), 0);
  EXPECT_EQ(length, 0u);
}

// The part items of the note, in order, as (part type, flags, boundary,
// headers, body).
using PartItem = testsupport::MimePart;

std::vector<PartItem> PartItems(plat::NOTEHANDLE note, const std::string& name) {
  return testsupport::ReadMimePartItems(note, name);
}

TEST_F(MimeExport, NoteTargetStoresThePartItemsAndTheMarkers) {
  Connect();
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const plat::NOTEHANDLE note = item_->Handle;
  const std::vector<PartItem> parts = PartItems(note, "MimeBody");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].type, mimepart::kBody);
  EXPECT_EQ(parts[0].flags, mimepart::kHasHeaders);
  EXPECT_EQ(parts[0].boundary, "");
  EXPECT_EQ(parts[0].headers, "Content-type: text/html; charset=\"us-ascii\"\r\n\r\n");
  EXPECT_EQ(parts[0].body.rfind("\r\n", 0), 0u);
  EXPECT_NE(parts[0].body.find("Alpha words"), std::string::npos);

  const std::vector<testsupport::Bytes> version = testsupport::StoredValues(note, "MIME_Version");
  ASSERT_EQ(version.size(), 1u);
  const uint8_t expected[] = {0x02, 0x05, 14, 0, 10, 0, 0, 0, 3, 0, 12, 0, 2, 0, 5, 0};
  ASSERT_EQ(version[0].size(), sizeof expected + 22);
  EXPECT_EQ(0, std::memcmp(version[0].data(), expected, sizeof expected));
  EXPECT_EQ(std::string(version[0].begin() + sizeof expected, version[0].end()), "1.0MIME-Version: 1.0\r\n");
  char text[32] = {};
  EXPECT_EQ(plat::ItemConvertToText(note, "MIME_Version", text, sizeof text, ","), 3u);
  EXPECT_STREQ(text, "1.0");

  char marker[256] = {};
  plat::ItemGetText(note, "$NoteHasNativeMIME", marker, sizeof marker);
  EXPECT_STREQ(marker, "1");
  plat::ItemGetText(note, "$MsgTrackFlags", marker, sizeof marker);
  EXPECT_STREQ(marker, "0");
  plat::ItemGetText(note, "$MIMETrack", marker, sizeof marker);
  EXPECT_EQ(std::string(marker).rfind("Itemized by " + Product() + " on ", 0), 0u) << marker;
  plat::ItemGetText(note, "$MessageID", marker, sizeof marker);
  EXPECT_EQ(std::string(marker).rfind("<OF", 0), 0u) << marker;
}

TEST_F(MimeExport, NoteTargetRefusesAnExistingItemWithoutOverwrite) {
  Connect({TextItem("$MessageID", "<kept@example.com>")});
  item_->ConvertToMIME("Body", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, kStatusItemExists);
  EXPECT_EQ(item_->Error, kStatusDependencyFailed);
  EXPECT_FALSE(plat::ItemIsPresent(item_->Handle, "$NoteHasNativeMIME", 18));
  // The refused export changed nothing of the note.
  EXPECT_FALSE(plat::ItemIsPresent(item_->Handle, "MIME_Version", 12));
  char id[64] = {};
  plat::ItemGetText(item_->Handle, "$MessageID", id, sizeof id);
  EXPECT_STREQ(id, "<kept@example.com>");
  item_->Status = item_->Error = 0;
  item_->ConvertToMIME("Body", nullptr, nullptr, "HTML", "Overwrite=Yes ForceSave=YES", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const std::vector<PartItem> parts = PartItems(item_->Handle, "Body");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].type, mimepart::kBody);
  EXPECT_EQ(parts[0].body.rfind("\r\n", 0), 0u);
}

// A body header text that leaves the part almost no room: the body cannot
// go into the part whole, and the export says so instead of storing a part
// whose body is cut.
TEST_F(MimeExport, NoteTargetRefusesAPartItCannotHoldWhole) {
  Connect();
  const size_t room = 4;
  std::string header = "Content-type: text/html; x=\"";
  header += std::string(kMimePartBlockSize - mimepart::kFixed - room - 4 - header.size() - 1, 'h') + "\"";
  ASSERT_EQ(mimepart::kFixed + header.size() + 4 + room, kMimePartBlockSize);  // the headers end in two line ends
  item_->ConvertToMIME("MimeBody", header.c_str(), nullptr, "HTML", "", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, kStatusBufferTooSmall);
  for (const PartItem& p : PartItems(item_->Handle, "MimeBody")) EXPECT_NE(p.type, mimepart::kBody) << p.body;
}

// The worker's overload without a file hands its two counters back as the
// full one does: the attachments written, and the second counter cleared.
TEST_F(MimeExport, TheWorkerWithoutAFileHandsItsCountersBack) {
  ConnectWithAttachments({{"a.txt", "one"}, {"b.txt", "two"}});
  std::vector<char> buffer(65406, '\0');
  uint32_t length = static_cast<uint32_t>(buffer.size());
  uint16_t attachments = 99, second = 99;
  // A handler takes the buffer as it fills: the attachments go through it.
  const auto ignore = [](void*, char*, uint16_t) -> uint16_t { return 0; };
  ActOnTextHandler handler = ignore;
  item_->SaveAsMimeInternal("0", nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, 1, 0, nullptr,
                            reinterpret_cast<void*>(handler), nullptr, nullptr, 0, &attachments, &second);
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(attachments, 2);
  EXPECT_EQ(second, 0);
}

// A conversion that fails after some of its part items are appended takes
// those off again, and only those: the items of the name that it was to
// replace stay as they were.
TEST_F(MimeExport, AFailedConversionTakesOffThePartItemsItAppended) {
  note_id_ = db_.AddDocument({TextItem("MimeBody", "kept"), TextItem("$MessageID", "<kept@example.com>"),
                              CompositeItem("Body", Paragraphs())});
  {
    testsupport::OpenNote note(db_.handle(), note_id_);
    ASSERT_EQ(AttachBufferAsFile(db_.handle(), note.handle(), "a.txt", "one", 3), 0);
    ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  }
  session_ = std::make_unique<RAZAviZiredod>();
  item_ = std::make_unique<KavelRTItem>(session_.get());
  ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
  // The body part cannot be held whole; the mixed level's part comes before it.
  std::string header = "Content-type: text/html; x=\"";
  header += std::string(kMimePartBlockSize - mimepart::kFixed - header.size(), 'h') + "\"";
  item_->ConvertToMIME("MimeBody", header.c_str(), nullptr, "HTML", "Overwrite=Yes", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, kStatusBufferTooSmall);
  const std::vector<testsupport::Bytes> values = testsupport::StoredValues(item_->Handle, "MimeBody");
  ASSERT_EQ(values.size(), 1u) << "no part item is left beside the item it was to replace";
  EXPECT_EQ(values[0][0] | values[0][1] << 8, plat::TYPE_TEXT);
  char kept[16] = {};
  plat::ItemGetText(item_->Handle, "MimeBody", kept, sizeof kept);
  EXPECT_STREQ(kept, "kept");
  // The marker items are as they were.
  EXPECT_FALSE(plat::ItemIsPresent(item_->Handle, "MIME_Version", 12));
  char id[64] = {};
  plat::ItemGetText(item_->Handle, "$MessageID", id, sizeof id);
  EXPECT_STREQ(id, "<kept@example.com>");
}

// The message is the whole item, even when the host narrowed the item's
// default chunk to one paragraph.
TEST_F(MimeExport, ANarrowedDefaultChunkStillExportsTheWholeItem) {
  Connect();
  if (!item_->Everything) item_->Everything = item_->DefineChunk("Everything");
  ASSERT_NE(item_->Everything->DefineChunk(nullptr, "Paragraph 1"), nullptr);
  const std::string text = Export("narrowed.mht");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_NE(text.find("Alpha words"), std::string::npos) << text;
  EXPECT_NE(text.find(">Beta"), std::string::npos) << text;
}

CdStream LongBody() {
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back("Line " + std::to_string(i) + " of the words");
  return CdStream::TextParagraphs(lines);
}

TEST_F(MimeExport, LongBodiesReachTheFileWhole) {
  Connect({}, LongBody());
  const std::string text = Export("long.eml");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_NE(text.find("Line 2999 "), std::string::npos) << text.size();
}

// Converted onto its own name, the item no longer writes its old records
// back over the part items when it is saved.
TEST_F(MimeExport, SavingAnItemConvertedOntoItselfKeepsTheParts) {
  Connect();
  item_->CacheRecords = 1;
  item_->ConvertToMIME("Body", nullptr, nullptr, "HTML", "Overwrite=Yes", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(item_->Save(), 0);
  const std::vector<PartItem> parts = PartItems(item_->Handle, "Body");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_NE(parts[0].body.find("Alpha words"), std::string::npos);
}

// Exporting a MIME item leaves its parts as they are, however often it is
// exported: the note's part items hold its text afterwards, and with
// UseMailFields=Yes the message carries them.
TEST_F(MimeExport, ExportingAMimeItemKeepsItsParts) {
  const struct {
    const char* options;
    bool carries_parts;
  } cases[] = {{"UseMailFields=Yes", true}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Connect();
    item_->ConvertToMIME("Body", nullptr, nullptr, "HTML", "Overwrite=Yes", 0, "", 0, nullptr);
    ASSERT_EQ(item_->Status, 0);
    for (const char* name : {"first.eml", "second.eml"}) {
      const std::string text = Export(name, c.options);
      EXPECT_EQ(item_->Status, 0);
      if (c.carries_parts) {
        const std::vector<std::string> parsed = Parse({written_ + "\tAlpha words"});
        ASSERT_EQ(parsed.size(), 1u);
        EXPECT_EQ(parsed[0].rfind("multipart/alternative(text/html) defects=- ", 0), 0u) << parsed[0] << text;
        EXPECT_NE(parsed[0].find(" missing=-"), std::string::npos) << parsed[0];
      }
      const std::vector<testsupport::Bytes> values = testsupport::StoredValues(item_->Handle, "Body");
      ASSERT_EQ(values.size(), 1u) << name;
      ASSERT_EQ(values[0][0] | values[0][1] << 8, plat::TYPE_MIME_PART) << name;
      const std::vector<PartItem> parts = PartItems(item_->Handle, "Body");
      ASSERT_EQ(parts.size(), 1u) << name;
      EXPECT_NE(parts[0].body.find("Alpha words"), std::string::npos) << name;
    }
  }
}

// Converted into part items of another name, the item keeps its rich text:
// a later export renders its text, and its value stays rich text.
TEST_F(MimeExport, ConvertingIntoAnotherItemLeavesTheItemRichText) {
  Connect();
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  ASSERT_EQ(item_->Status, 0);
  Export("after.eml");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(Parse({written_ + "\tAlpha words"})[0],
            "multipart/alternative(text/html) defects=- crlf=1 messages=1 missing=-");
  const std::vector<testsupport::Bytes> values = testsupport::StoredValues(item_->Handle, "Body");
  ASSERT_FALSE(values.empty());
  EXPECT_EQ(values[0][0] | values[0][1] << 8, plat::TYPE_COMPOSITE);
}

// Without UseMailFields=Yes a MIME item is rendered like rich text: in a
// file, in the caller's buffer and in the JSON form its HTML part holds the
// item's text, and the document keeps its MIME item as it was.
TEST_F(MimeExport, AMimeItemWithoutMailFieldsIsRenderedLikeRichText) {
  const struct {
    const char* name;
    const char* options;
  } cases[] = {{"rendered.eml", ""}, {"rendered.mht", "UseMailFields=No"}, {"rendered.json", "JSON=Yes"},
               {nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name ? c.name : "caller");
    Connect();
    item_->ConvertToMIME("Body", nullptr, nullptr, "HTML", "Overwrite=Yes", 0, "", 0, nullptr);
    ASSERT_EQ(item_->Status, 0);
    const std::vector<testsupport::Bytes> before = testsupport::StoredValues(item_->Handle, "Body");
    std::string text;
    if (c.name) {
      text = Export(c.name, c.options);
    } else {
      text = GenerateIntoCache(c.options);
      written_ = data_dir().File("rendered_cached.mht");
      std::ofstream(written_, std::ios::binary) << text;
    }
    EXPECT_EQ(item_->Status, 0);
    if (c.name && std::string(c.name).find(".json") != std::string::npos) {
      EXPECT_NE(JsonMembers({written_ + "\tAlpha words"})[0].find(" holding=text/html"), std::string::npos) << text;
    } else {
      const std::string verdict = Parse({written_ + "\tAlpha words"})[0];
      EXPECT_NE(verdict.find("(text/html"), std::string::npos) << verdict << text;
      EXPECT_NE(verdict.find(" defects=- "), std::string::npos) << verdict;
      EXPECT_NE(verdict.find(" missing=-"), std::string::npos) << verdict << text;
    }
    EXPECT_EQ(testsupport::StoredValues(item_->Handle, "Body"), before);
  }
}

// UseMailFields=skip leaves out the mail headers of a rich text item only;
// a MIME item keeps the headers of its kind of output.
TEST_F(MimeExport, SkipLeavesOutMailHeadersOfRichTextOnly) {
  for (const bool mime : {false, true}) {
    SCOPED_TRACE(mime ? "MIME item" : "rich text item");
    Connect();
    if (mime) {
      item_->ConvertToMIME("Body", nullptr, nullptr, "HTML", "Overwrite=Yes", 0, "", 0, nullptr);
      ASSERT_EQ(item_->Status, 0);
      ASSERT_EQ(item_->Backend->container_type, kContainerMime);
    }
    const std::string text = Export(std::string(mime ? "mime" : "rich") + "-skip.eml", "UseMailFields=skip");
    EXPECT_EQ(CountOf(text, "X-Priority: 3\r\n"), mime ? 1u : 0u) << text;
    EXPECT_EQ(CountOf(text, "To: \"undisclosed-recipients\""), mime ? 1u : 0u) << text;
  }
}

// The HTML of the item converted onto its own name, read back from the
// saved note once the item is gone.
TEST_F(MimeExport, OverwritingItsOwnItemKeepsTheRenderedText) {
  for (const CdStream& body : {Paragraphs(), LongBody()})
  for (const char* plain : {"", "Content-type: text/plain; charset=\"us-ascii\""}) {
    Connect({}, body);
    item_->ConvertToMIME("Body", nullptr, plain, "HTML", "Overwrite=Yes ForceSave=YES", 0, "", 0, nullptr);
    EXPECT_EQ(item_->Status, 0);
    item_.reset();
    testsupport::OpenNote note(db_.handle(), note_id_);
    const std::string html = testsupport::HtmlPartText(note.handle(), "Body");
    EXPECT_NE(html.find(" words"), std::string::npos) << plain << "\n" << html.substr(0, 300);
  }
}

TEST_F(MimeExport, MimeGenerationIntoAFileWritesTheText) {
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back("Line " + std::to_string(i) + " of the words");
  Connect({}, CdStream::TextParagraphs(lines));
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  written_ = data_dir().File("chunk.html");
  std::FILE* file = std::fopen(written_.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  int32_t icons[4] = {};
  int32_t fifth = 0;
  chunk->GenerateHTMLToMime(0, 1, "HTML", "", 0, nullptr, nullptr, 1, nullptr, file, nullptr, nullptr,
                            nullptr, nullptr, icons, &fifth, nullptr, nullptr, 0);
  std::fclose(file);
  EXPECT_EQ(chunk->Status, 0);
  const std::string text = ReadFile(written_);
  EXPECT_NE(text.find("Line 0 "), std::string::npos) << text.size();
  EXPECT_NE(text.find("Line 2999 "), std::string::npos) << text.size();
}

std::string BinaryBytes() {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 7));
  return bytes;
}

// Each attachment decodes to its own bytes, under its own name and type; a
// name with a quote goes as an encoded word and cannot break its parameter.
TEST_F(MimeExport, AttachmentsBecomePartsThatDecodeToTheirBytes) {
  const std::string binary = BinaryBytes();
  ConnectWithAttachments({{"notes.TXT", "plain words\n"}, {"data.bin", binary}, {"say \"hi\".pdf", "%PDF"}});
  const std::string text = Export("attached.eml");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_NE(text.find("Content-Type: text/plain; name=\"notes.TXT\""), std::string::npos);
  EXPECT_NE(text.find("filename=\"notes.TXT\"; size=12;"), std::string::npos) << "the size of a found attachment";
  EXPECT_NE(text.find("creation-date=\""), std::string::npos);
  EXPECT_NE(text.find("filename=\"=?UTF-8?B?"), std::string::npos);
  const std::vector<std::string> parts = Attachments({written_});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], "defects=- notes.TXT:text/plain:" + Hex("plain words\n") + " data.bin:application/octet-stream:" +
                          Hex(binary) + " say \"hi\".pdf:application/pdf:" + Hex("%PDF"));
}

TEST_F(MimeExport, AttachmentHandlingChoosesWhichFilesGetParts) {
  ConnectWithAttachments({{"a.txt", "one"}});
  struct Case {
    const char* file;
    const char* generation;
    bool part;
  } cases[] = {{"h1.eml", "", true},
               {"h2.eml", "AttachmentHandling=NAME", false},
               {"h3.eml", "AttachmentHandling=PLACE", true},
               {"h4.htm", "AttachmentHandling=DISK", true},
               {"h5.mht", "", true}};
  for (const Case& c : cases) {
    written_ = data_dir().File(c.file);
    item_->ExportToMIME(written_.c_str(), nullptr, nullptr, "HTML", "", 0, c.generation, 0, nullptr);
    EXPECT_EQ(item_->Status, 0) << c.file;
    EXPECT_EQ(ReadFile(written_).find("name=\"a.txt\"") != std::string::npos, c.part) << c.file;
  }
}

TEST_F(MimeExport, UseAttachedImagesLeavesOutLowerCasePictureNames) {
  ConnectWithAttachments({{"photo.jpg", "J1"}, {"PHOTO2.JPG", "J2"}});
  const std::string text = Export("pictures.eml", "UseAttachedImages=Yes");
  EXPECT_EQ(text.find("name=\"photo.jpg\""), std::string::npos);
  EXPECT_NE(text.find("name=\"PHOTO2.JPG\""), std::string::npos);
}

TEST_F(MimeExport, NoteTargetAttachmentPartNamesTheDocumentsOwnFile) {
  ConnectWithAttachments({{"report.txt", "words"}});
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const std::vector<PartItem> parts = PartItems(item_->Handle, "MimeBody");
  const PartItem* attachment = nullptr;
  for (const PartItem& p : parts)
    if (p.flags == 15u) attachment = &p;
  ASSERT_NE(attachment, nullptr);
  EXPECT_EQ(attachment->type, mimepart::kBody);
  EXPECT_EQ(attachment->body, "report.txt");
  EXPECT_EQ(attachment->boundary.rfind("--", 0), 0u);
  EXPECT_NE(attachment->headers.find("Content-Transfer-Encoding: binary\r\n"), std::string::npos);
  EXPECT_NE(attachment->headers.find("Content-Type: text/plain; name=\"report.txt\""), std::string::npos);
}

TEST_F(MimeExport, CallerTargetCountsEveryAttachmentAndCachesItsName) {
  ConnectWithAttachments({{"one.txt", "1"}, {"two.txt", "2"}, {"three.txt", "3"}});
  std::vector<char> buffer(65406, '\0');
  uint32_t length = static_cast<uint32_t>(buffer.size());
  uint16_t count1 = 99, count2 = 99;
  item_->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, nullptr,
                               nullptr, &count1, &count2);
  EXPECT_EQ(count1, 3);
  std::vector<char> cached(200000, '\0');
  const uint32_t size = session_->CopyFromCachedStuff(static_cast<uint32_t>(cached.size()), "ActOnText",
                                                      cached.data());
  const std::string text(cached.data(), size);
  EXPECT_NE(text.find("name=\"two.txt\""), std::string::npos);
}

// The "$ImageData" of an image resource: the 16 x 16 picture alone.
CdStream ResourceImage(const testsupport::Bytes& gif) {
  CdStream image;
  for (const testsupport::Bytes& r : picturetest::Picture(1, gif, 16, 16)) image.Add(r);
  return image;
}

CdStream WithPicture(const testsupport::Bytes& gif) {
  CdStream body = CdStream::TextParagraphs({"Before the picture"});
  body.Add(picturetest::Graphic(16, 16));
  for (const testsupport::Bytes& r : picturetest::Picture(1, gif, 16, 16)) body.Add(r);
  body.Add(testsupport::TextRecord("After"));
  return body;
}

// The n-th picture of the item as base64 in the "ActOnText" cache, its
// length told; a picture the item has not leaves the cache empty.
TEST_F(MimeExport, RetrieveImageHandsOnePictureToTheHost) {
  const testsupport::Bytes gif = picturetest::GifBytes(300);
  Connect({}, WithPicture(gif));
  item_->EvalNoteHandle = 0;
  uint32_t length = 7;
  ASSERT_EQ(item_->RetrieveImageForHTML(1, &length), 1);
  EXPECT_EQ(item_->EvalNoteHandle, item_->Handle);
  std::vector<char> cached(200000, '\0');
  const uint32_t size =
      session_->CopyFromCachedStuff(static_cast<uint32_t>(cached.size()), "ActOnText", cached.data());
  EXPECT_EQ(size, length);
  std::string base64;
  for (char c : std::string(cached.data(), size))
    if (c != '\n' && c != '\r' && c != ' ') base64 += c;
  std::string decoded(base64.size(), '\0');
  decoded.resize(DecodeBase64(base64.c_str(), reinterpret_cast<unsigned char*>(decoded.data()),
                              static_cast<uint32_t>(base64.size())));
  EXPECT_EQ(Hex(decoded), Hex(std::string(gif.begin(), gif.end())));
  EXPECT_EQ(item_->RetrieveImageForHTML(2, &length), 0);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(session_->CopyFromCachedStuff(static_cast<uint32_t>(cached.size()), "ActOnText", cached.data()), 0u);
}

// The picture's part decodes to its bytes, under the content ID the HTML
// part names with "cid:".
TEST_F(MimeExport, PicturesBecomePartsTheHtmlNames) {
  const testsupport::Bytes gif = picturetest::GifBytes(500);
  Connect({}, WithPicture(gif));
  const std::string text = Export("picture.mht");
  EXPECT_EQ(item_->Status, 0);
  const size_t cid = text.find("src=\"cid:");
  ASSERT_NE(cid, std::string::npos) << text;
  const std::string id = text.substr(cid + 9, text.find('"', cid + 9) - cid - 9);
  const std::vector<std::string> parts = Attachments({written_});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], "defects=- <" + id + ">:image/gif:" + Hex(std::string(gif.begin(), gif.end())));
}

// Image resources the HTML names by "cid:" get one part each, whatever the
// number of references; a picture kind a message does not carry gets none.
// A name the database does not hold gets its part without data in a file,
// so that every picture the HTML names has its part, and none in note
// items.
TEST_F(MimeExport, ImageResourcesBecomeOnePartEach) {
  const testsupport::Bytes gif = picturetest::GifBytes(300);
  const CdStream image = ResourceImage(gif);
  db_.AddDesignNote(testsupport::DesignKind::ImageResource, "logo.gif|Logo", {CompositeItem("$ImageData", image)});
  db_.AddDesignNote(testsupport::DesignKind::ImageResource, "plan.bmp", {CompositeItem("$ImageData", image)});
  CdStream body = CdStream::TextParagraphs({"Before the pictures"});
  for (const char* name : {"logo.gif|Logo", "logo.gif", "plan.bmp", "absent.gif"})
    body.Add(picturetest::Graphic(16, 16)).Add(picturetest::ImageResource(name)).Add(testsupport::TextRecord("next"));
  Connect({}, body);
  const std::string text = Export("resources.mht");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_NE(text.find("src=\"cid:logo.gif\""), std::string::npos) << text;
  EXPECT_EQ(CountOf(text, "Content-ID: <logo.gif>"), 1u) << text;
  EXPECT_NE(text.find("src=\"cid:absent.gif\""), std::string::npos) << text;
  EXPECT_EQ(CountOf(text, "Content-ID: <absent.gif>"), 1u) << text;
  const std::vector<std::string> parts = Attachments({written_});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], "defects=- <logo.gif>:image/gif:" + Hex(std::string(gif.begin(), gif.end())) +
                          " <absent.gif>:image/gif:")
      << text;

  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  size_t stored = 0;
  for (const PartItem& p : PartItems(item_->Handle, "MimeBody")) {
    EXPECT_EQ(p.headers.find("Content-ID: <absent.gif>"), std::string::npos) << p.headers;
    if (p.headers.find("Content-ID: <logo.gif>") == std::string::npos) continue;
    ++stored;
    EXPECT_EQ(p.flags, mimepart::kHasBoundary | mimepart::kHasHeaders);
    EXPECT_EQ(p.boundary.rfind("--=_rel0 ", 0), 0u) << p.boundary;
  }
  EXPECT_EQ(stored, 1u);
}

// An image resource larger than the caller's buffer: through a handler the
// host gets its part whole; without one the export answers that the buffer
// is too small instead of leaving the picture out unsaid.
TEST_F(MimeExport, AResourcePictureLargerThanTheCallersBufferComesWholeOrIsRefused) {
  const testsupport::Bytes gif = picturetest::GifBytes(60000);
  db_.AddDesignNote(testsupport::DesignKind::ImageResource, "big.gif", {CompositeItem("$ImageData", ResourceImage(gif))});
  CdStream body = CdStream::TextParagraphs({"Before the picture"});
  body.Add(picturetest::Graphic(16, 16)).Add(picturetest::ImageResource("big.gif")).Add(testsupport::TextRecord("x"));
  for (const bool handler : {true, false}) {
    SCOPED_TRACE(handler);
    Connect({}, body);
    std::vector<char> buffer(65406, '\0');
    uint32_t length = static_cast<uint32_t>(buffer.size());
    if (handler) {
      item_->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, nullptr,
                                   nullptr, nullptr, nullptr);
      EXPECT_EQ(item_->Status, 0);
      const std::string text = CachedText();
      EXPECT_NE(text.find("src=\"cid:big.gif\""), std::string::npos) << text.substr(0, 2000);
      EXPECT_EQ(CountOf(text, "Content-ID: <big.gif>"), 1u) << text.substr(0, 2000);
    } else {
      item_->SaveAsMimeInternal("0", nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, 1, 0, nullptr,
                                nullptr, nullptr, nullptr, 0);
      EXPECT_EQ(item_->Status, kStatusBufferTooSmall);
    }
  }
}

// A resource named by a formula: the picture of the name it computes on the
// document, under the content ID the HTML names.
TEST_F(MimeExport, FormulaNamedImageResourceGetsItsPart) {
  const testsupport::Bytes gif = picturetest::GifBytes(250);
  const CdStream image = ResourceImage(gif);
  db_.AddDesignNote(testsupport::DesignKind::ImageResource, "computed.gif", {CompositeItem("$ImageData", image)});
  CdStream body = CdStream::TextParagraphs({"Picture"});
  body.Add(picturetest::Graphic(16, 16))
      .Add(picturetest::ImageResource(testsupport::CompiledFormula("\"compu\" + \"ted.gif\""), 1))
      .Add(testsupport::TextRecord("after"));
  Connect({}, body);
  const std::string text = Export("formula.mht");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_NE(text.find("src=\"cid:computed.gif\""), std::string::npos) << text;
  const std::vector<std::string> parts = Attachments({written_});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], "defects=- <computed.gif>:image/gif:" + Hex(std::string(gif.begin(), gif.end()))) << text;
}

// Exported for a collection, a picture named without a database comes from
// the database of the collection's slot the export renders for.
TEST_F(MimeExport, ImageResourcesOfACollectionComeFromItsSlotDatabase) {
  const testsupport::Bytes gif = picturetest::GifBytes(280);
  CdStream image;
  for (const testsupport::Bytes& r : picturetest::Picture(1, gif, 16, 16)) image.Add(r);
  testsupport::TestDatabase other("slot.nsf");
  other.AddDesignNote(testsupport::DesignKind::ImageResource, "slotlogo.gif", {CompositeItem("$ImageData", image)});
  CdStream body = CdStream::TextParagraphs({"Picture"});
  body.Add(picturetest::Graphic(16, 16)).Add(picturetest::ImageResource("slotlogo.gif")).Add(testsupport::TextRecord("x"));
  const std::string part = "<slotlogo.gif>:image/gif:" + Hex(std::string(gif.begin(), gif.end()));
  for (const uint16_t render_index : {0, 1, 2}) {
    SCOPED_TRACE(render_index);
    Connect({}, body);
    KavelCollection collection(session_.get());
    collection.DatabaseHandles[0] = other.handle();
    written_ = data_dir().File("slot" + std::to_string(render_index) + ".mht");
    item_->SaveAsMimeInternal(written_.c_str(), nullptr, nullptr, "HTML", "", 0, "Capsule=No", 10, nullptr, nullptr,
                              1, 1, &collection, nullptr, nullptr, nullptr, render_index);
    collection.DatabaseHandles[0] = 0;  // the test's database closes it
    EXPECT_EQ(item_->Status, 0);
    const std::vector<std::string> parts = Attachments({written_});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0] == "defects=- " + part, render_index == 1) << parts[0];
  }
}

// Sections that show the built-in collapse icon give the message one part
// of it, however many sections there are; an icon the options name, or
// sections drawn without icons, give none.
// The base64 text of some bytes, in one line.
std::string Base64Line(const std::string& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t at = 0; at < bytes.size(); at += 3) {
    uint32_t v = 0;
    for (size_t k = 0; k < 3; ++k) v = v << 8 | (at + k < bytes.size() ? uint8_t(bytes[at + k]) : 0);
    const size_t count = std::min<size_t>(4, (bytes.size() - at) * 4 / 3 + 1);
    for (size_t k = 0; k < 4; ++k) text += k < count ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

// The background picture the document names by its data URL is one part of
// its type, whole in a file and in note items however large (a large one is
// an attachment the part names); a value that is no picture's data URL adds
// neither a part nor a header line, and the data end at a line break.
TEST_F(MimeExport, TheBackgroundPictureIsOneWholePart) {
  std::string large(48219, '\0');
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 13 + 5);
  const std::string small = "\x89PNG\r\n\x1a\n small picture";
  const std::string half = Base64Line(small.substr(0, 12)), rest = Base64Line(small.substr(12));  // 12: no padding
  std::string gif = "GIF89a";
  for (int i = 0; gif.size() < 300; ++i) gif.push_back(static_cast<char>(i * 7 + 3));
  std::string larger(48400, '\0');
  for (size_t i = 0; i < larger.size(); ++i) larger[i] = static_cast<char>(i * 11 + 1);
  const auto InLines = [](const std::string& text, size_t width) {
    std::string lines;
    for (size_t at = 0; at < text.size(); at += width) lines += text.substr(at, width) + "\r\n";
    return lines;
  };
  const struct {
    std::string value;
    std::string part;  // what Python reads, "" for no part
    std::string bytes = {};  // a large picture's bytes, which its attachment holds
  } cases[] = {
      {"data:image/png;base64," + Base64Line(small), "<_background_image>:image/png:" + Hex(small)},
      {"data:image/png;base64," + half + "\r\n--=_rel0 \r\nX-Added: yes\r\n\r\n" + rest,
       "<_background_image>:image/png:" + Hex(small.substr(0, 12))},
      {"data:image/png\r\nX-Added: yes;base64," + Base64Line(small), ""},
      {"data:;base64," + Base64Line(small), ""},
      {"data:image/gif;base64," + Base64Line(large), "<_background_image>:image/gif:" + Hex(large), large},
      // As the rendering keeps it: in lines of 76 characters.
      {"data:image/gif;base64," + InLines(Base64Line(gif), 76), "<_background_image>:image/gif:" + Hex(gif)},
      // Longer than the 64,318 bytes the value was once read into.
      {"data:image/gif;base64," + Base64Line(larger), "<_background_image>:image/gif:" + Hex(larger), larger},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.substr(0, 40));
    const std::vector<ItemSpec> items = {TextItem("$$BackgroundUsed", c.value), TextItem("$BackgroundBody", "1")};
    Connect(items);
    const std::string file = data_dir().File("background-file" + std::to_string(n) + ".eml");
    Export("background-file" + std::to_string(n) + ".eml");
    Connect(items);
    item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
    ASSERT_EQ(item_->Status, 0);
    const std::string note = data_dir().File("background" + std::to_string(n++) + ".eml");
    std::FILE* out = std::fopen(note.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(WriteMIMEItemsToFile(session_.get(), item_->Handle, "MimeBody", out, 0), 0);
    std::fclose(out);
    const bool in_attachment = c.value.size() > 40000;  // the part names an attachment of base64 text
    for (const std::string& parts : Attachments(in_attachment ? std::vector<std::string>{file} : std::vector<std::string>{file, note}))
      EXPECT_EQ(parts, c.part.empty() ? "defects=-" : "defects=- " + c.part);
    if (!in_attachment) continue;
    const std::vector<PartItem> stored = PartItems(item_->Handle, "MimeBody");
    const auto picture = std::find_if(stored.begin(), stored.end(), [](const PartItem& p) {
      return p.headers.find("Content-ID: <_background_image>") != std::string::npos;
    });
    ASSERT_NE(picture, stored.end());
    EXPECT_TRUE(picture->flags & mimepart::kBodyInFile);
    char* bytes = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ReadAttachmentToMemory(item_->Handle, picture->body.c_str(), &bytes, &size, 0), 0);
    std::string base64(bytes, size);
    std::free(bytes);
    base64.erase(std::remove_if(base64.begin(), base64.end(), [](char ch) { return ch == '\r' || ch == '\n'; }),
                 base64.end());
    EXPECT_EQ(base64, Base64Line(c.bytes));
  }
}

// Into a caller's buffer handed on as it fills, the background is one of
// the parts however full the buffer is when its turn comes.
TEST_F(MimeExport, TheBackgroundReachesTheCallerWhateverRoomIsLeft) {
  const std::string value = "data:image/png;base64," + Base64Line("\x89PNG\r\n\x1a\n small picture");
  for (uint32_t capacity = 40; capacity < 1400; capacity += 9) {
    SCOPED_TRACE(capacity);
    Connect({TextItem("$$BackgroundUsed", value), TextItem("$BackgroundBody", "1")});
    std::vector<char> buffer(capacity, '\0');
    uint32_t length = capacity;
    item_->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, nullptr,
                                 nullptr, nullptr, nullptr);
    if (item_->Status) continue;
    EXPECT_NE(CachedText().find("Content-ID: <_background_image>"), std::string::npos);
  }
}

TEST_F(MimeExport, TheCollapseIconOfSectionsIsOnePart) {
  CdStream body = CdStream::TextParagraphs({"Before"});
  body.Add(testsupport::SectionBarRecord("First", 0x0A000001, 0x2)).Add(testsupport::TextRecord("one"));
  body.Add(testsupport::SectionBarRecord("Second", 0x0A000001, 0x2)).Add(testsupport::TextRecord("two"));
  const struct {
    const char* generation;
    size_t parts;
  } cases[] = {
      {"BrixLinksSections=No SectionsInCSS=Yes", 1},
      {"BrixLinksSections=No SectionsInCSS=Yes CollapseGraphic='/pictures/twisty.gif'", 0},
      {"BrixLinksSections=No SectionsInCSS=No", 0},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generation);
    Connect({}, body);
    written_ = data_dir().File("sections" + std::to_string(n++) + ".mht");
    item_->ExportToMIME(written_.c_str(), nullptr, nullptr, "HTML", "", 0, c.generation, 0, nullptr);
    EXPECT_EQ(item_->Status, 0);
    const std::string text = ReadFile(written_);
    EXPECT_EQ(CountOf(text, "src='cid:_a_collapse'"), c.parts * 2) << text;
    EXPECT_EQ(CountOf(text, "Content-ID: <_a_collapse>"), c.parts) << text;
    const std::vector<std::string> parts = Attachments({written_});
    ASSERT_EQ(parts.size(), 1u);
    if (c.parts) EXPECT_EQ(parts[0].find("defects=- <_a_collapse>:image/gif:474946383961"), 0u) << parts[0];
    else EXPECT_EQ(parts[0], "defects=-") << text;
  }
}

// An image resource named by a formula: the name it gives on the document
// ("\\" and "/" as "_", cut at "|", a number list's first number) names both the "cid:" reference and
// the part; a name the database does not hold gives its part without data.
TEST_F(MimeExport, ImageResourcesNamedByAFormula) {
  const testsupport::Bytes gif = picturetest::GifBytes(300);
  const CdStream image = ResourceImage(gif);
  db_.AddDesignNote(testsupport::DesignKind::ImageResource, "logo.gif", {CompositeItem("$ImageData", image)});
  db_.AddDesignNote(testsupport::DesignKind::ImageResource, "a_b.png", {CompositeItem("$ImageData", image)});
  const struct {
    const char* formula;
    const char* cid;
    bool held;  // the database holds the picture
  } cases[] = {
      {"Picture + \".gif\"", "logo.gif", true},
      {"\"a/b.png|Plan\"", "a_b.png", true},
      {"Picture + \".jpg\"", "logo.jpg", false},
      {"3:4", "3", false},  // a number list names the resource by its first number
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    CdStream body = CdStream::TextParagraphs({"A picture"});
    body.Add(picturetest::Graphic(16, 16))
        .Add(picturetest::ImageResource(testsupport::CompiledFormula(c.formula), resource_ref::kNameIsFormula));
    Connect({TextItem("Picture", "logo")}, body);
    const std::string text = Export("formula" + std::to_string(n++) + ".mht");
    EXPECT_EQ(item_->Status, 0);
    const std::vector<std::string> parts = Attachments({written_});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_NE(text.find(std::string("src=\"cid:") + c.cid + "\""), std::string::npos) << text;
    EXPECT_EQ(CountOf(text, std::string("Content-ID: <") + c.cid + ">"), 1u) << text;
    EXPECT_EQ(parts[0].find(std::string("defects=- <") + c.cid + ">:image/"), 0u) << parts[0];
    EXPECT_EQ(parts[0].back() != ':', c.held) << parts[0];  // the picture's bytes, or none
  }
}

// A name a document's formula gives can hold a line break: the part it
// would name is left out rather than let the name add a header line.
TEST_F(MimeExport, AResourceNameWithALineBreakAddsNoHeaderLine) {
  const CdStream image = ResourceImage(picturetest::GifBytes(100));
  db_.AddDesignNote(testsupport::DesignKind::ImageResource, "logo.gif", {CompositeItem("$ImageData", image)});
  CdStream body = CdStream::TextParagraphs({"A picture"});
  body.Add(picturetest::Graphic(16, 16))
      .Add(picturetest::ImageResource(testsupport::CompiledFormula("\"logo\" + @Char(13) + @NewLine + \"X-Injected: 1.gif\""),
                                      resource_ref::kNameIsFormula));
  Connect({}, body);
  const std::string text = Export("linebreak.mht");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(text.find("X-Injected: 1.gif>"), std::string::npos) << text;
  EXPECT_EQ(text.find("Content-ID: <logo"), std::string::npos) << text;
}

// An image resource of another database: the one ResourcePath= or the
// document's "$SourceDbPath" names (a server before "!!" aside), or the one
// a reference's replica ID names; without either the item's own database is
// asked, which lacks it: the part is there without data.
TEST_F(MimeExport, ImageResourcesOfOtherDatabases) {
  const testsupport::Bytes gif = picturetest::GifBytes(200);
  const CdStream image = ResourceImage(gif);
  testsupport::TestDatabase other("pictures.nsf");
  other.AddDesignNote(testsupport::DesignKind::ImageResource, "far.gif", {CompositeItem("$ImageData", image)});
  testsupport::TestDatabase names("names.nsf", "Directory");
  names.AddDesignNote(testsupport::DesignKind::ImageResource, "person.gif", {CompositeItem("$ImageData", image)});
  testsupport::ByteWriter address_book;
  address_book.U32(3585).U32(0);
  CdStream body = CdStream::TextParagraphs({"Pictures"});
  body.Add(picturetest::Graphic(16, 16)).Add(picturetest::ImageResource("far.gif"));
  body.Add(picturetest::Graphic(16, 16))
      .Add(testsupport::ResourceRecord(0, 3, 19, "", "", address_book.bytes(), "person.gif"));
  const struct {
    std::vector<ItemSpec> items;
    std::string options;
    size_t far;
  } cases[] = {
      {{}, "", 0},
      {{}, "ResourcePath='pictures.nsf'", 1},
      {{TextItem("$SourceDbPath", "Somewhere!!pictures.nsf")}, "", 1},
      {{}, "ResourcePath='absent.nsf'", 0},
      // A path the document names stays inside the data directory.
      {{TextItem("$SourceDbPath", "sub/../pictures.nsf")}, "", 0},
      {{TextItem("$SourceDbPath", data_dir().File("pictures.nsf"))}, "", 0},
      {{}, "ResourcePath='" + data_dir().File("pictures.nsf") + "'", 1},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options + (c.items.empty() ? "" : " with $SourceDbPath"));
    Connect(c.items, body);
    const std::string text = Export("elsewhere" + std::to_string(n++) + ".mht", c.options.c_str());
    EXPECT_EQ(item_->Status, 0);
    EXPECT_EQ(CountOf(text, "Content-ID: <far.gif>"), 1u) << text;
    EXPECT_EQ(CountOf(text, "Content-ID: <person.gif>"), 1u) << text;
    const std::vector<std::string> parts = Attachments({written_});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].find("defects=- "), 0u) << parts[0];
    const std::string far_picture = "<far.gif>:image/gif:" + Hex(std::string(gif.begin(), gif.end()));
    EXPECT_EQ(parts[0].find(far_picture) != std::string::npos, c.far == 1) << parts[0];
  }
}

TEST_F(MimeExport, LargePicturesOfTheNoteTargetGoAsAttachments) {
  const testsupport::Bytes gif = picturetest::GifBytes(30000);  // 40,000 base64 characters and more
  Connect({}, WithPicture(gif));
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const PartItem* picture = nullptr;
  const std::vector<PartItem> parts = PartItems(item_->Handle, "MimeBody");
  for (const PartItem& p : parts)
    if (p.headers.find("image/gif") != std::string::npos) picture = &p;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->flags, mimepart::kHasBoundary | mimepart::kHasHeaders | mimepart::kBodyInFile);
  EXPECT_EQ(picture->body.rfind("mime", 0), 0u) << picture->body;
  EXPECT_EQ(picture->body.size(), std::string("mime_12345678.gif").size() + picture->body.find('_') - 4);
  char* bytes = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(ReadAttachmentToMemory(item_->Handle, picture->body.c_str(), &bytes, &size, 0), 0);
  EXPECT_GT(size, 40000u);
  EXPECT_EQ(std::string(bytes, 6), "R0lGOD");
  std::free(bytes);
}

// Converted into part items and written out again, a message parses
// without defects, its attachments and pictures decoding to their bytes.
TEST_F(MimeExport, PartItemsWrittenBackDecodeToTheirBytes) {
  const std::string binary = BinaryBytes();
  ConnectWithAttachments({{"notes.TXT", "plain words\n"}, {"data.bin", binary}});
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  ASSERT_EQ(item_->Status, 0);
  const std::string attached = data_dir().File("stored_attached.eml");
  std::FILE* file = std::fopen(attached.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(WriteMIMEItemsToFile(session_.get(), item_->Handle, "MimeBody", file, 0), 0);
  std::fclose(file);

  const std::vector<std::string> parts = Attachments({attached});
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0], "defects=- notes.TXT:text/plain:" + Hex("plain words\n") + " data.bin:application/octet-stream:" +
                          Hex(binary))
      << ReadFile(attached);

  // A picture in the part's own body, and one large enough to be held in
  // an attachment of the document.
  for (const uint32_t size : {500u, 30000u}) {
    SCOPED_TRACE(size);
    const testsupport::Bytes gif = picturetest::GifBytes(size);
    Connect({}, WithPicture(gif));
    item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
    ASSERT_EQ(item_->Status, 0);
    const std::string pictured = data_dir().File("stored_picture.eml");
    file = std::fopen(pictured.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(WriteMIMEItemsToFile(session_.get(), item_->Handle, "MimeBody", file, 0), 0);
    std::fclose(file);
    const std::string picture = ReadFile(pictured);
    const size_t cid = picture.find("src=\"cid:");
    ASSERT_NE(cid, std::string::npos) << picture;
    const std::string id = picture.substr(cid + 9, picture.find('"', cid + 9) - cid - 9);
    const std::vector<std::string> pictures = Attachments({pictured});
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0], "defects=- <" + id + ">:image/gif:" + Hex(std::string(gif.begin(), gif.end())))
        << picture.substr(0, 4000);
  }
}

// The paragraph definition of a checked, or an unchecked, check-list
// paragraph.
testsupport::Bytes CheckListDefinition(bool checked) {
  testsupport::ParagraphDefinition definition;
  definition.id = checked ? 2 : 3;
  definition.flags = 0x0400;
  definition.flags2 = checked ? 0x0496 : 0x2494;
  return testsupport::PabDefinitionRecord(definition);
}

TEST_F(MimeExport, CheckListBoxesGiveOnePartEach) {
  const testsupport::Bytes checked = CheckListDefinition(true), unchecked = CheckListDefinition(false);
  CdStream body;
  body.Add(checked).Add(unchecked);
  body.Add(checked).Add(Paragraphs());
  Connect({}, body);
  const std::string text = Export("boxes.mht");
  EXPECT_EQ(CountOf(text, "Content-ID: <_a_checked>"), 1u);
  EXPECT_EQ(CountOf(text, "Content-ID: <_a_unchecked>"), 1u);
  EXPECT_LT(text.find("<_a_checked>"), text.find("<_a_unchecked>"));
  EXPECT_EQ(Attachments({written_})[0].rfind("defects=- ", 0), 0u);
}

// A file hotspot showing the attachment stored as `stored` under the name
// `shown` (LMBCS), around a picture of that type.
CdStream WithFileHotspot(const std::string& stored, const std::string& shown, uint16_t type,
                         const testsupport::Bytes& picture) {
  const std::string names = stored + std::string(1, '\0') + shown + std::string(1, '\0');
  testsupport::ByteWriter w;
  w.U16(4).U32(0).U16(uint16_t(names.size())).Text(names);
  CdStream body = CdStream::TextParagraphs({"The file:"});
  body.Add(testsupport::Record(kSigHotspotBegin, w.Take())).Add(picturetest::Graphic(16, 16));
  for (const testsupport::Bytes& r : picturetest::Picture(type, picture, 16, 16)) body.Add(r);
  body.Add(testsupport::HotspotEndRecord(false)).Add(testsupport::TextRecord("After"));
  return body;
}

// The icon of a file type drawn with its UTF-8 name as the caption, in the
// caption font the options give.
std::string DrawnIcon(const std::string& utf8_name) {
  char face[kIconFontFileSize] = {};
  uint32_t points = 0;
  EXPECT_EQ(GetIconFontForText(nullptr, plat::Utf8ToLmbcs(utf8_name).c_str(), "", 1, face, &points), 1);
  std::vector<char> gif(65342);
  uint32_t length = static_cast<uint32_t>(gif.size());
  EXPECT_EQ(plat::AnnotateGifToBuffer(nullptr, utf8_name.c_str(), gif.data(), &length, 1, static_cast<int>(points),
                                      std::strrchr(utf8_name.c_str(), '.'), nullptr, face, nullptr, nullptr),
            0);
  return std::string(gif.data(), length);
}

// The parts Python finds whose name is a graphic's content ID ("<_").
std::vector<std::string> GraphicParts(const std::string& listing) {
  std::vector<std::string> found;
  std::istringstream in(listing);
  for (std::string word; in >> word;)
    if (word.rfind("<_", 0) == 0) found.push_back(word);
  return found;
}

// The picture of a file hotspot is the attachment's icon drawn afresh with
// the file name it shows, as a GIF, under the content ID of the hotspot's
// graphic; a name without an extension keeps the hotspot's own picture, and
// a message (.eml) carries the file as an attachment only.
TEST_F(MimeExport, AttachmentIconsAreDrawnWithTheirFileNames) {
  const testsupport::Bytes gif = picturetest::GifBytes(400);
  const std::string own = Hex(std::string(gif.begin(), gif.end()));
  const struct {
    const char* file;
    std::string shown;  // UTF-8
    uint16_t type;
    const char* kind;     // the content ID's picture kind
    std::string part;     // "type:hex", empty for no part
  } cases[] = {
      {"icon.mht", "report.pdf", image_header::kGif, "<_1_", "image/gif:" + Hex(DrawnIcon("report.pdf"))},
      {"umlaut.mht", "Gr\xC3\xBC\xC3\x9F" "e.pdf", image_header::kGif, "<_1_",
       "image/gif:" + Hex(DrawnIcon("Gr\xC3\xBC\xC3\x9F" "e.pdf"))},
      // a GIF stored under a JPEG header is named by what its bytes are
      {"jpeg.mht", "sheet.xls", image_header::kJpeg, "<_1_", "image/gif:" + Hex(DrawnIcon("sheet.xls"))},
      {"plain.mht", "README", image_header::kGif, "<_1_", "image/gif:" + own},
      {"message.eml", "report.pdf", image_header::kGif, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ConnectWithAttachments({{"ATT0001", "%PDF-1.4"}},
                           WithFileHotspot("ATT0001", plat::Utf8ToLmbcs(c.shown), c.type, gif));
    const std::string text = Export(c.file);
    EXPECT_EQ(item_->Status, 0);
    const std::vector<std::string> parts = Attachments({written_});
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].rfind("defects=- ", 0), 0u) << parts[0];
    const std::vector<std::string> graphics = GraphicParts(parts[0]);
    if (c.part.empty()) {
      EXPECT_TRUE(graphics.empty()) << parts[0];
      continue;
    }
    ASSERT_EQ(graphics.size(), 1u) << parts[0];
    EXPECT_EQ(graphics[0].rfind(c.kind, 0), 0u) << graphics[0];
    EXPECT_EQ(graphics[0].substr(graphics[0].find(">:") + 2), c.part);
  }
}

// Converted into note items with the attachments placed in the message,
// the HTML part names the drawn icon by the content ID of its part.
TEST_F(MimeExport, AttachmentIconPartIsTheOneTheHtmlNames) {
  const testsupport::Bytes gif = picturetest::GifBytes(400);
  ConnectWithAttachments({{"ATT0001", "%PDF-1.4"}}, WithFileHotspot("ATT0001", "report.pdf", image_header::kGif, gif));
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "AttachmentHandling=PLACE", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  std::string html;
  const PartItem* icon = nullptr;
  const std::vector<PartItem> parts = PartItems(item_->Handle, "MimeBody");
  for (const PartItem& p : parts) {
    if (p.body.find("src=\"cid:_") != std::string::npos) html = p.body;
    if (p.headers.find("Content-ID: <_") != std::string::npos) icon = &p;
  }
  ASSERT_NE(icon, nullptr);
  const size_t src = html.find("src=\"cid:_");
  ASSERT_NE(src, std::string::npos) << html;
  const std::string cid = html.substr(src + 9, html.find('"', src + 9) - src - 9);
  EXPECT_NE(icon->headers.find("Content-Type: image/gif\r\n"), std::string::npos) << icon->headers;
  EXPECT_NE(icon->headers.find("Content-ID: <" + cid + ">\r\n"), std::string::npos) << icon->headers << cid;
  std::string base64;
  for (char ch : icon->body)
    if (ch != '\r' && ch != '\n') base64 += ch;
  std::string decoded(base64.size(), '\0');
  decoded.resize(DecodeBase64(base64.c_str(), reinterpret_cast<unsigned char*>(decoded.data()),
                              static_cast<uint32_t>(base64.size())));
  EXPECT_EQ(Hex(decoded), Hex(DrawnIcon("report.pdf")));
}

// Into a caller's buffer (handed on to the "ActOnText" cache) the drawn
// icon's part goes as its header lines, then its base64.
TEST_F(MimeExport, CallerTargetCachesTheDrawnAttachmentIcon) {
  const testsupport::Bytes gif = picturetest::GifBytes(400);
  ConnectWithAttachments({{"ATT0001", "%PDF-1.4"}}, WithFileHotspot("ATT0001", "report.pdf", image_header::kGif, gif));
  std::vector<char> buffer(65406, '\0');
  uint32_t length = static_cast<uint32_t>(buffer.size());
  item_->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, nullptr, nullptr,
                               nullptr, nullptr);
  EXPECT_EQ(item_->Status, 0);
  std::vector<char> cached(400000, '\0');
  const uint32_t size =
      session_->CopyFromCachedStuff(static_cast<uint32_t>(cached.size()), "ActOnText", cached.data());
  std::string text;
  for (char c : std::string(cached.data(), size))
    if (c != '\n' && c != '\r' && c != ' ') text += c;
  const std::string icon = DrawnIcon("report.pdf");
  std::string base64(icon.size() * 2 + 8, '\0');
  base64.resize(EncodeBase64(nullptr, base64.data(), icon.data(), static_cast<uint32_t>(icon.size()), nullptr, 0, 0));
  const std::string whole(cached.data(), size);
  const size_t headers =
      whole.find("Content-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\nContent-ID: <_1_");
  ASSERT_NE(headers, std::string::npos) << whole.substr(0, 3000);
  EXPECT_LT(headers, whole.find(base64.substr(0, 72)));
  EXPECT_NE(text.find(base64), std::string::npos);
}

std::string Decoded(const char* base64) {
  std::string bytes(std::strlen(base64), '\0');
  bytes.resize(DecodeBase64(base64, reinterpret_cast<unsigned char*>(bytes.data()),
                            static_cast<uint32_t>(std::strlen(base64))));
  return bytes;
}

// Exported for a collection, the message carries the navigation bar and the
// table of contents icon the rendering names, as the options ask, ahead of
// the item's pictures; exported alone it carries neither.
TEST_F(MimeExport, CollectionExportsCarryTheNavigationBarAndContentsIcon) {
  const testsupport::Bytes gif = picturetest::GifBytes(300);
  const std::string bar = "<_a_capsulenavbar>:image/jpeg:" + Hex(Decoded(kCapsuleNavigationImage));
  const std::string toc = "<_a_tocicon>:image/gif:" + Hex(Decoded(kContentsIconGif));
  const struct {
    bool collection;
    const char* generation;
    std::string pictures;  // the built-in parts, in order
  } cases[] = {
      {false, "Capsule=Yes Threadmap=Yes", ""},
      {true, "", bar},
      {true, "Capsule=No Threadmap=Yes", toc},
      {true, "Threadmap=5", bar + " " + toc},
      {true, "Threadmap=Yes IncludeTOC=No", bar},
      {true, "Capsule=No Threadmap=No", ""},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.generation);
    Connect({}, WithPicture(gif));
    KavelCollection collection(session_.get());
    written_ = data_dir().File("capsule" + std::to_string(n++) + ".mht");
    item_->SaveAsMimeInternal(written_.c_str(), nullptr, nullptr, "HTML", "", 0, c.generation,
                              static_cast<uint16_t>(std::strlen(c.generation)), nullptr, nullptr, 1, 1,
                              c.collection ? &collection : nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(item_->Status, 0);
    const std::vector<std::string> parts = Attachments({written_});
    ASSERT_EQ(parts.size(), 1u);
    const std::string picture = " <_1_";
    const size_t graphic = parts[0].find(picture);
    ASSERT_NE(graphic, std::string::npos) << parts[0];
    const std::string prefix = "defects=-" + (c.pictures.empty() ? "" : " " + c.pictures);
    EXPECT_EQ(parts[0].substr(0, graphic), prefix);
  }
}

// In the JSON form the navigation bar comes only when Capsule=Yes asks for
// it, as a JPEG member, and the drawn icon of an attached file is a GIF
// member under its graphic's content ID.
TEST_F(MimeExport, JsonFormNamesTheNavigationBarAndAttachmentIconTypes) {
  const testsupport::Bytes gif = picturetest::GifBytes(300);
  const std::string icon = Hex(DrawnIcon("report.pdf"));
  for (const char* generation : {"JSON=Yes", "JSON=Yes Capsule=Yes"}) {
    SCOPED_TRACE(generation);
    const bool bar = std::strstr(generation, "Capsule") != nullptr;
    ConnectWithAttachments({{"ATT0001", "%PDF-1.4"}},
                           WithFileHotspot("ATT0001", "report.pdf", image_header::kGif, gif));
    KavelCollection collection(session_.get());
    written_ = data_dir().File(bar ? "bar.json" : "nobar.json");
    item_->SaveAsMimeInternal(written_.c_str(), nullptr, nullptr, "HTML", "JSON=Yes", 8, generation,
                              static_cast<uint16_t>(std::strlen(generation)), nullptr, nullptr, 1, 1, &collection,
                              nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(item_->Status, 0);
    if (!HaveJq()) GTEST_SKIP() << "jq is not installed";
    const command_result r = RunShell(
        "jq -r '.content[] | select(.contentID // \"\" | startswith(\"<_\")) | .contentID + \"|\" + .contentType' '" +
        written_ + "'");
    ASSERT_EQ(r.status, 0) << r.output << ReadFile(written_);
    EXPECT_EQ(r.output.find("<_a_capsulenavbar>|image/jpeg\n") == 0, bar) << r.output;
    EXPECT_NE(r.output.find(">|image/gif\n"), std::string::npos) << r.output;
    const command_result data = RunShell(
        "jq -j '.content[] | select(.contentID // \"\" | startswith(\"<_1_\")) | .data' '" + written_ +
        "' | tr -d '\\r\\n' | base64 -d | od -An -v -tx1 | tr -d ' \\n'");
    EXPECT_EQ(data.output, icon);
  }
}

// An attachment's JSON member: its type names the attachment by its own
// (stored) name, its content ID is that name bare, its disposition the
// file name it was attached from. Names that need encoding are written as
// their words (the content ID then the file name's), without a transfer
// encoding member.
TEST_F(MimeExport, JsonAttachmentMembersNameTheAttachmentAsStored) {
  const testsupport::Bytes gif = picturetest::GifBytes(300);
  ConnectWithAttachments({{"ATT0001", "%PDF-1.4"}, {"say \"hi\".pdf", "%PDF"}},
                         WithFileHotspot("ATT0001", "report.pdf", image_header::kGif, gif));
  const std::string text = Export("named.json", "JSON=Yes");
  EXPECT_EQ(item_->Status, 0);
  if (!HaveJq()) GTEST_SKIP() << "jq is not installed";
  const command_result r = RunShell(
      "jq -r '.content[] | select(.contentDisposition // \"\" | startswith(\"attachment\")) | [.contentType, "
      ".contentID, .contentDisposition, (.contentTransferEncoding // \"-\")] | join(\"|\")' '" +
      written_ + "'");
  ASSERT_EQ(r.status, 0) << r.output << text;
  std::istringstream lines(r.output);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 2u) << r.output;
  EXPECT_EQ(got[0], "application/pdf; name=\"ATT0001\"|ATT0001|attachment; filename=\"report.pdf\"|base64");
  const std::regex encoded(
      "application/pdf; name=\"(=\\?UTF-8\\?B\\?[A-Za-z0-9+/=]+\\?=)\"\\|\\1\\|attachment; filename=\"\\1\"\\|-");
  EXPECT_TRUE(std::regex_match(got[1], encoded)) << got[1];
}

// A name longer than its 255 bytes is cut between characters and
// translated whole, from the attachment list and from a file hotspot: its
// word reads back as the start of the name, with no character that the
// name does not hold.
TEST_F(MimeExport, ALongNonAsciiAttachmentNameIsCutBetweenCharacters) {
  std::string utf8 = "a";
  for (int i = 0; i < 90; ++i) utf8 += "\xC9\x90";  // ɐ: three bytes in LMBCS, two in UTF-8
  const std::string lmbcs = plat::Utf8ToLmbcs(utf8 + ".txt");
  ASSERT_GT(lmbcs.size(), 255u);
  struct Case {
    const char* file;
    bool hotspot;
  } cases[] = {{"listed.eml", false}, {"shown.eml", true}};
  for (const Case& c : cases) {
    if (c.hotspot)
      ConnectWithAttachments({{"ATT0001", "x"}}, WithFileHotspot("ATT0001", lmbcs, image_header::kGif,
                                                                  picturetest::GifBytes(300)));
    else
      ConnectWithAttachments({{lmbcs, "x"}});
    const std::string text = Export(c.file);
    const size_t at = text.find("filename=\"=?UTF-8?B?");
    ASSERT_NE(at, std::string::npos) << c.file << "\n" << text;
    const size_t start = at + 20;
    std::string name(400, '\0');
    const std::string word = text.substr(start, text.find("?=", start) - start);
    name.resize(DecodeBase64(word.c_str(), reinterpret_cast<unsigned char*>(name.data()), static_cast<uint32_t>(word.size())));
    EXPECT_EQ(utf8.rfind(name, 0), 0u) << c.file << " " << Hex(name);
    EXPECT_GT(name.size(), 160u) << c.file;
  }
}

// With a positive part number the caller's buffer takes, of the check-list
// boxes, only the image part of that number (the first image part is 5).
TEST_F(MimeExport, APartNumberSelectsOneBuiltInPicture) {
  const testsupport::Bytes checked = CheckListDefinition(true), unchecked = CheckListDefinition(false);
  CdStream body;
  body.Add(checked).Add(unchecked);
  body.Add(Paragraphs());
  Connect({}, body);
  const struct {
    int part;
    size_t checked, unchecked;
  } cases[] = {{0, 1, 1}, {5, 1, 0}, {6, 0, 1}, {7, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    session_->CleanUpCachedStuff("ActOnText");
    std::vector<char> buffer(65406, '\0');
    uint32_t length = static_cast<uint32_t>(buffer.size());
    item_->GenerateMIMEForRTItem(c.part, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, nullptr,
                                 nullptr, nullptr, nullptr);
    EXPECT_EQ(item_->Status, 0);
    std::vector<char> cached(400000, '\0');
    const std::string text(cached.data(), session_->CopyFromCachedStuff(static_cast<uint32_t>(cached.size()),
                                                                        "ActOnText", cached.data()));
    EXPECT_EQ(CountOf(text, "Content-ID: <_a_checked>"), c.checked) << text;
    EXPECT_EQ(CountOf(text, "Content-ID: <_a_unchecked>"), c.unchecked) << text;
  }
}

TEST_F(MimeExport, HtmlExportWritesTheRenderedItemToTheFile) {
  Connect();
  written_ = data_dir().File("item.htm");
  item_->ExportToHTML(written_.c_str(), "HTML", "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const std::string text = ReadFile(written_);
  EXPECT_NE(text.find("Alpha words"), std::string::npos) << text;
  EXPECT_NE(text.find("Beta"), std::string::npos) << text;
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --html --noout --nonet '" + written_ + "'").c_str()), 0) << text;
  }
  item_->ExportToHTML(data_dir().File("no/such/folder/x.htm").c_str(), "HTML", "", 0, nullptr);
  EXPECT_EQ(item_->Error, kStatusNotFound);
}

size_t FilesIn(const std::string& folder) {
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  return files;
}

// An export that cannot be written whole (the disk fills up midway) fails
// and leaves nothing of itself: a file that stood under its name is as it
// was, and no part file is left beside it. With room it is written whole.
TEST_F(MimeExport, AnExportThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  const struct {
    const char* name;
    void (*run)(KavelRTItem*, const char*);
    const char* holds;
  } exports[] = {
      {"message.eml",
       [](KavelRTItem* i, const char* p) { i->ExportToMIME(p, nullptr, nullptr, "HTML", "", 0, "", 0, nullptr); },
       "MIME-Version: 1.0"},
      {"box.mbox",
       [](KavelRTItem* i, const char* p) { i->ExportToMIME(p, nullptr, nullptr, "HTML", "", 0, "", 0, nullptr); },
       "From MAILER-DAEMON"},
      {"page.htm", [](KavelRTItem* i, const char* p) { i->ExportToHTML(p, "HTML", "", 0, nullptr); }, "Alpha words"},
  };
  for (const auto& e : exports) {
    SCOPED_TRACE(e.name);
    const std::string folder = data_dir().File(std::string("full-") + e.name);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/" + e.name;
    std::ofstream(path) << "old";
    Connect();
    {
      testsupport::FileSizeLimit limit(64);
      e.run(item_.get(), path.c_str());
    }
    EXPECT_NE(item_->Status, 0);
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(FilesIn(folder), 1u);
    Connect();
    e.run(item_.get(), path.c_str());
    EXPECT_EQ(item_->Status, 0);
    EXPECT_NE(ReadFile(path).find(e.holds), std::string::npos) << ReadFile(path);
    EXPECT_EQ(FilesIn(folder), 1u);
  }
}

// MarkDelimitedHTML=Yes: HTML written between "[<" and ">]" inside one run
// of text reaches the file as HTML; without the option it stays text.
TEST_F(MimeExport, HtmlExportPassesDelimitedHtmlThrough) {
  Connect({}, CdStream::TextParagraphs({"Before [<b>bold</b>] after"}));
  written_ = data_dir().File("delimited.htm");
  const char* const font = item_->HighlightFont;
  item_->AutoMergeText = 1;
  item_->ExportToHTML(written_.c_str(), "HTML", "MarkDelimitedHTML=Yes", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  std::string text = ReadFile(written_);
  EXPECT_NE(text.find("<b>bold</b>"), std::string::npos) << text;
  EXPECT_EQ(text.find("&lt;b&gt;"), std::string::npos) << text;
  EXPECT_NE(text.find("Before"), std::string::npos) << text;
  EXPECT_NE(text.find("after"), std::string::npos) << text;
  // The highlight font and the merge switch are the item's own again.
  EXPECT_EQ(item_->HighlightFont, font);
  EXPECT_EQ(item_->AutoMergeText, 1);
  Connect({}, CdStream::TextParagraphs({"Before [<b>bold</b>] after"}));
  item_->ExportToHTML(written_.c_str(), "HTML", "", 0, nullptr);
  text = ReadFile(written_);
  EXPECT_EQ(text.find("<b>bold</b>"), std::string::npos) << text;
  // An item without delimiters is rendered as it is.
  Connect();
  item_->ExportToHTML(written_.c_str(), "HTML", "MarkDelimitedHTML=Yes", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  EXPECT_NE(ReadFile(written_).find("Alpha words"), std::string::npos);
}

// A MIME item's stored HTML written to the caller's FILE under
// BasePathname=: its pictures are written into that folder and the HTML
// names them there instead of by content ID.
TEST_F(MimeExport, HtmlOfAMimeItemNamesItsPicturesBesideTheBasePath) {
  using testsupport::MimeBodyPart;
  const testsupport::MimePart related{mimepart::kPrologue, mimepart::kHasHeaders, "",
                                      "Content-Type: multipart/related\r\n", ""};
  const testsupport::MimePart html =
      MimeBodyPart("Content-Type: text/html\r\n", "<p>Logo <img src=\"cid:logo@x\"></p>");
  const testsupport::MimePart picture = MimeBodyPart(
      "Content-Type: image/gif\r\nContent-ID: <logo@x>\r\nContent-Transfer-Encoding: base64\r\n", "R0lGODlh");
  const plat::NOTEID id = db_.AddDocument({testsupport::MimePartItem("Body", related),
                                           testsupport::MimePartItem("Body", html),
                                           testsupport::MimePartItem("Body", picture)});
  testsupport::OpenNote note(db_.handle(), id);
  session_ = std::make_unique<RAZAviZiredod>();
  KavelRTItem item(session_.get());
  ASSERT_EQ(item.ConnectMimeBackend(note.handle(), "Body", 0, nullptr), 0);
  const std::string base = data_dir().File("pictures");
  written_ = data_dir().File("mime.htm");
  std::FILE* file = std::fopen(written_.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  const std::string options = "BasePathname='" + base + "'";
  item.GenerateHTMLForRTItem(0, "HTML", options.c_str(), 0, nullptr, nullptr, nullptr, nullptr, file, nullptr,
                             nullptr);
  std::fclose(file);
  EXPECT_EQ(item.Status, 0);
  const std::string text = ReadFile(written_);
  EXPECT_NE(text.find("Logo"), std::string::npos) << text;
  EXPECT_EQ(text.find("cid:"), std::string::npos) << text;
  EXPECT_NE(text.find("logo@x.gif"), std::string::npos) << text;
  EXPECT_EQ(ReadFile(base + "/logo@x.gif"), "GIF89a");
}

TEST_F(MimeExport, HtmlExportWithoutAPathWritesExportHtm) {
  Connect();
  char here[4096] = {};
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(data_dir().File("").c_str()), 0);
  item_->ExportToHTML("", "HTML", "", 0, nullptr);
  const std::string text = ReadFile("export.htm");
  ASSERT_EQ(chdir(here), 0);
  EXPECT_NE(text.find("Alpha words"), std::string::npos);
}

// The note target: an existing item only with Overwrite=Yes; the new rich
// text item holds the HTML source as its text.
TEST_F(MimeExport, HtmlIntoTheNoteReplacesAnItemOnlyWhenAsked) {
  Connect({TextItem("Html", "old")});
  item_->ConvertToHTML("Html", "HTML", "", 0, nullptr);
  EXPECT_EQ(item_->Status, kStatusItemExists);
  item_->Status = item_->Error = 0;
  item_->ConvertToHTML("Html", "HTML", "Overwrite=Yes", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  KavelRTItem html(session_.get());
  ASSERT_EQ(html.ConnectBackend(item_->Handle, "Html", 0), 0);
  std::vector<char> plain(65536, '\0');
  html.DefineChunk("Everything")->GetTextValue(nullptr, plain.data(), static_cast<uint32_t>(plain.size() - 1), 0, "");
  const std::string text = plain.data();
  EXPECT_NE(text.find("Alpha words"), std::string::npos) << text;
  EXPECT_NE(text.find("<span"), std::string::npos) << text;
  EXPECT_EQ(CountOf(text, "Alpha words"), 1u) << text;
}

// An item replaced with Overwrite=Yes goes only once its successor is
// whole: an export that fails (any one allocation failing) leaves the item
// as it was, for each kind of target.
TEST_F(MimeExport, HtmlIntoTheNoteKeepsTheOldItemWhenItFails) {
  for (const char* options : {"Overwrite=Yes", "Overwrite=Yes CreateRTItem=No"}) {
    SCOPED_TRACE(options);
    Connect({TextItem("Html", "old")});
    plat::CountAllocations();
    item_->ConvertToHTML("Html", "HTML", options, 0, nullptr);
    const uint64_t count = plat::AllocationsSeen();
    plat::DisarmAllocFailure();
    ASSERT_EQ(item_->Status, 0);
    size_t failed = 0;
    for (uint64_t n = 0; n < count; n += std::max<uint64_t>(1, count / 60)) {
      SCOPED_TRACE(n);
      Connect({TextItem("Html", "old")});
      plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
      item_->ConvertToHTML("Html", "HTML", options, 0, nullptr);
      plat::DisarmAllocFailure();
      if (!item_->Status) continue;
      ++failed;
      const std::vector<testsupport::Bytes> values = testsupport::StoredValues(item_->Handle, "Html");
      ASSERT_EQ(values.size(), 1u);
      EXPECT_EQ(std::string(values[0].begin() + 2, values[0].end()), "old");
    }
    EXPECT_GT(failed, 0u);
  }
}

TEST_F(MimeExport, HtmlAsOneCompositeItemBetweenPassthroughRecords) {
  Connect();
  item_->ConvertToHTML("Html", "HTML", "CreateRTItem=No PassthruHTML=Yes", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const std::vector<testsupport::Bytes> values = testsupport::StoredValues(item_->Handle, "Html");
  ASSERT_EQ(values.size(), 1u);
  const testsupport::Bytes& v = values[0];
  auto word = [&](size_t at) { return uint16_t(v[at] | v[at + 1] << 8); };
  ASSERT_GT(v.size(), 2u + 8 + 8 + 8);
  EXPECT_EQ(word(0), plat::TYPE_COMPOSITE);
  EXPECT_EQ(word(2), 0xFFCC);
  EXPECT_EQ(word(4), 8);
  EXPECT_EQ(word(10), 0xFF85);
  const uint16_t text_length = word(12);
  const size_t end = 10 + text_length + (text_length & 1);
  ASSERT_EQ(v.size(), end + 8);
  EXPECT_EQ(word(end), 0xFFCD);
  const std::string text(v.begin() + 18, v.begin() + 10 + text_length);
  EXPECT_NE(text.find("Alpha words"), std::string::npos) << text;
}

// PassthruHTML= on a new rich text item: "ALL" and "Text" store its HTML
// source between pass-through records; without the option it is text.
TEST_F(MimeExport, HtmlIntoANewItemAsPassthroughText) {
  const struct {
    const char* options;
    bool passthru;
  } cases[] = {{"", false}, {"PassthruHTML=ALL", true}, {"PassthruHTML=text", true}};
  for (const auto& c : cases) {
    Connect();
    item_->ConvertToHTML("Html", "HTML", c.options, 0, nullptr);
    EXPECT_EQ(item_->Status, 0) << c.options;
    bool begin = false, end = false;
    for (const testsupport::StoredRecord& r :
         testsupport::SplitRecords(testsupport::StoredRecords(item_->Handle, "Html"))) {
      begin = begin || r.signature == 0xFFCC;
      end = end || r.signature == 0xFFCD;
    }
    EXPECT_EQ(begin, c.passthru) << c.options;
    EXPECT_EQ(end, c.passthru) << c.options;
  }
}

TEST_F(MimeExport, HtmlAsAnAttachmentOrAField) {
  Connect();
  item_->ExportToHTMLAttachment("page.htm", "HTML", "", 0, nullptr);
  char* bytes = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(ReadAttachmentToMemory(item_->Handle, "page.htm", &bytes, &size, 0), 0);
  EXPECT_NE(std::string(bytes, size).find("Alpha words"), std::string::npos);
  std::free(bytes);
  item_->ExportToHTMLAttachment("page.htm", "HTML", "IncludeAsField=Yes", 0, nullptr);
  std::vector<char> field(65536, '\0');
  plat::ItemGetText(item_->Handle, "HTML", field.data(), 65535);
  EXPECT_NE(std::string(field.data()).find("Alpha words"), std::string::npos);
}

// HTML longer than the block it is rendered into is refused, not cut: the
// failure is reported and neither an attachment nor a field holds a part
// of the page.
TEST_F(MimeExport, HtmlTooLongForItsBlockIsNeitherAttachedNorStoredCut) {
  for (const char* options : {"", "IncludeAsField=Yes"}) {
    SCOPED_TRACE(options);
    Connect({}, LongBody());
    item_->ExportToHTMLAttachment("page.htm", "HTML", options, 0, nullptr);
    EXPECT_NE(item_->Status, 0);
    char* bytes = nullptr;
    uint32_t size = 0;
    EXPECT_NE(ReadAttachmentToMemory(item_->Handle, "page.htm", &bytes, &size, 0), 0) << size;
    std::free(bytes);
    EXPECT_FALSE(plat::ItemIsPresent(item_->Handle, "HTML", 4));
  }
}

// A failure an earlier call left in the item's or its chunk's words does
// not make the next HTML export fail: its file is written whole, and the
// earlier failure stays the item's last one.
TEST_F(MimeExport, HtmlExportAfterAFailedCallWritesItsFile) {
  const struct {
    const char* name;
    void (*fail)(KavelRTItem*);
  } cases[] = {
      {"a note target refused", [](KavelRTItem* i) { i->ConvertToHTML("Html", "HTML", "", 0, nullptr); }},
      {"a rendering out of room",
       [](KavelRTItem* i) { i->ConvertToHTML("Page", "HTML", "CreateRTItem=No", 0, nullptr); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Connect({TextItem("Html", "old")}, LongBody());
    c.fail(item_.get());
    const uint16_t failure = item_->Status;
    ASSERT_NE(failure, 0);
    written_ = data_dir().File("after-failure.htm");
    std::remove(written_.c_str());
    item_->ExportToHTML(written_.c_str(), "HTML", "", 0, nullptr);
    EXPECT_NE(ReadFile(written_).find("Line 2999 "), std::string::npos);
    EXPECT_EQ(item_->Status, failure);
  }
}

// Rendered onto its own name, the item's HTML replaces its rich text; the
// item then edits the HTML it holds now, and a save does not bring the old
// text back over it.
TEST_F(MimeExport, HtmlRenderedOntoItsOwnItemIsWhatTheItemEditsNext) {
  Connect();
  item_->ConvertToHTML("", "HTML", "Overwrite=Yes", 0, nullptr);
  ASSERT_EQ(item_->Status, 0);
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(chunk->AppendText("Tail", 4, nullptr), 0);
  EXPECT_EQ(item_->Save(), 0);
  std::string text;
  for (const testsupport::StoredRecord& r :
       testsupport::SplitRecords(testsupport::StoredRecords(item_->Handle, "Body")))
    text += r.Text();
  EXPECT_NE(text.find("<span"), std::string::npos) << text;
  EXPECT_NE(text.find("Alpha words</span>"), std::string::npos) << text;
  EXPECT_NE(text.find("Tail"), std::string::npos) << text;
}

// Options given with a length end there: the host's bytes are a block of
// exactly that length, without a terminator; an option cut by the length is
// not applied, and the HTML is attached instead of set as a field.
TEST_F(MimeExport, HtmlAttachmentOptionsEndAtTheLengthGiven) {
  struct Case {
    const char* bytes;
    uint16_t length;
    bool as_field;
  };
  const Case cases[] = {{"IncludeAsField=Yes", 18, true}, {"IncludeAsField=Yes", 16, false}, {"Include", 7, false}};
  for (const Case& c : cases) {
    Connect();
    const std::unique_ptr<char[]> options(new char[c.length]);
    std::memcpy(options.get(), c.bytes, c.length);
    item_->ExportToHTMLAttachment("page.htm", "HTML", options.get(), c.length, nullptr);
    EXPECT_EQ(plat::ItemIsPresent(item_->Handle, "HTML", 4) != 0, c.as_field) << c.bytes << " " << c.length;
    char* bytes = nullptr;
    uint32_t size = 0;
    const bool attached = ReadAttachmentToMemory(item_->Handle, "page.htm", &bytes, &size, 0) == 0;
    std::free(bytes);
    EXPECT_EQ(attached, !c.as_field) << c.bytes << " " << c.length;
  }
}

TEST_F(MimeExport, HtmlCountersCountGraphicsAndFileHotspots) {
  Connect({}, WithPicture(picturetest::GifBytes(50)));
  std::vector<char> buffer(65406, '\0');
  uint32_t length = 5;
  uint16_t attachments = 9, graphics = 9;
  item_->GenerateHTMLForRTItem(0, "HTML", "", 0, buffer.data(), &length, nullptr, nullptr, &attachments, &graphics);
  EXPECT_EQ(graphics, 1);
  EXPECT_EQ(attachments, 0);
  EXPECT_EQ(length, 0u);
}

TEST_F(MimeExport, FileAndCallerTargetsSetNoMarkers) {
  Connect();
  Export("markers.mht");
  EXPECT_FALSE(plat::ItemIsPresent(item_->Handle, "$NoteHasNativeMIME", 18));
}

TEST_F(MimeExport, MimeGenerationIntoABufferLeavesNoPartFileName) {
  Connect();
  KavelRTChunk* chunk = item_->DefineChunk("Everything");
  ASSERT_NE(chunk, nullptr);
  char name[16];
  uint32_t size = 0;
  int32_t icons[4] = {};
  int32_t fifth = 7;
  std::vector<char> buffer(65406, '\0');
  size = static_cast<uint32_t>(buffer.size());
  std::memset(name, 'x', sizeof name);
  chunk->GenerateHTMLToMime(0, 1, "HTML", "", 0, buffer.data(), &size, 1, name, nullptr, nullptr, nullptr,
                            nullptr, nullptr, icons, &fifth, nullptr, nullptr, 0);
  EXPECT_EQ(std::string(name, 8), std::string(8, '\0'));
  const std::string text(buffer.data(), size);
  EXPECT_NE(text.find("Alpha words"), std::string::npos);
  EXPECT_EQ(text.find("<html"), std::string::npos);  // a fragment
  EXPECT_EQ(fifth, 7);
}

// The calendar parts of each message, as the icalendar package reads them.
std::vector<std::string> CalendarParts(const testsupport::TempDataDir& dir, const std::vector<std::string>& paths) {
  std::string input;
  for (const std::string& p : paths) input += p + "\n";
  std::istringstream out(testsupport::RunPythonReference("tests/export/reference/mime_calendar.py", input,
                                                         dir.File("mime_calendar.txt")));
  std::vector<std::string> lines;
  for (std::string line; std::getline(out, line);) lines.push_back(line);
  return lines;
}

// A process setting for one test.
class ScopedSetting {
 public:
  ScopedSetting(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
  ~ScopedSetting() { unsetenv(name_); }

 private:
  const char* name_;
};

std::vector<ItemSpec> Appointment(const char* form = "Appointment") {
  return {TextItem("Form", form), TextItem("Subject", "Planning"), TextItem("Location", "Room 4")};
}

// An appointment's message carries its entry as a text/calendar part after
// the HTML; other calendar forms carry none.
TEST_F(MimeExport, AppointmentsCarryTheirCalendarPart) {
  const struct Case {
    const char* form;
    const char* options;
    const char* tree;
    const char* header;  // the calendar part's first header line, or empty
    const char* calendar;
  } cases[] = {
      {"Appointment", "", "multipart/alternative(text/html,text/calendar)",
       "Content-Type: text/calendar; method=\"REQUEST\"; charset=\"UTF-8\"", "method=REQUEST VCALENDAR VEVENT"},
      {"notice", "charset=UTF-8", "multipart/alternative(text/html,text/calendar)",
       "Content-Type: text/calendar; method=\"REQUEST\"; charset=\"UTF-8\"", "method=REQUEST VCALENDAR VEVENT"},
      {"Appointment", "ContentTransferEncoding=base64", "multipart/alternative(text/html,text/calendar)",
       "Content-Transfer-Encoding: base64", "method=REQUEST VCALENDAR VEVENT"},
      {"Task", "", "multipart/alternative(text/html)", "", "none"},
      {"JournalEntry", "", "multipart/alternative(text/html)", "", "none"},
  };
  std::vector<std::string> paths;
  std::vector<const Case*> parsed;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.form) + " " + c.options);
    Connect(Appointment(c.form));
    const std::string text = Export("calendar" + std::to_string(n++) + ".eml", c.options);
    EXPECT_EQ(item_->Status, 0);
    if (!*c.header) {
      EXPECT_EQ(text.find("text/calendar"), std::string::npos);
    } else {
      // The header follows the boundary line that opens the part.
      const size_t header = text.find(std::string("_\r\n") + c.header, text.find("text/html"));
      ASSERT_NE(header, std::string::npos) << text;
      // An encoded entry is read back below.
      if (std::strstr(c.options, "Encoding") == nullptr) {
        EXPECT_NE(text.find("BEGIN:VCALENDAR\r\n", header), std::string::npos);
        EXPECT_NE(text.find("END:VCALENDAR\r\n", header), std::string::npos);
      }
    }
    if (c.tree) {
      paths.push_back(written_);
      parsed.push_back(&c);
    }
  }
  const std::vector<std::string> trees = Parse(paths);
  const std::vector<std::string> calendars = CalendarParts(data_dir(), paths);
  ASSERT_EQ(trees.size(), paths.size());
  ASSERT_EQ(calendars.size(), paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(trees[i], std::string(parsed[i]->tree) + " defects=- crlf=1 messages=1 missing=-") << paths[i];
    EXPECT_EQ(calendars[i].rfind(parsed[i]->calendar, 0), 0u) << calendars[i];
    EXPECT_EQ(calendars[i].find("problems="), std::string::npos) << calendars[i];
  }
}

// A description longer than the room of a calendar part in the caller's
// buffer is cut where it still reads, leaving room for the entry's closing
// lines, and the cut is reported: the part stays a calendar readers take.
TEST_F(MimeExport, ACalendarPartTooLongForItsRoomIsCutWhereItStillReads) {
  std::vector<std::string> paragraphs;
  for (int i = 0; i < 900; ++i) paragraphs.push_back("Gr\x81\x81" "e number " + std::to_string(i) + ", with words; and a \\ sign");
  Connect(Appointment(), CdStream::TextParagraphs(paragraphs));
  const std::string path = data_dir().File("long-calendar.eml");
  std::ofstream(path, std::ios::binary) << GenerateIntoCache("charset=UTF-8");
  EXPECT_EQ(item_->Status, kStatusBufferTooSmall);
  const std::vector<std::string> calendars = CalendarParts(data_dir(), {path});
  ASSERT_EQ(calendars.size(), 1u);
  EXPECT_EQ(calendars[0].rfind("method=REQUEST VCALENDAR VEVENT", 0), 0u) << calendars[0].substr(0, 2000);
  EXPECT_EQ(calendars[0].find("problems="), std::string::npos) << calendars[0].substr(0, 2000);
}

// The calendar part of an appointment's message leaves its trace lines
// ("DBG altrep=...", "DBG (no altrep): ...") in the log above the trace
// level only: at the default level the log holds no debug lines.
TEST_F(MimeExport, TheCalendarPartTracesAboveTheTraceLevelOnly) {
  for (const char* level : {static_cast<const char*>(nullptr), "3"}) {
    SCOPED_TRACE(level ? level : "unset");
    plat_test::ScopedEnv debug("TarnoDebug", level);
    const size_t start = ReadFile(plat::LogPath()).size();
    Connect(Appointment());
    const std::string text = Export("traced.eml");
    ASSERT_NE(text.find("BEGIN:VCALENDAR"), std::string::npos) << text;
    const std::string logged = ReadFile(plat::LogPath()).substr(start);
    if (level) {
      EXPECT_NE(logged.find("DBG altrep="), std::string::npos) << logged;
      EXPECT_NE(logged.find("DBG (no altrep): DESCRIPTION:"), std::string::npos) << logged;
    } else {
      EXPECT_EQ(logged.find("DBG"), std::string::npos) << logged;
    }
  }
}

// A transfer encoding the HTML part declares is the one its text is in:
// asked for in the export's options alone, the rendering takes it too, so
// that a reader decodes the words as they stand ("=41" is no escape).
TEST_F(MimeExport, TheHtmlPartIsInTheEncodingItDeclares) {
  for (const char* options :
       {"QuotedPrintable=Yes", "ContentTransferEncoding=base64", "ContentTransferEncoding=Yes", "charset=UTF-8"}) {
    SCOPED_TRACE(options);
    Connect({}, CdStream::TextParagraphs({"Alpha x=41y words"}));
    const std::string text = Export("encoded.eml", options);
    EXPECT_EQ(item_->Status, 0);
    EXPECT_EQ(Parse({written_ + "\tx=41y"})[0],
              "multipart/alternative(text/html) defects=- crlf=1 messages=1 missing=-")
        << text;
  }
}

// A calendar part declared quoted-printable or base64 holds its entry in
// that encoding, in a file, in the caller's buffer and in note items alike:
// a reader decodes the whole entry, the "=" of its zone's rules included.
TEST_F(MimeExport, TheCalendarPartIsInTheEncodingItDeclares) {
  std::vector<ItemSpec> items = Appointment();
  items.push_back(TextItem("StartTimeZone", "Z=5$DO=1$DL=3 2 1 11 1 1$ZN=Eastern"));
  for (const char* options : {"QuotedPrintable=Yes", "ContentTransferEncoding=base64"}) {
    SCOPED_TRACE(options);
    Connect(items);
    Export("calendar-file.eml", options);
    std::vector<std::string> paths = {written_};
    Connect(items);
    paths.push_back(data_dir().File("calendar-buffer.eml"));
    std::ofstream(paths.back(), std::ios::binary) << GenerateIntoCache(options);
    for (const std::string& calendar : CalendarParts(data_dir(), paths)) {
      EXPECT_EQ(calendar.rfind("method=REQUEST VCALENDAR VTIMEZONE STANDARD DAYLIGHT VEVENT", 0), 0u) << calendar;
      EXPECT_EQ(calendar.find("problems="), std::string::npos) << calendar;
    }

    Connect(items);
    item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", options, 0, "", 0, nullptr);
    EXPECT_EQ(item_->Status, 0);
    std::string body;
    for (const PartItem& p : PartItems(item_->Handle, "MimeBody"))
      if (p.headers.find("text/calendar") != std::string::npos) body = p.body.substr(2);
    std::string entry(body.size(), '\0');
    if (options[0] == 'C') {
      entry.resize(DecodeBase64(body.c_str(), reinterpret_cast<unsigned char*>(entry.data()),
                                static_cast<uint32_t>(body.size())));
    } else {
      entry = body;
      EXPECT_NE(body.find("BYMONTH=3D11"), std::string::npos) << body;
    }
    EXPECT_NE(entry.find("BEGIN:VCALENDAR"), std::string::npos) << body;
  }
}

// Into note items the entry is one body part of the alternative level.
TEST_F(MimeExport, AppointmentNoteTargetStoresTheEntryAsAPart) {
  Connect(Appointment());
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const std::vector<PartItem> parts = PartItems(item_->Handle, "MimeBody");
  const PartItem* calendar = nullptr;
  for (const PartItem& p : parts)
    if (p.headers.find("text/calendar") != std::string::npos) calendar = &p;
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->type, mimepart::kBody);
  EXPECT_EQ(calendar->flags, mimepart::kHasBoundary | mimepart::kHasHeaders);
  EXPECT_EQ(calendar->boundary.find("\r\n\r\n--=_alt1 "), 0u);
  EXPECT_EQ(calendar->headers, "Content-Type: text/calendar; method=\"REQUEST\"; charset=\"UTF-8\"\r\n\r\n");
  EXPECT_EQ(calendar->body.rfind("\r\nBEGIN:VCALENDAR\r\n", 0), 0u) << calendar->body;
  EXPECT_NE(calendar->body.find("SUMMARY:Planning"), std::string::npos);
  EXPECT_EQ(calendar->body.substr(calendar->body.size() - 15), "END:VCALENDAR\r\n");
  EXPECT_EQ(parts.back().type, mimepart::kEpilogue);
}

// The picture part items of an appointment name a file, made of the
// content ID and the subtype, when the calendar options hold "I".
TEST_F(MimeExport, CalendarOptionINamesThePictureFilesOfAnAppointment) {
  const testsupport::Bytes gif = picturetest::GifBytes(300);
  for (const char* letters : {"", "I"}) {
    SCOPED_TRACE(letters);
    ScopedSetting setting("BRIXCalendarOptions", letters);
    Connect(Appointment(), WithPicture(gif));
    item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
    EXPECT_EQ(item_->Status, 0);
    const PartItem* picture = nullptr;
    const std::vector<PartItem> parts = PartItems(item_->Handle, "MimeBody");
    for (const PartItem& p : parts)
      if (p.headers.find("Content-ID: <_1_") != std::string::npos) picture = &p;
    ASSERT_NE(picture, nullptr);
    const size_t at = picture->headers.find("Content-ID: ") + 12;
    const std::string id = picture->headers.substr(at, picture->headers.find("\r\n", at) - at);
    const std::string named = std::string(letters).empty()
                                  ? "Content-Type: image/gif\r\n"
                                  : "Content-Type: image/gif; name=" + id + ".gif\r\nContent-Disposition: inline; "
                                    "filename=" + id + ".gif\r\n";
    EXPECT_EQ(picture->headers, named + "Content-Transfer-Encoding: base64\r\nContent-ID: " + id + "\r\n\r\n\r\n");
  }
}

// With the calendar option "A" the entry names an HTML part by its content
// ID, and that part is in the message.
TEST_F(MimeExport, CalendarContentIdNamesAnHtmlPart) {
  ScopedSetting letters("BRIXCalendarOptions", "A");
  Connect(Appointment());
  const std::string text = ForcedMixed("altrep.eml");
  EXPECT_EQ(item_->Status, 0);
  const std::string id = "FFF_" + Unid() + "@";
  const size_t named = text.find("Content-ID: <" + id);
  ASSERT_NE(named, std::string::npos) << text;
  std::string unfolded = text;
  for (size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;) unfolded.erase(at, 3);
  EXPECT_NE(unfolded.find("DESCRIPTION;ALTREP=\"CID:<" + id), std::string::npos) << text;
  EXPECT_LT(text.find("BEGIN:VCALENDAR"), named);
  EXPECT_EQ(Parse({written_})[0],
            "multipart/mixed(multipart/related(multipart/alternative(text/html,text/calendar),text/html)) "
            "defects=- crlf=1 messages=1 missing=-");
  EXPECT_EQ(CalendarParts(data_dir(), {written_})[0].rfind("method=REQUEST VCALENDAR VEVENT", 0), 0u);
}

// The content ID ends in the mail domain: the setting's when given, else
// the one the directory gives the environment's mail server.
TEST_F(MimeExport, CalendarContentIdEndsInTheMailDomain) {
  ScopedSetting letters("BRIXCalendarOptions", "A");
  ScopedSetting server("ServerName", "CN=Mail1/O=Acme");
  testsupport::TestDatabase directory("names.nsf", "Directory");
  directory.AddDocument({TextItem("Form", "Server"), TextItem("ServerName", "CN=Mail1/O=Acme"),
                         TextItem("SMTPFullHostDomain", "mail.acme.example")});
  const struct {
    const char* setting;
    const char* domain;
  } cases[] = {{nullptr, "mail.acme.example"}, {"acme.example", "acme.example"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.domain);
    std::unique_ptr<ScopedSetting> internet;
    if (c.setting) internet = std::make_unique<ScopedSetting>("TarnoInternetDomain", c.setting);
    Connect(Appointment());
    std::string text = Export(std::string(c.domain) + ".eml");
    for (size_t at; (at = text.find("\r\n ")) != std::string::npos;) text.erase(at, 3);
    EXPECT_NE(text.find("ALTREP=\"CID:<FFF_" + Unid() + "@" + c.domain + ">\""), std::string::npos) << text;
  }
}

// A journal report: the journal header part from its cache, then the
// message from the "ActOnText" cache, inside one multipart/mixed.
TEST_F(MimeExport, EnvelopeWrapsTheCachedMessageBehindTheJournalHeader) {
  Connect();
  const std::string journal = "Sender: a@example.com\r\nMessage-Id: <1@example.com>\r\n";
  const std::string message = "From: a@example.com\r\nSubject: inner\r\n\r\nThe inner words\r\n";
  session_->CopyToCachedStuff(static_cast<uint32_t>(journal.size()), "JournalHeader", journal.c_str(), 0);
  session_->CopyToCachedStuff(static_cast<uint32_t>(message.size()), "ActOnText", message.c_str(), 0);
  written_ = data_dir().File("journal.eml");
  item_->ExportToMIME(written_.c_str(), nullptr, "Content-type: text/plain; charset=\"us-ascii\"", "HTML",
                      "Envelope=1 UseCachedFile=Yes", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const std::string text = ReadFile(written_);
  EXPECT_NE(text.find("--=_mixenv "), std::string::npos) << text;
  EXPECT_NE(text.find("X-MS-Journal-Report: "), std::string::npos);
  EXPECT_LT(text.find("Message-Id: <1@example.com>\r\n"), text.find("Subject: inner\r\n")) << text;
  const std::string parsed = Parse({written_ + "\tinner"})[0];
  EXPECT_EQ(parsed.rfind("multipart/mixed(text/plain,message/rfc822", 0), 0u) << parsed << "\n" << text;
  EXPECT_NE(parsed.find(" defects=- crlf=1 messages=1"), std::string::npos) << parsed << "\n" << text;
}

// Envelope= is a number clamped to 0..2: a larger one is the second form,
// whose mixed level names no type; a negative one compares unsigned, as the
// largest.
TEST_F(MimeExport, EnvelopeNumberIsClampedToItsRange) {
  const struct {
    const char* options;
    bool envelope;
    bool typed;
  } cases[] = {{"Envelope=1", true, true}, {"Envelope=2", true, false}, {"Envelope=10", true, false},
               {"Envelope=0", false, false}, {"Envelope=-1", true, false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    Connect();
    const std::string text = Export("envelope" + std::to_string(n++) + ".eml", c.options);
    EXPECT_EQ(text.find("--=_mixenv ") != std::string::npos, c.envelope) << text;
    EXPECT_EQ(text.find("type=\"message/rfc822\"") != std::string::npos, c.typed) << text;
  }
}

// A disk file named by AttachedFile= is attached to the document and is the
// message of a journal report stored as note items; a file that cannot be
// attached stops the export before any item is written.
TEST_F(MimeExport, AttachedFileBecomesTheEnvelopesMessage) {
  Connect();
  const std::string path = data_dir().File("inner.eml");
  std::ofstream(path, std::ios::binary) << "Subject: inner\r\n\r\nwords\r\n";
  const std::string options = "Envelope=1 AttachedFile='" + path + "'";
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", options.c_str(), 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  const std::vector<PartItem> parts = PartItems(item_->Handle, "MimeBody");
  const PartItem* body = nullptr;
  for (const PartItem& p : parts)
    if (p.headers.find("message/rfc822") != std::string::npos) body = &p;
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->body, "inner.eml");
  EXPECT_EQ(body->flags, mimepart::kHasBoundary | mimepart::kHasHeaders | mimepart::kBodyInFile);
  EXPECT_NE(body->boundary.find("--=_mixenv "), std::string::npos);
  char* bytes = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(ReadAttachmentToMemory(item_->Handle, "inner.eml", &bytes, &size, 0), 0);
  EXPECT_EQ(std::string(bytes, size), "Subject: inner\r\n\r\nwords\r\n");
  std::free(bytes);

  Connect();
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "Envelope=1 AttachedFile='/no/such/file.eml'", 0, "",
                       0, nullptr);
  EXPECT_NE(item_->Status, 0);
  EXPECT_TRUE(PartItems(item_->Handle, "MimeBody").empty());
  EXPECT_FALSE(plat::ItemIsPresent(item_->Handle, "$NoteHasNativeMIME", 18));
}

// Written to a file, a journal report holds the attached file's message
// itself, its lines ending in CR LF whatever the file had; a named file the
// document does not hold fails the export.
TEST_F(MimeExport, EnvelopeFileHoldsTheAttachedMessage) {
  const std::string inner_lf =
      "From: a@example.com\nSubject: inner\nContent-type: text/html; charset=\"us-ascii\"\n\n<p>Inner words</p>\n";
  std::string inner_crlf;
  for (char c : inner_lf) {
    if (c == '\n') inner_crlf += '\r';
    inner_crlf += c;
  }
  struct envelope_case {
    const char* name;
    bool from_disk;  // AttachedFile= (a disk file) or UseAttachedFile= (an attachment of the document)
    std::string bytes;
  };
  const envelope_case cases[] = {
      {"disk file, LF lines", true, inner_lf},
      {"disk file, CR LF lines", true, inner_crlf},
      {"document's attachment", false, inner_lf},
  };
  for (const envelope_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string options;
    if (c.from_disk) {
      Connect();
      const std::string path = data_dir().File("inner.eml");
      std::ofstream(path, std::ios::binary) << c.bytes;
      options = "Envelope=1 AttachedFile='" + path + "'";
    } else {
      ConnectWithAttachments({{"inner.eml", c.bytes}});
      options = "Envelope=1 UseAttachedFile=inner.eml";
    }
    const std::string text = Export("report.eml", options.c_str());
    EXPECT_EQ(item_->Status, 0);
    const size_t inner = text.find("Subject: inner\r\n");
    ASSERT_NE(inner, std::string::npos) << text;
    EXPECT_LT(text.find("Content-type: message/rfc822"), inner) << text;
    EXPECT_LT(inner, text.find("--" + std::string("=_mixenv ") + Unid().substr(16) + "_--")) << text;
    EXPECT_EQ(text.find("\r\r"), std::string::npos) << text;
    EXPECT_EQ(Parse({written_ + "\tInner words"})[0],
              "multipart/mixed(message/rfc822(text/html)) defects=- crlf=1 messages=1 missing=-")
        << text;
  }

  Connect();
  Export("missing.eml", "Envelope=1 UseAttachedFile=absent.eml");
  EXPECT_NE(item_->Status, 0);
}

// UseAttachedFile= names a file of the document as the envelope's message:
// a note item that stands for it, and no attachment part of its own.
TEST_F(MimeExport, UseAttachedFileNamesTheEnvelopesMessage) {
  ConnectWithAttachments({{"inner.eml", "Subject: inner\r\n\r\nwords\r\n"}, {"other.txt", "x"}});
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "Envelope=1 UseAttachedFile=inner.eml", 0, "", 0,
                       nullptr);
  EXPECT_EQ(item_->Status, 0);
  int naming_inner = 0, naming_other = 0;
  for (const PartItem& p : PartItems(item_->Handle, "MimeBody")) {
    if (p.body == "inner.eml") {
      ++naming_inner;
      EXPECT_NE(p.headers.find("message/rfc822"), std::string::npos) << p.headers;
      EXPECT_TRUE(p.flags & mimepart::kBodyInFile);
    }
    if (p.body == "other.txt") ++naming_other;
  }
  EXPECT_EQ(naming_inner, 1);
  EXPECT_EQ(naming_other, 1);
}

// An .mbox file is one message that Python's mailbox reader finds.
TEST_F(MimeExport, MboxFileHoldsOneMessage) {
  Connect({TextItem("Subject", "Boxed")});
  Export("box.mbox");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(Parse({written_ + "\tAlpha|Beta"})[0],
            "multipart/alternative(text/html) defects=- crlf=1 messages=1 missing=-");
}

// A mailbox message passes through the escaping stream into the mailbox
// with every line that begins with "From " (after any ">") escaped by one
// more ">", so that a mailbox reader finds one message; other lines, line
// ends and a last line without one stay as they are. The bytes are the
// same whether the message comes in one write or a byte at a time.
TEST(MailboxMessage, LinesThatBeginWithFromAreEscaped) {
  struct Case {
    std::string message, expected;
  } const cases[] = {
      {"Subject: x\r\n\r\nFrom the desk\r\n", "Subject: x\r\n\r\n>From the desk\r\n"},
      {">From quoted\r\n>>From twice\r\n", ">>From quoted\r\n>>>From twice\r\n"},
      {"From\r\nFromage\r\n from\r\nfrom x\r\n> From\r\n", "From\r\nFromage\r\n from\r\nfrom x\r\n> From\r\n"},
      {"a\nFrom b\nFrom c", "a\n>From b\n>From c"},
      {"\n\nFrom \n>>\n>>Fro\n>", "\n\n>From \n>>\n>>Fro\n>"},
      {"x From y\nFrFrom z\n", "x From y\nFrFrom z\n"},
      {"", ""},
      {std::string(10000, 'x') + "\r\nFrom y", std::string(10000, 'x') + "\r\n>From y"},
      {std::string(200, '>') + "From y\n", std::string(201, '>') + "From y\n"},
  };
  for (const Case& c : cases) {
    for (const bool bytewise : {false, true}) {
      SCOPED_TRACE(c.message.substr(0, 40) + (bytewise ? " (a byte at a time)" : ""));
      mime_export x;
      x.mailbox_file = std::tmpfile();
      ASSERT_NE(x.mailbox_file, nullptr);
      std::fputs("From MAILER-DAEMON now\r\n", x.mailbox_file);
      x.file = OpenMailboxEscape(x.mailbox_file);
      ASSERT_NE(x.file, nullptr);
      if (bytewise) {
        std::setvbuf(x.file, nullptr, _IONBF, 0);
        for (char ch : c.message) ASSERT_EQ(std::fwrite(&ch, 1, 1, x.file), 1u);
      } else {
        ASSERT_EQ(std::fwrite(c.message.data(), 1, c.message.size(), x.file), c.message.size());
      }
      std::FILE* box = x.mailbox_file;
      FinishMailboxMessage(x);
      EXPECT_EQ(x.file, box);
      EXPECT_EQ(x.mailbox_file, nullptr);
      EXPECT_EQ(x.status, 0);
      std::rewind(box);
      std::string written;
      for (int ch; (ch = std::fgetc(box)) != EOF;) written += char(ch);
      std::fclose(box);
      EXPECT_EQ(written, "From MAILER-DAEMON now\r\n" + c.expected);
    }
  }
  mime_export untouched;  // not a mailbox: nothing happens
  FinishMailboxMessage(untouched);
  EXPECT_EQ(untouched.file, nullptr);
}

// Document markers in a document's own text: the MIME export honours
// markers only for handles it registered, so a text naming another open
// note does not switch the note rendered, and no handle reaches the output.
TEST_F(MimeExport, MarkersInDocumentTextSwitchNoNoteAndShowNoHandle) {
  const plat::NOTEID other_id = db_.AddDocument({CompositeItem("Body", CdStream::TextParagraphs({"Other words"}))});
  testsupport::OpenNote other(db_.handle(), other_id);
  const std::string note_marker = "[<!--$hNote=" + std::to_string(other.handle()) + "-->]";
  const std::string db_marker = "[<!--$hDB=" + std::to_string(db_.handle()) + "$unid=" + std::string(32, '0') + "-->]";
  Connect({}, CdStream::TextParagraphs({"Alpha words", note_marker, db_marker, "Beta words"}));
  const plat::NOTEHANDLE own = item_->Handle;
  const std::string text = Export("markers.mht");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(item_->Handle, own);
  EXPECT_EQ(text.find("Other words"), std::string::npos);
  EXPECT_NE(text.find("Beta"), std::string::npos);
  EXPECT_EQ(text.find("$hNote="), std::string::npos) << text;
  EXPECT_EQ(text.find("$hDB="), std::string::npos) << text;
  EXPECT_NE(text.find("<!--$unid=" + std::string(32, '0') + "-->"), std::string::npos) << text;
}

// Stored bitmaps are turned into pictures before the rendering: without
// CVTB= all of them; with it, its value is the conversion's option letters
// ("B" converts bitmaps, so "Yes" converts none), and "No" converts
// nothing. The converted picture becomes an image part of the archive.
TEST_F(MimeExport, StoredBitmapsAreConvertedUnlessCvtbSaysNo) {
  CdStream body = CdStream::TextParagraphs({"Alpha words"});
  body.Add(testsupport::GraphicRecord()).Add(testsupport::SmallBitmapRecords());

  struct Case {
    const char* options;  // null: no option string at all
    const char* generation;
    bool converted;
  } const cases[] = {
      {"", "", true},
      {"", "CVTB=B", true},
      {"", "cvtb=B", true},
      {"", "CVTB=Yes", false},
      {"", "CVTB=No", false},
      {"", "CVTB=no", false},
      {nullptr, "", true},
      {nullptr, "CVTB=B", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options ? "options, " : "no options, ") + c.generation);
    Connect({}, body);
    const std::string path = data_dir().File("bitmap.mht");
    item_->ExportToMIME(path.c_str(), nullptr, nullptr, "HTML", c.options, 0, c.generation, 0, nullptr);
    EXPECT_EQ(item_->Status, 0);
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("Content-Type: image/gif") != std::string::npos, c.converted) << text;
    // The item's records in memory: the bitmap's header is gone once converted.
    int bitmaps = 0, images = 0;
    for (cdrecord_info* r = item_->Backend->records ? item_->Backend->records->first_record : nullptr; r; r = r->next) {
      bitmaps += r->record_type == kSigBitmapHeader;
      images += r->record_type == kSigImageHeader;
    }
    EXPECT_EQ(bitmaps, c.converted ? 0 : 1);
    EXPECT_EQ(images, c.converted ? 1 : 0);
  }
}

// AltMimeField= names a second item of the document that becomes the
// plain-text alternative of note items; files never get a plain-text part,
// and the item itself is no alternative.
TEST_F(MimeExport, AlternativeFieldGivesThePlainTextPart) {
  Connect({CompositeItem("Summary", CdStream::TextParagraphs({"Gamma summary words"}))});
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "AltMimeField=Summary", 0, "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  std::vector<PartItem> parts = PartItems(item_->Handle, "MimeBody");
  ASSERT_GE(parts.size(), 4u);
  EXPECT_EQ(parts[0].type, mimepart::kPrologue);
  EXPECT_NE(parts[0].headers.find("multipart/alternative"), std::string::npos);
  EXPECT_EQ(parts[1].headers, "Content-type: text/plain; charset=\"us-ascii\"\r\n\r\n");
  EXPECT_NE(parts[1].body.find("Gamma summary words"), std::string::npos) << parts[1].body;
  EXPECT_EQ(parts[1].body.find("Alpha"), std::string::npos);
  EXPECT_NE(parts[2].headers.find("text/html"), std::string::npos);
  EXPECT_NE(parts[2].body.find("Alpha words"), std::string::npos);

  const std::string text = Export("alternative.eml", "AltMimeField=Summary");
  EXPECT_EQ(text.find("Gamma"), std::string::npos);
  EXPECT_EQ(Parse({written_})[0], "multipart/alternative(text/html) defects=- crlf=1 messages=1 missing=-");

  Connect();
  item_->ConvertToMIME("MimeBody", nullptr, nullptr, "HTML", "AltMimeField=BODY", 0, "", 0, nullptr);
  parts = PartItems(item_->Handle, "MimeBody");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].flags, mimepart::kHasHeaders);
}

// The plain-text part is in the encoding its own header declares: with a
// charset that gives the HTML part quoted-printable its header declares none,
// and a reader gets the item's text as it stands, in note items and in the
// caller's buffer alike.
TEST_F(MimeExport, ThePlainTextPartIsInTheEncodingItDeclares) {
  const std::string words = "a=b c=3D d";
  for (const char* options : {"AltMimeField=Summary charset=utf-8", "AltMimeField=Summary QuotedPrintable=Yes",
                              "AltMimeField=Summary charset=iso-8859-1 QuotedPrintable=Yes"})
    for (const bool note : {true, false}) {
      SCOPED_TRACE(std::string(options) + (note ? " in note items" : " in the buffer"));
      Connect({CompositeItem("Summary", CdStream::TextParagraphs({words}))});
      const std::string path = data_dir().File(note ? "plain-note.eml" : "plain-buffer.eml");
      if (note) {
        ConvertIntoFile(options, path);
      } else {
        std::ofstream(path, std::ios::binary) << GenerateIntoCache(options);
      }
      const std::vector<std::string> texts = Texts({path});
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[0].rfind("text/plain:", 0), 0u) << texts[0];
      EXPECT_NE(texts[0].substr(0, texts[0].find(' ')).find(Hex(words)), std::string::npos) << texts[0];
    }
}

// An appointment's JSON form stays one JSON text: its calendar entry, and the
// HTML part the entry names by content ID (a part of the related level), are
// members like the others, in a file and in the caller's buffer.
TEST_F(MimeExport, JsonFormCarriesTheCalendarPartsAsMembers) {
  for (const char* letters : {"", "A"})
    for (const bool file : {true, false}) {
      SCOPED_TRACE(std::string("options '") + letters + (file ? "' to a file" : "' to the buffer"));
      ScopedSetting setting("BRIXCalendarOptions", letters);
      Connect(Appointment(), WithPicture(picturetest::GifBytes(300)));  // a related level for the named part
      const std::string path = data_dir().File(file ? "appointment.json" : "appointment-buffer.json");
      if (file)
        Export("appointment.json", "JSON=Yes");
      else
        std::ofstream(path, std::ios::binary) << GenerateIntoCache("JSON=Yes");
      const std::vector<std::string> members = JsonMembers({path});
      ASSERT_EQ(members.size(), 1u);
      const std::string& m = members[0];
      const std::string alternative = "=_alt1 " + Unid().substr(16) + "_";
      EXPECT_NE(m.find(" ; text/calendar; method=\"REQUEST\"; charset=\"UTF-8\"|-|-|" + alternative +
                       "|BEGIN:VCALENDAR"),
                std::string::npos)
          << m;
      EXPECT_EQ(m.find("|<FFF_") != std::string::npos, letters[0] == 'A') << m;
      if (letters[0] == 'A') {
        EXPECT_NE(m.find("text/html; charset=\"us-ascii\"|-|<FFF_" + Unid() + "@"), std::string::npos) << m;
      }
    }
}

// The plain-text part of the JSON form holds the text of the alternative
// field, and its header lines become their own members: a declared encoding
// is no part of the content type.
TEST_F(MimeExport, JsonFormNamesThePlainTextEncodingAsAMember) {
  Connect({CompositeItem("Summary", CdStream::TextParagraphs({"Gamma"}))});
  const std::string path = data_dir().File("plain-text.json");
  std::ofstream(path, std::ios::binary) << GenerateIntoCache("JSON=Yes AltMimeField=Summary QuotedPrintable=Yes");
  const std::vector<std::string> members = JsonMembers({path});
  ASSERT_EQ(members.size(), 1u);
  EXPECT_NE(members[0].find(" ; text/plain; charset=\"us-ascii\"|quoted-printable|-|=_alt1 " + Unid().substr(16) +
                            "_|Gamma"),
            std::string::npos)
      << members[0];
}

// Header items kept as message headers (RFC 822 text items) give their
// bodies, folded lines unfolded.
TEST_F(MimeExport, MessageHeaderItemsFeedTheHeaders) {
  Connect();
  {
    testsupport::OpenNote note(db_.handle(), note_id_);
    const std::string subject = "Folded\r\n subject";
    const std::string received = "from a.example\r\n\tby b.example";
    ASSERT_EQ(plat::ItemAppendRfc822Text(note.handle(), nullptr, "Subject", 7, subject.data(),
                                         static_cast<uint16_t>(subject.size())), 0);
    ASSERT_EQ(plat::ItemAppendRfc822Text(note.handle(), nullptr, "Received", 8, received.data(),
                                         static_cast<uint16_t>(received.size())), 0);
    ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  }
  item_.reset();
  session_ = std::make_unique<RAZAviZiredod>();
  item_ = std::make_unique<KavelRTItem>(session_.get());
  ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
  const std::string text = Export("rfc822.eml", "UseMailFields=Yes");
  EXPECT_NE(text.find("Subject: Folded subject\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Received: from a.example\tby b.example\r\n"), std::string::npos) << text;
  EXPECT_NE(Parse({written_})[0].find("defects=- crlf=1"), std::string::npos);
}

// ConvertToHTMLText writes the HTML as text items of the name, and the
// session keeps no pointer to the caller's name after the call.
TEST_F(MimeExport, HtmlIntoTextItemsLendsTheNameForTheCallOnly) {
  Connect();
  std::string name = "HtmlText";
  item_->ConvertToHTMLText(name.data(), "HTML", "", 0, nullptr);
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(session_->Globals->text_field_name, nullptr);
  std::string html;
  for (const testsupport::Bytes& value : testsupport::StoredValues(item_->Handle, "HtmlText")) {
    ASSERT_GE(value.size(), 2u);
    EXPECT_EQ(value[0] | value[1] << 8, plat::TYPE_TEXT);
    html.append(value.begin() + 2, value.end());
  }
  EXPECT_NE(html.find("Alpha words"), std::string::npos) << html;
}

// With the default handler, sequence 0 starts the "ActOnText" cache afresh
// and a later sequence appends to it.
TEST_F(MimeExport, GenerationSequenceZeroStartsTheCacheAfresh) {
  Connect();
  std::vector<char> buffer(65406, '\0');
  auto generate = [&](int sequence) {
    uint32_t length = static_cast<uint32_t>(buffer.size());
    item_->GenerateMIMEForRTItem(sequence, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length,
                                 nullptr, nullptr, nullptr, nullptr);
    std::vector<char> cached(400000, '\0');
    const uint32_t size = session_->CopyFromCachedStuff(static_cast<uint32_t>(cached.size()), "ActOnText",
                                                        cached.data());
    return CountOf(std::string(cached.data(), size), "MIME-Version: 1.0");
  };
  EXPECT_EQ(generate(0), 1u);
  EXPECT_EQ(generate(1), 2u);
  EXPECT_EQ(generate(0), 1u);
}

// For any set of real notes: every composite item written as a message and
// as a web archive parses without defects, and its HTML part holds the
// item's words. The items in four shards, so that the runs go side by side.
// The form of the fixture notes whose sampled words are all hidden.
constexpr char kHiddenWordsForm[] = "HCL-TECH-SOFTWARE+domino-jnx/0044";
class MimeExportOnFixtures : public MimeExport, public ::testing::WithParamInterface<int> {};
constexpr int kExportShards = 4;

TEST_P(MimeExportOnFixtures, RealNotesParseWithTheirText) {
  if (testsupport::FixtureNotes().empty()) GTEST_SKIP() << "no fixture notes (TARNO_FIXTURES)";
  std::vector<std::string> requests;
  std::vector<std::string> folders;  // the note of each request
  int n = 0;
  const std::vector<testsupport::FixtureComposite> composites =
      testsupport::FixtureComposites(testsupport::FixtureNotes());
  for (size_t b = size_t(GetParam()); b < composites.size(); b += kExportShards) {
    const testsupport::FixtureComposite& composite = composites[b];
    note_id_ = db_.AddDocument(composite.note->items);
    item_.reset();
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    if (item_->Connect("", db_.path().c_str(), note_id_, composite.item_name.c_str(), 0, "") != 0) continue;
    KavelRTChunk* chunk = item_->DefineChunk("Everything");
    std::vector<char> plain(65536, '\0');
    chunk->GetTextValue(nullptr, plain.data(), static_cast<uint32_t>(plain.size() - 1), 0, "");
    std::string words;
    std::istringstream in(plat::LmbcsToUtf8(plain.data()));
    int taken = 0;
    for (std::string word; in >> word && taken < 8;) {
      bool plain_word = word.size() >= 4;
      for (char c : word) plain_word = plain_word && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
      if (!plain_word) continue;
      words += (taken++ ? "|" : "") + word;
    }
    for (const char* ext : {".eml", ".mht"}) {
      const std::string path = data_dir().File("real" + std::to_string(n++) + ext);
      item_->ExportToMIME(path.c_str(), nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
      requests.push_back(path + "\t" + words);
      folders.push_back(composite.note->folder);
    }
  }
  ASSERT_FALSE(requests.empty());
  const std::vector<std::string> parsed = Parse(requests);
  ASSERT_EQ(parsed.size(), requests.size());
  size_t without_words = 0;
  for (size_t i = 0; i < parsed.size(); ++i) {
    EXPECT_NE(parsed[i].find(" defects=- crlf=1 messages=1 missing="), std::string::npos)
        << requests[i] << "\n" << parsed[i];
    EXPECT_NE(parsed[i].find("text/html"), std::string::npos) << parsed[i];
    if (parsed[i].find("missing=-") == std::string::npos) {
      ++without_words;
      // The one form whose text value opens with words that all sit in its
      // first paragraph, which its paragraph definition hides both when
      // reading and when editing: the rendering leaves that paragraph out.
      EXPECT_EQ(folders[i], kHiddenWordsForm) << requests[i] << "\n" << parsed[i];
    }
  }
  // Every content ID the HTML names has its part, and each picture part
  // holds a picture of its type; in messages and in web archives alike.
  std::string input;
  std::vector<std::string> files;
  for (const std::string& r : requests) files.push_back(r.substr(0, r.find('\t')));
  for (const std::string& f : files) input += f + "\n";
  std::istringstream pictures(testsupport::RunPythonReference("tests/export/reference/mime_pictures.py", input,
                                                              data_dir().File("mime_pictures.txt")));
  // The converted bitmaps of paragraphs the rendering leaves out give parts
  // the HTML does not name: counted, not failed.
  size_t checked = 0, with_pictures = 0, with_unnamed = 0;
  for (std::string line; std::getline(pictures, line); ++checked) {
    EXPECT_NE(line.find("defects=- "), std::string::npos) << files[checked] << "\n" << line;
    EXPECT_NE(line.find(" duplicates=- "), std::string::npos) << files[checked] << "\n" << line;
    EXPECT_NE(line.find(" missing=- "), std::string::npos) << files[checked] << "\n" << line;
    EXPECT_NE(line.find(" magic=-"), std::string::npos) << files[checked] << "\n" << line;
    if (line.find(" pictures=0 ") == std::string::npos) ++with_pictures;
    if (line.find(" unnamed=- ") == std::string::npos) ++with_unnamed;
  }
  EXPECT_EQ(checked, files.size());
  RecordProperty("files_with_unnamed_pictures", static_cast<int>(with_unnamed));
  std::printf("real notes: %zu of %zu messages and web archives carry pictures, %zu have parts no HTML names\n",
              with_pictures, checked, with_unnamed);
  // Items whose HTML part holds none of the words their text value gives.
  RecordProperty("without_words", static_cast<int>(without_words));
  std::printf("real notes: %zu of %zu messages hold none of their sampled words\n", without_words, parsed.size());
}
INSTANTIATE_TEST_SUITE_P(Shards, MimeExportOnFixtures, ::testing::Range(0, kExportShards));

// That form's message leaves out only its hidden first paragraph (the
// field description "Identifies the profile's document ID ..."); the
// visible text that follows it is there.
TEST_F(MimeExport, RealFormLeavesOutOnlyItsHiddenParagraph) {
  const testsupport::FixtureComposite* form = nullptr;
  const std::vector<testsupport::FixtureNote> notes = testsupport::FixtureNotes();
  const std::vector<testsupport::FixtureComposite> composites = testsupport::FixtureComposites(notes);
  for (const testsupport::FixtureComposite& composite : composites)
    if (composite.note->folder == kHiddenWordsForm) form = &composite;
  if (!form) GTEST_SKIP() << "fixture note " << kHiddenWordsForm << " absent (TARNO_FIXTURES)";
  note_id_ = db_.AddDocument(form->note->items);
  session_ = std::make_unique<RAZAviZiredod>();
  item_ = std::make_unique<KavelRTItem>(session_.get());
  ASSERT_EQ(item_->Connect("", db_.path().c_str(), note_id_, form->item_name.c_str(), 0, ""), 0);
  const std::string text = Export("hidden.mht");
  EXPECT_EQ(item_->Status, 0);
  EXPECT_EQ(text.find("Identifies"), std::string::npos);
  EXPECT_NE(text.find("Activity Information"), std::string::npos) << text.substr(0, 4000);
}

// The HTML export of an item stored as MIME, without a FILE, hands the
// stored HTML to the "ActOnText" cache and writes no file.
TEST_F(MimeExport, HtmlOfAMimeItemWithoutAFileFillsTheCache) {
  using testsupport::MimeBodyPart;
  const testsupport::MimePart html = MimeBodyPart("Content-Type: text/html\r\n", "<p>Stored words</p>");
  const plat::NOTEID id = db_.AddDocument({testsupport::MimePartItem("Body", html)});
  testsupport::OpenNote note(db_.handle(), id);
  session_ = std::make_unique<RAZAviZiredod>();
  KavelRTItem item(session_.get());
  ASSERT_EQ(item.ConnectMimeBackend(note.handle(), "Body", 0, nullptr), 0);
  const std::string path = data_dir().File("stored.htm");
  item.ExportToHTML(path.c_str(), "HTML", "", 0, nullptr);
  EXPECT_EQ(item.Status, 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_NE(CachedText().find("Stored words"), std::string::npos);
}

// These options give their header's whole line, header name included.
TEST_F(MimeExport, WholeLineOptionsAreWrittenAsGiven) {
  Connect();
  const std::string text = Export("w.eml", "ExpMimeVer=Bogus MimeTrack='X-MIMETrack: mine' ExpUnsent=U1 ExpMimeOLE=O1");
  for (const char* line : {"\r\nBogus\r\n", "\r\nX-MIMETrack: mine\r\n", "\r\nU1\r\n", "\r\nO1\r\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
}

// A header held for a later envelope names no Bcc; an envelope ignores the
// option.
TEST_F(MimeExport, AHeldJournalHeaderWritesNoBccUnlessAnEnvelopeIsAsked) {
  Connect();
  std::string text = Export("j.eml", "CacheJournalHeader=1 DefaultBCC=b@x.org");
  EXPECT_EQ(text.find("Bcc:"), std::string::npos) << text;
  Connect();
  text = Export("k.eml", "Envelope=1 CacheJournalHeader=1 DefaultBCC=b@x.org");
  EXPECT_NE(text.find("Bcc: b@x.org"), std::string::npos) << text;
}

// SkipHTML=Yes leaves the HTML part out of a file, not out of the caller's
// buffer.
TEST_F(MimeExport, SkipHtmlLeavesOutTheHtmlPartExceptForTheCaller) {
  Connect();
  std::string text = Export("s.eml", "SkipHTML=Yes");
  EXPECT_EQ(text.find("Alpha words"), std::string::npos) << text;
  EXPECT_EQ(text.find("Content-type: text/html; charset"), std::string::npos) << text;
  Connect();
  EXPECT_NE(GenerateIntoCache("SkipHTML=Yes").find("Alpha words"), std::string::npos);
}

// A positive part number still gets the message's headers.
TEST_F(MimeExport, APositivePartNumberStillWritesTheHeaders) {
  Connect();
  const std::string text = GenerateIntoCache("", 3);
  EXPECT_EQ(text.rfind("From: ", 0), 0u) << text;
  EXPECT_NE(text.find("MIME-Version: 1.0"), std::string::npos) << text;
}

// Each part an export declares a character set for reads, as that set, to
// the note's text: a message's calendar part (its entry is UTF-8 whatever
// the HTML part declares), a plain-text rendering under the charset= its
// part declares (characters the set cannot hold become "?"; with none named,
// a text beyond ASCII is declared and written as UTF-8), and the title
// of a page (characters beyond Latin-1 as references, not U+FFFD). The note
// holds its text in the platform's set, € and 漢 as multi-byte sequences.
TEST_F(MimeExport, EveryPartReadsAsItsDeclaredCharacterSet) {
  const std::string text = "e\xC3\xA9 \xC3\xBC \xC3\x9F \xE2\x82\xAC \xE6\xBC\xA2";  // "eé ü ß € 漢"
  const std::string stored = plat::Utf8ToLmbcs(text);
  ASSERT_NE(stored.find("\x10\x8A\xBF"), std::string::npos);  // 漢 as a group sequence
  std::vector<ItemSpec> items = Appointment();
  items[1] = TextItem("Subject", stored);
  Connect(items, CdStream::TextParagraphs({stored}));
  const struct {
    const char* name;
    const char* markup;  // null: the HTML page export
    const char* options;
    const char* generation;
    const char* what;
    std::string expected;  // found in the text read
  } cases[] = {
      {"calendar.eml", "HTML", "", "", "text/calendar", "SUMMARY:" + text},
      {"calendar_latin1.eml", "HTML", "charset=iso-8859-1", "", "text/calendar", "SUMMARY:" + text},
      {"plain_utf8.eml", "Plain Text", "charset=utf-8", "", "text/html", text},
      {"plain_latin1.eml", "Plain Text", "charset=iso-8859-1", "", "text/html", "e\xC3\xA9 \xC3\xBC \xC3\x9F ? ?"},
      // No set named: the text goes beyond ASCII, so the part declares UTF-8.
      {"plain_ascii.eml", "Plain Text", "", "", "text/html", text},
      {"plain_ascii_qp.eml", "Plain Text", "QuotedPrintable=Yes", "", "text/html", text},
      // HTML rendered in UTF-8 by the generation options alone.
      {"html_utf8.eml", "HTML", "", "Charset=UTF-8", "text/html", text},
      {"page.htm", nullptr, "", "", "title", text},
  };
  std::string requests;
  for (const auto& c : cases) {
    const std::string path = data_dir().File(c.name);
    if (c.markup)
      item_->ExportToMIME(path.c_str(), nullptr, nullptr, c.markup, c.options, 0, c.generation, 0, nullptr);
    else
      item_->ExportToHTML(path.c_str(), "HTML", c.options, 0, nullptr);
    ASSERT_EQ(item_->Status, 0) << c.name;
    requests += path + "\t" + c.what + "\n";
  }
  std::istringstream read(testsupport::RunPythonReference("tests/export/reference/mime_declared_texts.py", requests,
                                                          data_dir().File("declared.txt")));
  for (const auto& c : cases) {
    std::string line;
    ASSERT_TRUE(std::getline(read, line)) << c.name;
    EXPECT_NE(line.find(Hex(c.expected)), std::string::npos) << c.name << ": " << line;
  }
}

// The plain-text alternative under the export's own header (no charset=,
// no AltMimeHeader=) declares and holds UTF-8 when its text goes beyond
// ASCII, in note items, in the caller's buffer and in the JSON form; a
// pure-ASCII text keeps its us-ascii header as it was.
TEST_F(MimeExport, ThePlainTextPartBeyondAsciiDeclaresUtf8) {
  const std::string text = "e\xC3\xA9 \xE2\x82\xAC \xE6\xBC\xA2";  // "eé € 漢"
  const std::string stored = plat::Utf8ToLmbcs(text);
  for (const int target : {0, 1, 2}) {  // note items, the buffer, the buffer's JSON form
    SCOPED_TRACE(target);
    Connect({CompositeItem("Summary", CdStream::TextParagraphs({stored}))}, CdStream::TextParagraphs({"Plain"}));
    const std::string path = data_dir().File("plain-beyond-" + std::to_string(target) + ".eml");
    if (target == 0) {
      ConvertIntoFile("AltMimeField=Summary", path);
    } else {
      std::ofstream(path, std::ios::binary)
          << GenerateIntoCache(target == 1 ? "AltMimeField=Summary" : "JSON=Yes AltMimeField=Summary");
    }
    if (target == 2) {
      const std::vector<std::string> members = JsonMembers({path});
      ASSERT_EQ(members.size(), 1u);
      EXPECT_NE(members[0].find("text/plain; charset=\"UTF-8\"|quoted-printable|"), std::string::npos) << members[0];
      continue;
    }
    std::istringstream read(testsupport::RunPythonReference("tests/export/reference/mime_declared_texts.py",
                                                            path + "\ttext/plain\n", data_dir().File("declared.txt")));
    std::string line;
    ASSERT_TRUE(std::getline(read, line));
    EXPECT_NE(line.find(Hex(text)), std::string::npos) << line;
  }
  Connect({CompositeItem("Summary", CdStream::TextParagraphs({"Gamma"}))});
  EXPECT_NE(GenerateIntoCache("AltMimeField=Summary").find("Content-type: text/plain; charset=\"us-ascii\"\r\n\r\n"),
            std::string::npos);
  Connect();
  const std::string path = data_dir().File("plain-ascii.eml");
  item_->ExportToMIME(path.c_str(), nullptr, nullptr, "Plain Text", "", 0, "", 0, nullptr);
  EXPECT_NE(ReadFile(path).find("Content-type: text/html; charset=\"us-ascii\"\r\n\r\nAlpha words"), std::string::npos)
      << ReadFile(path);
}

}  // namespace
