// A mail file read into a note: header lines joined, the mapped headers as
// items, the parts of the multipart body as part items that write out as
// the message's parts again; the refusals of a missing path, note or file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "export/export.h"
#include "export/mime_export.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/charset.h"
#include "session/session.h"
#include "tests/support/cd_stream.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

class MailFile : public testsupport::DataDirTest {
 protected:
  MailFile() : db_("mail.nsf") {}

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = data_dir().File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::string Text(plat::NOTEHANDLE note, const char* item) {
    char text[512] = {};
    (void)plat::ItemGetText(note, item, text, sizeof text);
    return text;
  }

  testsupport::TestDatabase db_;
  RAZAviZiredod session_;
};

std::string Written(std::FILE* file) {
  std::string text(8192, '\0');
  std::rewind(file);
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  return text;
}

TEST_F(MailFile, ReadingContinuationLines) {
  const std::string path = Write("lines.txt", "Subject: one\n  two\n\tthree\nNext: x\n");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  int ahead = 0;
  ASSERT_NE(ReadMimeHeaderLine(&session_, file, &ahead), nullptr);
  EXPECT_EQ(std::string(session_.ReturnArea, session_.ReturnLength), "Subject: one\ntwo\nthree\n");
  EXPECT_STREQ(ReadMimeHeaderLine(&session_, file, &ahead), "Next: x\n");
  EXPECT_EQ(ReadMimeHeaderLine(&session_, file, &ahead), nullptr);
  std::fclose(file);

  const std::string body = Write("body.txt", "a\nb\nc\n--b1\nafter\n");
  file = std::fopen(body.c_str(), "rb");
  char out[128] = {};
  int all_kept = 1;
  ahead = 0;
  EXPECT_EQ(ReadMimePartBody(&session_, file, &ahead, out, &all_kept), 6u);
  EXPECT_STREQ(out, "a\nb\nc\n");
  EXPECT_EQ(all_kept, 1);
  EXPECT_STREQ(ReadMimeHeaderLine(&session_, file, &ahead), "--b1\n");
  std::fclose(file);
}

// A part's body keeps its lines as they stand: an indented line is not a
// header's continuation, and a signature's "-- " line, which opens no part,
// neither ends the body nor loses the text after it.
TEST_F(MailFile, APartBodyKeepsItsLinesAsTheyStand) {
  const std::string body = Write("indented.txt", "a\n  b\n\tc\n--b1\n");
  std::FILE* file = std::fopen(body.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char out[128] = {};
  int all_kept = 1;
  int ahead = 0;
  EXPECT_EQ(ReadMimePartBody(&session_, file, &ahead, out, &all_kept), 9u);
  EXPECT_STREQ(out, "a\n  b\n\tc\n");
  EXPECT_STREQ(ReadMimeHeaderLine(&session_, file, &ahead), "--b1\n");
  std::fclose(file);

  const std::string path = Write("signed.eml",
                                 "From someone\nFrom: a@b.example\nContent-Type: multipart/mixed; boundary=\"mix1\"\n\n"
                                 "--mix1\nContent-Type: text/plain\n\nline one\n    indented two\n-- \nsignature\n"
                                 "--mix1--\n");
  testsupport::OpenNote note(db_.handle(), db_.AddDocument({}));
  ASSERT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str()), 0);
  std::FILE* written = std::tmpfile();
  ASSERT_EQ(WriteMIMEItemsToFile(&session_, note.handle(), "Body", written, 0), 0);
  const std::string text = Written(written);
  EXPECT_NE(text.find("\nline one\n    indented two\n-- \nsignature\n--mix1--"), std::string::npos) << text;
}

