// Notes text of many scripts, stored in the Notes character set as real
// notes hold it, through every export of a document: the message file, the
// HTML page, the calendar entry and the book. Each output is read back by
// its own reader (the email parser, icalendar, the page by its declared
// character set, the book's pages and epubcheck), and every word is there.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/timedate.h"
#include "tests/support/non_latin_notes.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::FixtureNote;
using testsupport::NonLatinWords;

constexpr char kEpubCheckJar[] = "/usr/share/java/epubcheck.jar";

// The words become one field of a tab-separated request line, as {"a", "b"} gives "a|b", so no
// word may hold a tab or a line break.
std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : "|") + w;
  return out;
}

class NonLatinExports : public testsupport::DataDirTest {
 protected:
  NonLatinExports() : db_("non_latin.nsf"), session_(std::make_unique<RAZAviZiredod>()) {}

  // The note in the database as an appointment starting 2026-03-01 14:05 UTC.
  plat::NOTEID Add(const FixtureNote& note, bool appointment) {
    // A copy, because the fixture note is const and is added twice, first with its own form and
    // then as an appointment.
    std::vector<testsupport::ItemSpec> items = note.items;
    if (appointment)
      for (testsupport::ItemSpec& item : items)
        if (item.name == "Form") item = testsupport::TextItem("Form", "Appointment");
    const plat::NOTEID id = db_.AddNote({note.note_class, items});
    if (appointment) {
      // The start time is set on the stored note, and NoteUpdate has to write it before this
      // handle closes, so that the item connected later by ID finds it.
      testsupport::OpenNote open(db_.handle(), id);
      plat::TimeFields f;
      f.year = 2026, f.month = 3, f.day = 1, f.hour = 14, f.minute = 5, f.second = 0;
      f.zone_minutes = 0;
      plat::TIMEDATE td{};
      EXPECT_EQ(plat::TimeFromFields(&f, &td), 0);
      EXPECT_EQ(plat::ItemSetTime(open.handle(), "StartDateTime", &td), 0);
      EXPECT_EQ(plat::NoteUpdate(open.handle(), 0), 0);
    }
    return id;
  }

  // The EXPECT does not end the function, as a gtest ASSERT needs a void one: a failed Connect is
  // reported and the item still comes back. Callers must drop the item before the fixture's
  // session goes.
  std::unique_ptr<KavelRTItem> Item(plat::NOTEID id) {
    auto item = std::make_unique<KavelRTItem>(session_.get());
    EXPECT_EQ(item->Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
    return item;
  }

  testsupport::TestDatabase db_;
  std::unique_ptr<RAZAviZiredod> session_;
};

TEST_F(NonLatinExports, EveryReaderReadsEveryWord) {
  const std::string words = Joined(NonLatinWords());
  // The memo's subject holds the first four words.
  const std::string subject = Joined({NonLatinWords().begin(), NonLatinWords().begin() + 4});
  // All notes' requests go to the Python script in one run. Its answer on line i belongs to
  // request i, so the list must not be reordered in between.
  std::vector<std::string> requests;
  std::vector<std::string> books;
  int n = 0;
  for (const FixtureNote& note : testsupport::NonLatinFixtureNotes()) {
    SCOPED_TRACE(note.folder);
    const std::string base = data_dir().File("note" + std::to_string(n++));
    {
      auto item = Item(Add(note, false));
      for (const char* ext : {".eml", ".mht"}) {
        item->ExportToMIME((base + ext).c_str(), nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
        EXPECT_EQ(item->Status, 0) << ext;
        requests.push_back(std::string("mime\t") + base + ext + "\t" + words);
        requests.push_back(std::string("mime-subject\t") + base + ext + "\t" + subject);
      }
      for (const char* markup : {"HTML", "XHTML"}) {
        // The markup is part of the name, as in note0.HTML.htm and note0.XHTML.htm, so the second
        // page does not overwrite the first before both are read at the end.
        const std::string page = base + "." + markup + ".htm";
        item->ExportToHTML(page.c_str(), markup, "", 0, nullptr);
        EXPECT_EQ(item->Status, 0) << markup;
        requests.push_back("html\t" + page + "\t" + words);
      }
      item->ExportToEPub((base + ".epub").c_str(), "", "", 0, nullptr);
      EXPECT_EQ(item->Status, 0);
      requests.push_back("epub\t" + base + ".epub\t" + words);
      books.push_back(base + ".epub");
    }
    auto entry = Item(Add(note, true));
    // The test owns the stream and closes it before the script runs, so that buffered text reaches
    // the file.
    std::FILE* file = std::fopen((base + ".ics").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    int first = 1;
    entry->GenerateICSForRTItem("", "", 0, "", 0, nullptr, nullptr, file, &first, nullptr, 1);
    std::fclose(file);
    EXPECT_EQ(entry->Status, 0);
    requests.push_back("ical\t" + base + ".ics\t" + words);
    requests.push_back("ical-summary\t" + base + ".ics\t" + subject);
  }
  std::string input;
  for (const std::string& r : requests) input += r + "\n";
  const std::string out =
      testsupport::RunPythonReference("tests/export/reference/non_latin_check.py", input, data_dir().File("check.txt"));
  std::istringstream lines(out);
  size_t i = 0;
  for (std::string line; std::getline(lines, line); ++i) {
    // An extra line of output would index past the last request, so the test stops here; too few
    // lines are caught by the count after the loop.
    ASSERT_LT(i, requests.size()) << out;
    EXPECT_EQ(line, "missing=-") << requests[i];
  }
  EXPECT_EQ(i, requests.size()) << out;
  // GTEST_SKIP leaves the test, so this stands after all the checks that do without java.
  if (!std::ifstream(kEpubCheckJar).good() || std::system("java -version >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "epubcheck (java) is not installed";
  for (const std::string& book : books) {
    std::string verdict;
    if (std::FILE* pipe = popen(("java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC -jar " + std::string(kEpubCheckJar) +
                                 " -q '" + book + "' 2>&1").c_str(), "r")) {
      char chunk[512];
      while (std::fgets(chunk, sizeof chunk, pipe)) verdict += chunk;
      pclose(pipe);
    }
    // Text with ERROR or FATAL in it fails the book; other messages, such as warnings, pass.
    EXPECT_EQ(verdict.find("ERROR"), std::string::npos) << verdict;
    EXPECT_EQ(verdict.find("FATAL"), std::string::npos) << verdict;
  }
}

}  // namespace