TEST_F(MailFile, AMailFileBecomesItemsAndParts) {
  std::ifstream corpus(std::string(TARNO_SOURCE_DIR) + "/fuzz/corpus/mime_file/mail_multipart", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(corpus)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  const std::string path = Write("mail.eml", text);
  const plat::NOTEID id = db_.AddDocument({});
  testsupport::OpenNote note(db_.handle(), id);
  ASSERT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str()), 0);
  EXPECT_EQ(Text(note.handle(), "SendTo"), "jane@example.com, bob@example.com");
  EXPECT_EQ(Text(note.handle(), "CopyTo"), "carl@example.com");
  EXPECT_EQ(Text(note.handle(), "Subject"), "A long\nsubject line");
  EXPECT_FALSE(plat::ItemIsPresent(note.handle(), "X-Other", 7));
  const auto parts = testsupport::StoredValues(note.handle(), "Body");
  ASSERT_EQ(parts.size(), 4u);  // the message's type, two parts, the closing
  std::FILE* out = std::tmpfile();
  ASSERT_EQ(WriteMIMEItemsToFile(&session_, note.handle(), "Body", out, 0), 0);
  std::string written(4096, '\0');
  std::rewind(out);
  written.resize(std::fread(written.data(), 1, written.size(), out));
  std::fclose(out);
  EXPECT_NE(written.find("Content-Type: text/plain\n\nFirst line\nSecond line\n--mix1\nContent-Type: application/octet-stream\n"), std::string::npos)
      << written;
  EXPECT_NE(written.find("Content-Disposition: attachment; filename=\"a.bin\"\n\nQUJD\n"), std::string::npos);
  EXPECT_NE(written.find("--mix1--"), std::string::npos);
}

// A header line longer than the line buffer stays one line: a "To:" in the
// tail of a long subject names no recipient.
TEST_F(MailFile, ALongHeaderLineStaysOneLine) {
  // The line buffer takes 4,095 bytes at a time: "To:" begins the second piece.
  const std::string subject = "Subject: " + std::string(kScratchTextSize - 1 - 9, 's') + "To: mallory@example.com\n";
  const std::string path = Write("long.eml", "From x\n" + subject +
                                                  "To: jane@example.com\n"
                                                  "Content-Type: multipart/mixed; boundary=\"b1\"\n\n--b1\n"
                                                  "Content-Type: text/plain\n\nbody\n--b1--\n");
  const plat::NOTEID id = db_.AddDocument({});
  testsupport::OpenNote note(db_.handle(), id);
  ASSERT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str()), 0);
  EXPECT_EQ(Text(note.handle(), "SendTo"), "jane@example.com");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  int ahead = 0;
  ASSERT_NE(ReadMimeHeaderLine(&session_, file, &ahead), nullptr);  // the "From " line
  ASSERT_NE(ReadMimeHeaderLine(&session_, file, &ahead), nullptr);
  EXPECT_EQ(std::string(session_.ReturnArea, session_.ReturnLength), subject);
  std::fclose(file);
}

// What does not fit whole is not stored cut under an answer of success: a
// part body past the part's size and a header line past the line's size
// fail the import, and the note is not updated.
TEST_F(MailFile, WhatDoesNotFitWholeFailsTheImport) {
  const std::string head = "From x\nSubject: s\nContent-Type: multipart/mixed; boundary=\"b1\"\n\n--b1\n"
                           "Content-Type: text/plain\n\n";
  std::string long_body;
  while (long_body.size() < 70000) long_body += std::string(69, 'b') + "\n";
  const struct {
    const char* label;
    std::string text;
  } cases[] = {
      {"long body", head + long_body + "--b1--\n"},
      {"long header", "From x\nSubject: " + std::string(70000, 's') + "\n" + head.substr(7) + "b\n--b1--\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = Write("big.eml", c.text);
    const plat::NOTEID id = db_.AddDocument({});
    {
      testsupport::OpenNote note(db_.handle(), id);
      EXPECT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str()), kStatusValueTooLarge);
    }
    testsupport::OpenNote stored(db_.handle(), id);
    EXPECT_TRUE(testsupport::StoredValues(stored.handle(), "Body").empty());
  }
  // A body just within the size is kept whole.
  const std::string fits = long_body.substr(0, 63000);
  const std::string path = Write("fits.eml", head + fits + "--b1--\n");
  const plat::NOTEID id = db_.AddDocument({});
  testsupport::OpenNote note(db_.handle(), id);
  ASSERT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str()), 0);
  bool found = false;
  for (const testsupport::Bytes& value : testsupport::StoredValues(note.handle(), "Body"))
    found = found || std::string(value.begin(), value.end()).find(fits) != std::string::npos;
  EXPECT_TRUE(found);
}

// An item that cannot be written (any one allocation of the import failing)
// fails the import: an answer of success holds every header and part.
TEST_F(MailFile, AnItemNotWrittenFailsTheImport) {
  std::ifstream corpus(std::string(TARNO_SOURCE_DIR) + "/fuzz/corpus/mime_file/mail_multipart", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(corpus)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  const std::string path = Write("mail.eml", text);
  uint64_t count = 0;
  {
    testsupport::OpenNote note(db_.handle(), db_.AddDocument({}));
    plat::CountAllocations();
    const uint16_t status = ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str());
    count = plat::AllocationsSeen();
    plat::DisarmAllocFailure();
    ASSERT_EQ(status, 0);
  }
  ASSERT_GT(count, 0u);
  size_t failed = 0;
  for (uint64_t n = 0; n < count; ++n) {
    SCOPED_TRACE(n);
    testsupport::OpenNote note(db_.handle(), db_.AddDocument({}));
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const uint16_t status = ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str());
    plat::DisarmAllocFailure();
    if (status) {
      ++failed;
      continue;
    }
    EXPECT_EQ(Text(note.handle(), "SendTo"), "jane@example.com, bob@example.com");
    EXPECT_EQ(Text(note.handle(), "CopyTo"), "carl@example.com");
    EXPECT_EQ(Text(note.handle(), "Subject"), "A long\nsubject line");
    EXPECT_EQ(testsupport::StoredValues(note.handle(), "Body").size(), 4u);  // the type, two parts, the closing
  }
  EXPECT_GT(failed, 0u);
}

TEST_F(MailFile, RefusalsAndFilesWithoutAType) {
  const plat::NOTEID id = db_.AddDocument({});
  testsupport::OpenNote note(db_.handle(), id);
  EXPECT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), ""), kStatusBadArgument);
  EXPECT_EQ(ImportMimeFileToNote(&session_, 0, 0, "x.eml"), kStatusBadArgument);
  EXPECT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), data_dir().File("absent.eml").c_str()), 275);
  const std::string path = Write("plain.eml", "Subject: no From line\nContent-Type: text/plain\n\nbody\n");
  EXPECT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str()), 0);
  EXPECT_FALSE(plat::ItemIsPresent(note.handle(), "Body", 4));
}

TEST_F(MailFile, ItemsOfOneNameJoinedAsHeaderText) {
  using testsupport::NumberItem;
  using testsupport::TextItem;
  using testsupport::TextListItem;
  const plat::NOTEID id = db_.AddDocument({TextItem("$MIMETrack", "Itemize by SMTP"), NumberItem("$MIMETrack", 2.5),
                                           TextListItem("$MIMETrack", {"a", "b"}),
                                           testsupport::CompositeItem("$MIMETrack", testsupport::CdStream::TextParagraphs({"x"})),
                                           TextItem("Other", "o")});
  testsupport::OpenNote note(db_.handle(), id);
  char out[4096] = "kept";
  EXPECT_EQ(ConcatenateItemText(note.handle(), "Absent", "P: ", ";", "\r\n", "?", out, sizeof out), 0);
  EXPECT_STREQ(out, "kept");
  EXPECT_EQ(ConcatenateItemText(note.handle(), "$MIMETrack", "X-MIMETrack: ", ";", "\r\n", "<none>", out, sizeof out), 0);
  EXPECT_STREQ(out, "X-MIMETrack: Itemize by SMTP\r\nX-MIMETrack: 2.5\r\nX-MIMETrack: a;b\r\nX-MIMETrack: <none>");
  char small[20] = {};
  EXPECT_EQ(ConcatenateItemText(note.handle(), "$MIMETrack", "X-MIMETrack: ", ";", "\r\n", "<none>", small, sizeof small), 0);
  EXPECT_STREQ(small, "X-MIMETrack: Itemiz");
  // The room ends inside a Notes character of three bytes: it is left out whole.
  const plat::NOTEID wide =
      db_.AddDocument({TextItem("$MIMETrack", "abc" + plat::Utf8ToLmbcs("\xE6\x97\xA5"))});
  testsupport::OpenNote wide_note(db_.handle(), wide);
  char six[6] = {};
  EXPECT_EQ(ConcatenateItemText(wide_note.handle(), "$MIMETrack", "", ";", "\r\n", "?", six, sizeof six), 0);
  EXPECT_STREQ(six, "abc");
}

TEST_F(MailFile, PlainItemsAsHeaderLines) {
  using testsupport::NumberItem;
  using testsupport::TextItem;
  using testsupport::TextListItem;
  const std::string long_name = "X_" + std::string(70, 'a');
  const plat::NOTEID id = db_.AddDocument(
      {TextItem("X_Priority", "3", 0), TextListItem("Categories", {"one", "two"}), TextItem("SendTo", "a@b.example"),
       TextItem("received", "by x"), TextItem("Summary", "s"), TextItem("Flagged", "f", plat::ITEM_SUMMARY | plat::ITEM_NAMES),
       TextItem("X_Flagged", "g", plat::ITEM_NAMES), NumberItem(long_name, 1, 0),
       TextItem("Broken", "one\r\nBcc: victim@example.com", 0), TextItem("Twice", "first", 0),
       TextItem("Twice", "second", 0), testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"x"}))});
  testsupport::OpenNote note(db_.handle(), id);
  std::FILE* file = std::tmpfile();
  ASSERT_EQ(WriteItemsAsMimeHeaders(note.handle(), file), 0);
  const std::string text = Written(file);
  EXPECT_EQ(text,
            "X-Priority: 3\r\n"
            "X-Notes-Item: one,two;\r\n name=Categories\r\n"
            "X-Notes-Item: s;\r\n name=Summary\r\n"
            "X-Notes-Item: f;\r\n flags=64; name=Flagged\r\n"
            "X-Flagged: g;\r\n flags=64\r\n"
            "X-" + std::string(62, 'a') + ": 1\r\n"
            "X-Notes-Item: one  Bcc: victim@example.com;\r\n name=Broken\r\n"
            "X-Notes-Item: first;\r\n name=Twice\r\n"
            "X-Notes-Item: second;\r\n name=Twice\r\n");
  char long_value[300];
  std::memset(long_value, 'v', sizeof long_value);
  const plat::NOTEID other = db_.AddDocument({TextItem("Long", std::string(long_value, sizeof long_value), 0)});
  testsupport::OpenNote second(db_.handle(), other);
  file = std::tmpfile();
  ASSERT_EQ(WriteItemsAsMimeHeaders(second.handle(), file), 0);
  EXPECT_EQ(Written(file), "X-Notes-Item: " + std::string(200, 'v') + ";\r\n name=Long\r\n");
}

// Field names with characters outside ASCII: a header name keeps only
// the characters a header name may hold, and the name parameter carries the
// name in UTF-8, so the head still reads as a head with the names intact.
TEST_F(MailFile, FieldNamesOutsideAsciiKeepTheHeadReadable) {
  const std::string name = plat::Utf8ToLmbcs("Gr\xC3\xB6\xC3\x9F" "e");
  const plat::NOTEID id = db_.AddDocument(
      {testsupport::TextItem("X_" + name, "v", 0), testsupport::TextItem(name, "w", 0)});
  testsupport::OpenNote note(db_.handle(), id);
  std::FILE* file = std::tmpfile();
  ASSERT_EQ(WriteItemsAsMimeHeaders(note.handle(), file), 0);
  const std::string head = Written(file);
  EXPECT_EQ(head, "X-Gre: v\r\nX-Notes-Item: w;\r\n name==?UTF-8?B?R3LDtsOfZQ==?=\r\n");
  const std::string path = data_dir().File("fields.eml");
  std::ofstream(path, std::ios::binary) << "MIME-Version: 1.0\r\n" << head
                                        << "Content-Type: text/plain\r\n\r\nbody\r\n";
  const std::string verdict = testsupport::RunPythonReference("tests/export/reference/mime_check.py", path + "\n",
                                                              data_dir().File("check.txt"));
  EXPECT_EQ(verdict, "text/plain defects=- crlf=1 messages=1 missing=-\n");
}

// A value is cut to its 200 bytes between two Notes characters: a
// character that would be cut in two is left out whole.
TEST_F(MailFile, AHeaderValueIsCutBetweenCharacters) {
  for (const char* last : {"\xCE\xA9", "\xE6\x97\xA5"}) {  // two and three bytes in the Notes set
    SCOPED_TRACE(last);
    const plat::NOTEID id =
        db_.AddDocument({testsupport::TextItem("Long", std::string(199, 'a') + plat::Utf8ToLmbcs(last), 0)});
    testsupport::OpenNote note(db_.handle(), id);
    std::FILE* file = std::tmpfile();
    ASSERT_EQ(WriteItemsAsMimeHeaders(note.handle(), file), 0);
    EXPECT_EQ(Written(file), "X-Notes-Item: " + std::string(199, 'a') + ";\r\n name=Long\r\n");
  }
}

// Parts nested under another boundary keep their own delimiter lines and
// the message's content type comes first, so the note's parts write out as
// the message's tree again; a boundary longer than 131 characters, and one
// that begins another, still delimit only their own parts.
TEST_F(MailFile, NestedPartsWriteOutAsTheirTree) {
  for (const std::string& outer : {std::string("mix"), std::string(140, 'm')}) {
    SCOPED_TRACE(outer.size());
    const std::string inner = outer + "_alt";
    const std::string mail =
        "From x\nSubject: nested\nContent-Type: multipart/mixed; boundary=\"" + outer + "\"\n\npreamble\n"
        "--" + outer + "\nContent-Type: multipart/alternative; boundary=\"" + inner + "\"\n\n"
        "--" + inner + "\nContent-Type: text/plain\n\nplain\n"
        "--" + inner + "\nContent-Type: text/html\n\n<p>html</p>\n"
        "--" + inner + "--\n"
        "--" + outer + "\nContent-Type: application/octet-stream\n"
        "Content-Disposition: attachment; filename=\"a.bin\"\n\nQUJD\n"
        "--" + outer + "--\n";
    const std::string path = Write("nested.eml", mail);
    testsupport::OpenNote note(db_.handle(), db_.AddDocument({}));
    ASSERT_EQ(ImportMimeFileToNote(&session_, 0, note.handle(), path.c_str()), 0);
    std::FILE* written = std::tmpfile();
    ASSERT_EQ(WriteMIMEItemsToFile(&session_, note.handle(), "Body", written, 0), 0);
    const std::string text = Written(written);
    const std::string out = data_dir().File("nested_out.eml");
    std::ofstream(out, std::ios::binary) << "MIME-Version: 1.0\r\n" << text;
    const std::string verdict = testsupport::RunPythonReference("tests/export/reference/mime_check.py", out + "\n",
                                                                data_dir().File("check.txt"));
    EXPECT_EQ(verdict.substr(0, verdict.find(" crlf=")),
              "multipart/mixed(multipart/alternative(text/plain,text/html),application/octet-stream) defects=-")
        << text;
  }
}

}  // namespace
