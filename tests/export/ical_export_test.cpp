// The iCalendar export of calendar documents: time zones, the calendar's
// head and end across documents, the component by form, summaries, dates
// in a zone and in UTC, UIDs, link icons and attachments as ATTACH
// properties, escaping, folding and line ends, and what the icalendar
// package makes of the files.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <cstring>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelCollection.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/export/export.h"
#include "copy/copy.h"
#include "export/export.h"
#include "export/file_type_icons.h"
#include "export/ical_text.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/companion.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "session/session.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;
using testsupport::CompositeItem;
using testsupport::ItemSpec;
using testsupport::TextItem;
using testsupport::NumberItem;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

size_t CountOf(const std::string& text, const std::string& word) {
  size_t count = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

constexpr char kEastern[] = "Z=5$DO=1$DL=3 2 1 11 1 1$ZX=18$ZN=Eastern";

bool HavePythonICalendar() {
  return std::system((testsupport::PythonCommand() + " -c 'import icalendar' 2>/dev/null").c_str()) == 0;
}

class ICalExport : public testsupport::DataDirTest {
 protected:
  ICalExport() : db_("ical.nsf"), session_(std::make_unique<RAZAviZiredod>()) {}
  ~ICalExport() override {
    if (zones_) FreeICalNodeList(session_.get(), zones_);
  }

  // A document with the items, a two-paragraph body and, when given, a
  // start time 2026-03-01 14:05:09 in the zone (minutes east of GMT).
  plat::NOTEID AddDocument(std::vector<ItemSpec> items, int start_zone = 1, const CdStream* body = nullptr) {
    items.push_back(CompositeItem("Body", body ? *body : CdStream::TextParagraphs({"Alpha, words", "Beta"})));
    const plat::NOTEID id = db_.AddDocument(items);
    if (start_zone != 1) {
      testsupport::OpenNote note(db_.handle(), id);
      plat::TimeFields f;
      f.year = 2026, f.month = 3, f.day = 1, f.hour = 14, f.minute = 5, f.second = 9;
      f.zone_minutes = start_zone;
      plat::TIMEDATE td{};
      EXPECT_EQ(plat::TimeFromFields(&f, &td), 0);
      EXPECT_EQ(plat::ItemSetTime(note.handle(), "StartDateTime", &td), 0);
      EXPECT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
    }
    return id;
  }

  KavelRTItem* Item(plat::NOTEID id) {
    items_.push_back(std::make_unique<KavelRTItem>(session_.get()));
    EXPECT_EQ(items_.back()->Connect("", db_.path().c_str(), id, "Body", 0, ""), 0);
    return items_.back().get();
  }

  // Writes the documents as one calendar into a file; its text.
  // Options given with a length are handed over in a block of exactly that
  // length, without a terminator.
  std::string Export(const std::vector<plat::NOTEID>& ids, const std::string& name = "out.ics",
                     const char* options = "", bool shared_zones = false, uint16_t options_length = 0) {
    std::unique_ptr<char[]> block;
    if (options_length) {
      block.reset(new char[options_length]);
      std::memcpy(block.get(), options, options_length);
      options = block.get();
    }
    path_ = data_dir().File(name);
    std::FILE* file = std::fopen(path_.c_str(), "wb");
    EXPECT_NE(file, nullptr);
    int first = 1;
    for (size_t i = 0; i < ids.size(); ++i) {
      KavelRTItem* item = Item(ids[i]);
      if (shared_zones && !zones_) {
        zones_ = BuildTimeZoneEntry(session_.get(), item->Handle);
      }
      item->GenerateICSForRTItem("", options, options_length, "", 0, nullptr, nullptr, file, &first, zones_,
                                 i + 1 == ids.size());
      EXPECT_EQ(first, 0);
    }
    std::fclose(file);
    return ReadFile(path_);
  }

  // The document's entry written into a buffer; its text.
  std::string BufferedEntry(plat::NOTEID id) {
    KavelRTItem* item = Item(id);
    item->Everything = item->DefineChunk("Everything");
    std::vector<char> buffer(16384, '\0');
    int first = 1;
    EXPECT_EQ(WriteICalendarEntry(item, buffer.data(), static_cast<uint32_t>(buffer.size()), nullptr, 1, "", &first,
                                  0, nullptr, 1, nullptr),
              0);
    return buffer.data();
  }

  // The icalendar package's description of each file.
  std::vector<std::string> Parse(const std::vector<std::string>& paths) {
    std::string input;
    for (const std::string& p : paths) input += p + "\n";
    const std::string out = testsupport::RunPythonReference("tests/export/reference/ical_check.py", input,
                                                            data_dir().File("ical_check.txt"));
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  testsupport::TestDatabase db_;
  std::unique_ptr<RAZAviZiredod> session_;
  std::vector<std::unique_ptr<KavelRTItem>> items_;
  timezone_ics_info* zones_ = nullptr;
  std::string path_;
};

TEST_F(ICalExport, TimeZonesGiveTheirStandardAndDaylightParts) {
  struct zone_case {
    const char* text;
    const char* name;
    const char* standard;
    const char* daylight;
  } cases[] = {
      {kEastern, "Eastern",
       "DTSTART:19501105T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=1SU;BYMONTH=11\n"
       "TZOFFSETFROM:-0400\nTZOFFSETTO:-0500\n",
       "DTSTART:19500312T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=2SU;BYMONTH=3\n"
       "TZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"},
      {"Z=-1$DO=1$DL=3 -1 1 10 -1 1$ZN=Central Europe", "Central Europe",
       "DTSTART:19501001T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=-1SU;BYMONTH=10\n"
       "TZOFFSETFROM:+0200\nTZOFFSETTO:+0100\n",
       "DTSTART:19500305T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=-1SU;BYMONTH=3\n"
       "TZOFFSETFROM:+0100\nTZOFFSETTO:+0200\n"},
      // Without daylight saving time the zone has no change to repeat: one
      // STANDARD part with its (equal) offsets, which iCalendar requires.
      {"Z=0$DO=0$ZN=GMT", "GMT", "DTSTART:19501104T020000\nTZOFFSETFROM:+0000\nTZOFFSETTO:+0000\n", ""},
      // Numbers that no month, week, weekday or offset has still give dates,
      // months and offsets: a week the month lacks starts on its last such
      // weekday, and any other such number counts as not given.
      {"Z=5$DO=1$DL=3 5 1 10 5 1$ZN=Last Sundays", "Last Sundays",
       "DTSTART:19501029T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=5SU;BYMONTH=10\n"
       "TZOFFSETFROM:-0400\nTZOFFSETTO:-0500\n",
       "DTSTART:19500326T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=5SU;BYMONTH=3\n"
       "TZOFFSETFROM:-0500\nTZOFFSETTO:-0400\n"},
      {"Z=99$DO=1$DL=13 2 1 -4 1 1$ZN=Damaged", "Damaged",
       "DTSTART:19501105T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=1SU;BYMONTH=11\n"
       "TZOFFSETFROM:+0100\nTZOFFSETTO:+0000\n",
       "DTSTART:19500312T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=2SU;BYMONTH=3\n"
       "TZOFFSETFROM:+0000\nTZOFFSETTO:+0100\n"},
      {"Z=-1$DO=1$DL=3 9 -5 10 -9 12$ZN=Odd days", "Odd days",
       "DTSTART:19501007T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=1SU;BYMONTH=10\n"
       "TZOFFSETFROM:+0200\nTZOFFSETTO:+0100\n",
       "DTSTART:19500304T020000\nRRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=1SU;BYMONTH=3\n"
       "TZOFFSETFROM:+0100\nTZOFFSETTO:+0200\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const plat::NOTEID id = AddDocument({TextItem("StartTimeZone", c.text)});
    testsupport::OpenNote note(db_.handle(), id);
    timezone_ics_info* zone = BuildTimeZoneEntry(session_.get(), note.handle());
    ASSERT_NE(zone, nullptr);
    EXPECT_STREQ(zone->zone_name, c.name);
    EXPECT_STREQ(zone->standard, c.standard);
    EXPECT_STREQ(zone->daylight, c.daylight);
    EXPECT_EQ(FindTimeZoneEntry(note.handle(), zone), zone);
    FreeICalNodeList(session_.get(), zone);
  }
  const plat::NOTEID plain = AddDocument({TextItem("StartTimeZone", "Eastern")});
  testsupport::OpenNote note(db_.handle(), plain);
  EXPECT_EQ(BuildTimeZoneEntry(session_.get(), note.handle()), nullptr);
}

TEST_F(ICalExport, ACollectionGivesOneEntryAndOneBlockPerZone) {
  KavelCollection collection(session_.get());
  for (const char* zone : {kEastern, kEastern, "Z=0$DO=0$ZN=GMT", "no zone"}) {
    const plat::NOTEID id = AddDocument({TextItem("StartTimeZone", zone)});
    testsupport::OpenNote note(db_.handle(), id);
    char unid[kUNIDTextSize] = {};
    (void)collection.AddDoc("", db_.path().c_str(), FormatNoteUNID(note.handle(), unid));
  }
  ASSERT_EQ(collection.Count, 4u);
  const std::string path = data_dir().File("zones.ics");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  timezone_ics_info* list = CollectTimeZones(&collection, file);
  std::fclose(file);
  ASSERT_NE(list, nullptr);
  EXPECT_STREQ(list->zone_name, "GMT");
  ASSERT_NE(list->next, nullptr);
  EXPECT_STREQ(list->next->zone_name, "Eastern");
  EXPECT_EQ(list->next->next, nullptr);
  const std::string text = ReadFile(path);
  EXPECT_EQ(CountOf(text, "BEGIN:VTIMEZONE\r\nTZID:Eastern\r\n"), 1u) << text;
  EXPECT_EQ(CountOf(text, "BEGIN:VTIMEZONE\r\nTZID:GMT\r\n"), 1u) << text;
  FreeICalNodeList(session_.get(), list);
}

TEST_F(ICalExport, DocumentsShareOneCalendarAndOneBlockPerZone) {
  const plat::NOTEID a = AddDocument({TextItem("Form", "notice"), TextItem("Subject", "Planning"),
                                      TextItem("StartTimeZone", kEastern)},
                                     -300);
  const plat::NOTEID b = AddDocument({TextItem("Form", "Appointment"), TextItem("Topic", "Review"),
                                      TextItem("StartTimeZone", kEastern)},
                                     -300);
  const std::string text = Export({a, b}, "two.ics", "", true);
  EXPECT_EQ(CountOf(text, "BEGIN:VCALENDAR"), 1u);
  EXPECT_EQ(CountOf(text, "END:VCALENDAR"), 1u);
  EXPECT_EQ(CountOf(text, "BEGIN:VTIMEZONE"), 1u);
  EXPECT_EQ(CountOf(text, "BEGIN:VEVENT"), 2u);
  EXPECT_NE(text.find("METHOD:REQUEST\r\n"), std::string::npos);
  // The start in the zone's own digits, named by the zone.
  EXPECT_EQ(CountOf(text, "DTSTART;TZID=\"Eastern\":20260301T140509\r\n"), 2u);
  EXPECT_NE(text.find("SUMMARY:Planning\r\n"), std::string::npos);
  EXPECT_NE(text.find("SUMMARY:Review\r\n"), std::string::npos);
}

TEST_F(ICalExport, KindsSummariesDatesAndUIDs) {
  const std::string uid71(71, 'u');
  const std::string uid70(70, 'v');
  struct entry_case {
    std::vector<ItemSpec> items;
    int zone;
    std::vector<std::string> present;
  } cases[] = {
      {{TextItem("Form", "Task")}, 1, {"METHOD:PUBLISH\r\n", "BEGIN:VTODO\r\n", "SUMMARY:Untitled Task\r\n"}},
      {{TextItem("Form", "Task"), TextItem("Subject", "Pay; now, please")},
       1,
       {"SUMMARY:Pay\\; now\\, please\r\n"}},
      {{TextItem("Form", "JournalEntry")}, 1, {"BEGIN:VJOURNAL\r\n", "SUMMARY:Untitled Journal\r\n"}},
      {{TextItem("Form", "Memo")}, 1, {"SUMMARY:Untitled\r\n", "METHOD:PUBLISH\r\n"}},
      // Without a zone the start is in UTC.
      {{TextItem("Form", "Appointment")}, 60, {"DTSTART:20260301T130509Z\r\n", "BEGIN:VEVENT\r\n"}},
      {{TextItem("Form", "Appointment"), TextItem("$ICAL_UID", uid71)},
       1,
       {"UID:" + uid71.substr(0, 68) + "\r\n " + uid71.substr(68) + "\r\n"}},
      {{TextItem("Form", "Appointment"), TextItem("$ICAL_UID", uid70)}, 1, {"UID:" + uid70 + "\r\n"}},
      // Characters, not bytes, are counted, and none is split by the break.
      {{TextItem("Form", "Appointment"), TextItem("$ICAL_UID", std::string(67, 'w') + "\x81" + "bcd")},
       1,
       {"UID:" + std::string(67, 'w') + "\xC3\xBC\r\n bcd\r\n"}},
      {{TextItem("Form", "Appointment"), TextItem("$ICAL_UID", std::string(69, 'w') + "\x81")},
       1,
       {"UID:" + std::string(69, 'w') + "\xC3\xBC\r\n"}},
      {{TextItem("Form", "Appointment"), TextItem("Location", "Room 1, floor 2")},
       1,
       {"LOCATION:Room 1\\, floor 2\r\n", "-Vezuz_Notes_Generated\r\n", "X-VEZUZ-CHILD-UID:"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    const std::string text = Export({AddDocument(c.items, c.zone)}, "kind" + std::to_string(n++) + ".ics");
    for (const std::string& want : c.present) EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    EXPECT_EQ(text.find("BEGIN:VTIMEZONE"), std::string::npos);
  }
}

// A summary cut at its length keeps whole characters of the note's text.
TEST_F(ICalExport, ASummaryCutAtItsLengthKeepsWholeCharacters) {
  std::string text = Export({AddDocument({TextItem("Form", "Task"), TextItem("Subject", std::string(130, 's') + "\x01\xC4")}, 1)},
                            "cutsummary.ics");
  for (size_t at; (at = text.find("\r\n ")) != std::string::npos;) text.erase(at, 3);
  EXPECT_NE(text.find("SUMMARY:" + std::string(130, 's') + "\r\n"), std::string::npos) << text;
}

// A document without a form takes its kind from the database's default form.
TEST_F(ICalExport, WithoutAFormTheDefaultFormGivesTheKind) {
  const plat::NOTEID without = AddDocument({TextItem("Subject", "Formless")}, 60);
  EXPECT_EQ(CountOf(Export({without}, "noform.ics"), "BEGIN:VEVENT"), 0u);
  const plat::NOTEID form = db_.AddDesignNote(testsupport::DesignKind::Form, "Appointment");
  ASSERT_EQ(plat::DbSetSpecialNoteID(db_.handle(), plat::NOTE_CLASS_DEFAULT | plat::NOTE_CLASS_FORM, form), 0);
  const std::string text = Export({without}, "defaultform.ics");
  EXPECT_EQ(CountOf(text, "BEGIN:VEVENT"), 1u) << text;
  EXPECT_NE(text.find("METHOD:REQUEST\r\n"), std::string::npos) << text;
}

// A chair named in the platform's character set, whose directory address
// is not plain ASCII, is written in UTF-8 once: name and address.
TEST_F(ICalExport, AttendeesAreWrittenInUtf8) {
  testsupport::TestDatabase directory("names.nsf", "Directory");
  directory.AddDocument({TextItem("Form", "Person"), TextItem("FullName", "CN=J\x81rgen M\x94ller/O=Acme"),
                         TextItem("InternetAddress", "j\x81rgen@acme.example")});
  std::string text = Export({AddDocument({TextItem("Form", "Appointment"),
                                          TextItem("Chair", "CN=J\x81rgen M\x94ller/O=Acme")})});
  for (size_t at; (at = text.find("\r\n ")) != std::string::npos;) text.erase(at, 3);
  EXPECT_NE(text.find("ATTENDEE;ROLE=CHAIR;CN=\"J\xC3\xBCrgen M\xC3\xB6ller/Acme\":mailto:j\xC3\xBCrgen@acme.example\r\n"),
            std::string::npos)
      << text;
}

// Every physical line ends with CR LF and holds at most 75 octets.
void ExpectRfcLines(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    ASSERT_GT(end, at);
    EXPECT_EQ(text[end - 1], '\r') << text.substr(at, end - at);
    EXPECT_LE(end - at - 1, 75u) << text.substr(at, end - at);
    at = end + 1;
  }
}

// A zone name is the document's text: the VTIMEZONE block names it as the
// start's TZID parameter does, and a line break in it adds no line.
TEST_F(ICalExport, AZoneNameAddsNoLinesAndMatchesItsStart) {
  const std::string text = Export(
      {AddDocument({TextItem("Form", "Appointment"), TextItem("StartTimeZone", "Z=5$DO=0$ZN=Ea\"st\nX-INJECTED:1")},
                   -300)});
  ExpectRfcLines(text);
  EXPECT_EQ(text.find("\nX-INJECTED"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\nTZID:East"), std::string::npos) << text;
  EXPECT_NE(text.find("DTSTART;TZID=\"East"), std::string::npos) << text;
  const size_t block = text.find("\r\nTZID:") + 7;
  const size_t start = text.find("DTSTART;TZID=\"") + 14;
  EXPECT_EQ(text.substr(block, text.find("\r\n", block) - block), text.substr(start, text.find('"', start) - start))
      << text;
}

// Attendees: the chair, then every entry of the three lists with its role,
// empty entries left out; a name too long for the line after "CN=" starts a
// continuation line, and the address follows on one of its own.
TEST_F(ICalExport, AttendeesFollowTheirRolesAndFoldLongNames) {
  const std::string long_name(55, 'n');
  const std::string text = Export({AddDocument(
      {TextItem("Form", "Appointment"), TextItem("Chair", "CN=Cat/O=Acme"),
       testsupport::TextListItem("RequiredAttendees", {"CN=Ann Lee/O=Acme", "", "CN=" + long_name + "/O=Acme"}),
       testsupport::TextListItem("OptionalAttendees", {"CN=Bob/O=Acme"}),
       testsupport::TextListItem("FYIAttendees", {"CN=Dee/O=Acme"})})});
  ExpectRfcLines(text);
  EXPECT_NE(text.find("ATTENDEE;ROLE=REQ-PARTICIPANT;CN=\r\n \"" + long_name + "/Acme\":mailto\r\n :"),
            std::string::npos)
      << text;
  std::string unfolded = text;
  for (size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;) unfolded.erase(at, 3);
  std::vector<std::string> attendees;
  std::istringstream lines(unfolded);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("ATTENDEE;", 0) == 0) attendees.push_back(line.substr(0, line.find(":mailto")));
  const std::vector<std::string> expected = {
      "ATTENDEE;ROLE=CHAIR;CN=\"Cat/Acme\"",
      "ATTENDEE;ROLE=REQ-PARTICIPANT;CN=\"Ann Lee/Acme\"",
      "ATTENDEE;ROLE=REQ-PARTICIPANT;CN=\"" + long_name + "/Acme\"",
      "ATTENDEE;ROLE=OPT-PARTICIPANT;CN=\"Bob/Acme\"",
      "ATTENDEE;ROLE=NON-PARTICIPANT;CN=\"Dee/Acme\"",
  };
  EXPECT_EQ(attendees, expected) << text;
}

TEST_F(ICalExport, LinkIconsAttachmentsAndLinesAsICalendarWantsThem) {
  const auto texts = [](const char* anchor) { return std::string("Comment\0\0", 9) + anchor + std::string(1, '\0'); };
  CdStream body = CdStream::TextParagraphs({"See the links"});
  body.Add(testsupport::IndexedLinkRecord(0, texts("")))
      .Add(testsupport::IndexedLinkRecord(1, texts("")))
      .Add(testsupport::IndexedLinkRecord(2, texts("anchor")));
  const plat::NOTEID id = AddDocument(
      {TextItem("Form", "Appointment"), TextItem("Subject", std::string(120, 's')),
       testsupport::LinkTableItem({testsupport::LinkBytes(1), testsupport::LinkBytes(2), testsupport::LinkBytes(3)})},
      60, &body);
  const std::string links = Export({id}, "links.ics");
  EXPECT_EQ(CountOf(links, "X-FILENAME=\"doclink.gif\""), 1u);
  EXPECT_EQ(CountOf(links, "X-FILENAME=\"textlink.gif\""), 1u);
  ExpectRfcLines(links);

  const plat::NOTEID with_file = AddDocument({TextItem("Form", "Appointment")}, 60);
  const std::string bytes(3000, 'x');
  {
    testsupport::OpenNote note(db_.handle(), with_file);
    ASSERT_EQ(AttachBufferAsFile(db_.handle(), note.handle(), "notes.txt", bytes.data(),
                                 static_cast<uint32_t>(bytes.size())),
              0);
    ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  }
  const std::string attached = Export({with_file}, "file.ics");
  EXPECT_NE(attached.find("X-VEZUZ-HASATTACH:TRUE\r\n"), std::string::npos);
  EXPECT_NE(attached.find("ATTACH;ENCODING=BASE64;VALUE=BINARY;X-FILENAME=\"notes.txt\":\r\n "), std::string::npos);
  ExpectRfcLines(attached);

  if (!HavePythonICalendar()) GTEST_SKIP() << "python3 icalendar is not installed";
  const std::string first = path_;
  const std::vector<std::string> parsed = Parse({data_dir().File("links.ics"), first});
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_NE(parsed[0].find("VCALENDAR VEVENT[" + std::string(120, 's') + "]"), std::string::npos) << parsed[0];
  EXPECT_NE(parsed[0].find("doclink.gif:"), std::string::npos) << parsed[0];
  EXPECT_NE(parsed[1].find("notes.txt:3000"), std::string::npos) << parsed[1];
}

// Link resources hold their link inline (the record's own flag) or as an
// index into "$Links"; either way each kind of link gets its icon once.
TEST_F(ICalExport, LinkResourcesInlineOrIndexedGetTheirKindsIcon) {
  testsupport::Bytes view_link = testsupport::LinkBytes(2);
  std::fill(view_link.begin() + 24, view_link.end(), 0);  // no note: a view link
  testsupport::Bytes database_link = testsupport::LinkBytes(3);
  std::fill(database_link.begin() + 8, database_link.end(), 0);  // a replica ID only
  const testsupport::Bytes index_zero = {0, 0};
  CdStream body = CdStream::TextParagraphs({"Resources"});
  body.Add(testsupport::ResourceRecord(resource_ref::kLinkInRecord, resource_ref::kTypeNoteLink, 0, "", "", view_link,
                                       ""))
      .Add(testsupport::ResourceRecord(resource_ref::kLinkInRecord, resource_ref::kTypeNoteLink, 0, "hint", "pop",
                                       view_link, ""))
      .Add(testsupport::ResourceRecord(resource_ref::kLinkInRecord, resource_ref::kTypeNoteLink, 0, "", "",
                                       database_link, ""))
      .Add(testsupport::ResourceRecord(0, resource_ref::kTypeNoteLink, 0, "", "", index_zero, ""))
      .Add(testsupport::ResourceRecord(0, resource_ref::kTypeNoteLink, 0, "", "", index_zero, "anchor"));
  const plat::NOTEID id =
      AddDocument({TextItem("Form", "Appointment"), testsupport::LinkTableItem({testsupport::LinkBytes(1)})}, 60, &body);
  const std::string text = Export({id}, "resources.ics");
  for (const char* icon : {"viewlink.gif", "dblink.gif", "doclink.gif", "textlink.gif"})
    EXPECT_EQ(CountOf(text, std::string("X-FILENAME=\"") + icon + "\""), 1u) << icon;
  ExpectRfcLines(text);
}

// The first bytes of a base64 text.
std::string DecodedHead(const std::string& base64, size_t count) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int n = 0;
  for (char c : base64) {
    const size_t v = kAlphabet.find(c);
    if (v == std::string::npos) break;
    bits = bits << 6 | uint32_t(v);
    if ((n += 6) >= 8) out += char(bits >> (n -= 8) & 0xFF);
    if (out.size() == count) break;
  }
  return out;
}

// A picture of the body: its graphic, an optional alt text, its GIF header
// and one segment of data.
CdStream PictureRecords(const std::string& data, const std::string& alt = {}) {
  CdStream picture;
  picture.Add(testsupport::GraphicRecord());
  if (!alt.empty()) {
    testsupport::ByteWriter w;
    w.U16(uint16_t(alt.size())).Zeros(6).Text(alt);
    picture.Add(testsupport::Record(kSigAltText, w.Take()));
  }
  testsupport::ByteWriter header;
  header.U16(image_header::kGif).U16(4).U16(2).U32(uint32_t(data.size())).U32(1).Zeros(8);
  picture.Add(testsupport::Record(kSigImageHeader, header.Take(), testsupport::HeaderForm::Long));
  picture.Add(testsupport::ImageSegmentRecord(testsupport::Bytes(data.begin(), data.end())));
  return picture;
}

// A file hotspot around the records: type 4, the stored and shown names.
CdStream InFileHotspot(const CdStream& inside, const std::string& stored, const std::string& shown) {
  const std::string names = stored + std::string(1, '\0') + shown + std::string(1, '\0');
  testsupport::ByteWriter w;
  w.U16(4).U32(0).U16(uint16_t(names.size())).Text(names);
  CdStream out;
  out.Add(testsupport::Record(kSigHotspotBegin, w.Take())).Add(inside).Add(testsupport::HotspotEndRecord());
  return out;
}

// The base64 value of the first ATTACH property naming a body picture,
// unfolded; empty when there is none.
std::string PictureValue(const std::string& text) {
  const size_t at = text.find("X-FILENAME=\"Body_");
  if (at == std::string::npos) return {};
  std::string value;
  for (size_t p = text.find(":\r\n", at) + 3; p < text.size() && text[p] == ' '; ++p) {
    const size_t end = text.find("\r\n", p);
    value += text.substr(p + 1, end - p - 1);
    p = end + 1;
  }
  return value;
}

TEST_F(ICalExport, PicturesAreAttachedUnderTheirRenderedNamesUnlessTheyStandForLinks) {
  const std::string gif = "GIF89a" + std::string(150, '\x5A') + "\xFF\xFE";
  struct picture_case {
    const char* what;
    CdStream records;
    const char* options;
    bool attached;
    uint16_t options_length = 0;  // the options in a block of exactly this length
  } cases[] = {
      {"a picture", PictureRecords(gif), "", true},
      {"a link's picture", PictureRecords(gif, "Notes doclink"), "", false},
      {"a file's picture, links on", InFileHotspot(PictureRecords(gif), "stored", "shown"), "AttachmentLinks=Yes", true},
      {"a file's picture, links off", InFileHotspot(PictureRecords(gif), "stored", "shown"), "", false},
      {"a file's picture, links on to the length", InFileHotspot(PictureRecords(gif), "stored", "shown"),
       "AttachmentLinks=Yes", true, 19},
      {"a file's picture, links cut by the length", InFileHotspot(PictureRecords(gif), "stored", "shown"),
       "AttachmentLinks=Yes", false, 16},
      // Neither a picture nor an icon (the shown name has no extension):
      // nothing to attach, and no ATTACH without a value.
      {"a file's graphic without a picture", InFileHotspot(CdStream().Add(testsupport::GraphicRecord()), "stored", "shown"),
       "AttachmentLinks=Yes", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CdStream body = CdStream::TextParagraphs({"Before"});
    body.Add(c.records).Add(CdStream::TextParagraphs({"After"}));
    const plat::NOTEID id = AddDocument({TextItem("Form", "Appointment")}, 60, &body);
    {
      testsupport::OpenNote note(db_.handle(), id);
      ASSERT_EQ(AttachBufferAsFile(db_.handle(), note.handle(), "stored", "data", 4), 0);
      ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
    }
    const std::string text = Export({id}, "picture.ics", c.options, false, c.options_length);
    ExpectRfcLines(text);
    const std::string value = PictureValue(text);
    if (!c.attached) {
      EXPECT_EQ(text.find("X-FILENAME=\"Body_"), std::string::npos) << text;
      continue;
    }
    EXPECT_NE(text.find(".gif\":\r\n "), std::string::npos) << text;
    EXPECT_EQ(value.size(), (gif.size() + 2) / 3 * 4) << text;
    EXPECT_EQ(DecodedHead(value, gif.size()), gif);
    if (!HavePythonICalendar()) continue;
    const std::vector<std::string> parsed = Parse({path_});
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_NE(parsed[0].find(".gif:" + std::to_string(gif.size())), std::string::npos) << parsed[0];
  }
}

// The icon of an attached file is drawn with the name it shows, read as
// UTF-8 text whatever its letters.
TEST_F(ICalExport, AttachmentIconsCarryTheirNamesInUtf8) {
  const std::string gif = "GIF89a" + std::string(150, '\x5A') + "\xFF\xFE";
  const std::string shown = "Gr\xC3\xBC\xC3\x9F" "e.pdf";
  std::vector<char> icon(65342);
  uint32_t length = static_cast<uint32_t>(icon.size());
  ASSERT_EQ(plat::AnnotateGifToBuffer(nullptr, shown.c_str(), icon.data(), &length, 1, 12, ".pdf", nullptr, "Arial",
                                      nullptr, nullptr),
            0);
  CdStream body = CdStream::TextParagraphs({"Before"});
  body.Add(InFileHotspot(PictureRecords(gif), "stored", plat::Utf8ToLmbcs(shown)));
  const plat::NOTEID id = AddDocument({TextItem("Form", "Appointment")}, 60, &body);
  {
    testsupport::OpenNote note(db_.handle(), id);
    ASSERT_EQ(AttachBufferAsFile(db_.handle(), note.handle(), "stored", "data", 4), 0);
    ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  }
  const std::string text = Export({id}, "umlaut.ics", "AttachmentLinks=Yes");
  const std::string value = PictureValue(text);
  EXPECT_EQ(value.size(), (length + 2) / 3 * 4) << text;
  EXPECT_EQ(DecodedHead(value, length), std::string(icon.data(), length));
}

TEST_F(ICalExport, ICalendarPackageReadsEveryCalendar) {
  if (!HavePythonICalendar()) GTEST_SKIP() << "python3 icalendar is not installed";
  const plat::NOTEID a = AddDocument({TextItem("Form", "Appointment"), TextItem("Subject", "One"),
                                      TextItem("StartTimeZone", kEastern), TextItem("$ICAL_UID", std::string(90, 'k'))},
                                     -300);
  const plat::NOTEID b = AddDocument({TextItem("Form", "Task"), TextItem("Subject", "Two")}, 60);
  const plat::NOTEID c = AddDocument({TextItem("Form", "Appointment"), TextItem("StartTimeZone", "Z=0$DO=0$ZN=GMT")},
                                     0);
  Export({a, b}, "pair.ics", "", true);
  FreeICalNodeList(session_.get(), zones_);
  zones_ = nullptr;
  Export({c}, "gmt.ics");
  const std::vector<std::string> parsed = Parse({data_dir().File("pair.ics"), data_dir().File("gmt.ics")});
  ASSERT_EQ(parsed.size(), 2u);
  EXPECT_EQ(parsed[0].rfind("VCALENDAR VTIMEZONE STANDARD DAYLIGHT VEVENT[One]{" + std::string(90, 'k') +
                                "} VTODO[Two]",
                            0),
            0u)
      << parsed[0];
  EXPECT_EQ(parsed[1].rfind("VCALENDAR VTIMEZONE STANDARD VEVENT[Untitled Event]", 0), 0u) << parsed[1];
}

// A buffer of no bytes is reported too small and not written at all, not
// even its terminator.
TEST_F(ICalExport, ABufferOfNoBytesIsNotWritten) {
  KavelRTItem* item = Item(AddDocument({TextItem("Form", "Appointment"), TextItem("Subject", "None")}, 60));
  item->Everything = item->DefineChunk("Everything");
  std::vector<char> guard(16, 'z');  // the bytes from the buffer's start on belong to someone else
  int first = 1;
  EXPECT_EQ(WriteICalendarEntry(item, guard.data(), 0, nullptr, 1, "", &first, 0, nullptr, 1, nullptr),
            kStatusBufferTooSmall);
  EXPECT_EQ(std::string(guard.begin(), guard.end()), std::string(16, 'z'));
}

// The revision number is a non-negative 32-bit integer: a stored number
// outside that leaves the property out (readers take the first revision),
// never a number made up by the conversion.
TEST_F(ICalExport, TheRevisionNumberIsWrittenOnlyWhenItIsOne) {
  const struct {
    double stored;
    const char* line;  // null: no SEQUENCE line
  } cases[] = {{5, "SEQUENCE:5\r\n"}, {3.7, "SEQUENCE:3\r\n"}, {2147483647.0, "SEQUENCE:2147483647\r\n"},
               {1e19, nullptr},     {-1, nullptr},              {2147483648.0, nullptr},
               {std::numeric_limits<double>::quiet_NaN(), nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const std::string text =
        BufferedEntry(AddDocument({TextItem("Form", "Appointment"), NumberItem("SequenceNum", c.stored)}, 60));
    if (c.line) EXPECT_NE(text.find(c.line), std::string::npos) << text;
    else EXPECT_EQ(text.find("SEQUENCE:"), std::string::npos) << text;
  }
}

TEST_F(ICalExport, AnEntryWrittenIntoABufferEndsEveryLineWithCRLF) {
  KavelRTItem* item = Item(AddDocument({TextItem("Form", "Appointment"), TextItem("Subject", "Buffered")}, 60));
  item->Everything = item->DefineChunk("Everything");
  std::vector<char> buffer(8192, 'z');
  int first = 1;
  ASSERT_EQ(WriteICalendarEntry(item, buffer.data(), static_cast<uint32_t>(buffer.size()), nullptr, 1, "", &first, 0,
                                nullptr, 1, "cid-1"),
            0);
  const std::string text(buffer.data());
  EXPECT_EQ(text.rfind("BEGIN:VCALENDAR\r\n", 0), 0u);
  EXPECT_NE(text.find("DESCRIPTION;ALTREP=\"CID:<cid-1>\":"), std::string::npos);
  EXPECT_NE(text.find("Alpha\\, words"), std::string::npos) << text;
  EXPECT_NE(text.find("END:VCALENDAR\r\n"), std::string::npos);
  ExpectRfcLines(text);
  // A buffer too small for the entry is reported, never overrun, and holds
  // whole lines only: no part of a property or of a character.
  first = 1;
  ASSERT_EQ(WriteICalendarEntry(item, buffer.data(), static_cast<uint32_t>(buffer.size()), nullptr, 1, "", &first, 0,
                                nullptr, 1, nullptr),
            0);
  const std::string whole(buffer.data());
  for (const size_t size : {size_t{1}, size_t{2}, size_t{17}, size_t{18}, size_t{64}, whole.size() / 2,
                            whole.size() - 40, whole.size()}) {
    SCOPED_TRACE(size);
    std::vector<char> small(size, 'z');
    first = 1;
    EXPECT_EQ(WriteICalendarEntry(item, small.data(), static_cast<uint32_t>(small.size()), nullptr, 1, "", &first, 0,
                                  nullptr, 1, nullptr),
              kStatusBufferTooSmall);
    const std::string kept(small.data(), strnlen(small.data(), size));
    ASSERT_LT(kept.size(), size);
    EXPECT_EQ(whole.compare(0, std::min<size_t>(kept.size(), 40), kept, 0, std::min<size_t>(kept.size(), 40)), 0);
    if (!kept.empty()) {
      EXPECT_EQ(kept.substr(kept.size() - 2), "\r\n") << kept;
    }
    ExpectRfcLines(kept);
  }
}

// DESCRIPTION is the item as plain text: its paragraphs on lines of their
// own and no markup; the HTML form stays in X-ALT-DESC. The same in a file
// and in a buffer.
TEST_F(ICalExport, ThePlainDescriptionHoldsTheParagraphsWithoutMarkup) {
  if (!HavePythonICalendar()) GTEST_SKIP() << "python3 icalendar is not installed";
  const plat::NOTEID id = AddDocument({TextItem("Form", "Appointment"), TextItem("Subject", "Plain")}, 60);
  const std::string file_text = Export({id}, "plain.ics");
  const std::string buffered_text = BufferedEntry(id);
  const std::string buffered = data_dir().File("buffered.ics");
  std::ofstream(buffered, std::ios::binary) << buffered_text;
  const struct {
    std::string path;
    std::string text;
  } cases[] = {{path_, file_text}, {buffered, buffered_text}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const size_t description = c.text.find("DESCRIPTION:");
    const size_t alternative = c.text.find("X-ALT-DESC;FMTTYPE=text/html:");
    ASSERT_NE(description, std::string::npos) << c.text;
    ASSERT_NE(alternative, std::string::npos) << c.text;
    EXPECT_EQ(c.text.substr(description, alternative - description).find('<'), std::string::npos) << c.text;
    EXPECT_NE(c.text.find("</html>", alternative), std::string::npos) << c.text;
    std::istringstream out(testsupport::RunPythonReference("tests/export/reference/ical_descriptions.py", c.path + "\n",
                                                           data_dir().File("ical_descriptions.txt")));
    std::vector<std::string> read;
    for (std::string line; std::getline(out, line);) read.push_back(line);
    ASSERT_EQ(read.size(), 1u) << c.text;
    EXPECT_EQ(read[0], "VEVENT\t\"Alpha, words\\nBeta\"") << c.text;
  }
}

// The plain DESCRIPTION is written in UTF-8, the calendar's character set:
// a character of the body stored in the platform's set arrives as its UTF-8
// form, and a long run of such characters is folded by octets without
// splitting one. The same in a file and in a buffer.
TEST_F(ICalExport, ThePlainDescriptionIsWrittenInUtf8) {
  const std::string long_run(60, '\x81');  // "ü" in the platform's set
  const CdStream body = CdStream::TextParagraphs({plat::Utf8ToLmbcs("Gr\xC3\xBC\xC3\x9F" "e"), long_run});
  const plat::NOTEID id = AddDocument({TextItem("Form", "Appointment"), TextItem("Subject", "Umlaut")}, 60, &body);
  const std::string file_text = Export({id}, "umlaut.ics");
  const std::string buffered_text = BufferedEntry(id);
  std::string expected_run;
  for (int i = 0; i < 60; ++i) expected_run += "\xC3\xBC";
  for (const std::string& text : {file_text, buffered_text}) {
    ExpectRfcLines(text);
    std::string unfolded = text;
    for (size_t at; (at = unfolded.find("\r\n ")) != std::string::npos;) unfolded.erase(at, 3);
    const size_t description = unfolded.find("DESCRIPTION:");
    const size_t alternative = unfolded.find("X-ALT-DESC;FMTTYPE=text/html:");
    ASSERT_NE(description, std::string::npos) << text;
    ASSERT_NE(alternative, std::string::npos) << text;
    const std::string value = unfolded.substr(description, alternative - description);
    EXPECT_NE(value.find("Gr\xC3\xBC\xC3\x9F" "e"), std::string::npos) << value;
    EXPECT_NE(value.find(expected_run), std::string::npos) << value;
    EXPECT_EQ(value.find('\x81'), std::string::npos) << value;
  }
}

// Whatever the document holds, every calendar reads in an RFC 5545 reader:
// VERSION 2.0, one component per document (a document of another form is
// written as a journal entry), every required property there, and no
// property without a value (time items that hold nothing are left out).
TEST_F(ICalExport, EveryEntryHasItsRequiredPropertiesAndNoneWithoutAValue) {
  if (!HavePythonICalendar()) GTEST_SKIP() << "python3 icalendar is not installed";
  const plat::TIMEDATE nothing{};
  const struct {
    const char* form;
    std::vector<const char*> empty_times;  // items that hold an all-zero time
    const char* component;
  } cases[] = {
      {"Appointment", {}, "VEVENT"},
      {"Appointment", {"StartDateTime", "EndDateTime"}, "VEVENT"},
      {"Appointment", {"StartDateTime", "EndDateTime", "$Created", "PostedDate"}, "VEVENT"},
      {"Task", {"StartDateTime", "DueDateTime"}, "VTODO"},
      {"JournalEntry", {"StartDateTime"}, "VJOURNAL"},
      {"Memo", {}, "VJOURNAL"},
      {"Memo", {"StartDateTime", "EndDateTime", "PostedDate"}, "VJOURNAL"},
  };
  std::vector<std::string> paths;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    const plat::NOTEID id = AddDocument({TextItem("Form", c.form), TextItem("Subject", "Entry")});
    {
      testsupport::OpenNote note(db_.handle(), id);
      for (const char* name : c.empty_times) ASSERT_EQ(plat::ItemSetTime(note.handle(), name, &nothing), 0);
      ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
    }
    const std::string text = Export({id}, "required" + std::to_string(n++) + ".ics");
    paths.push_back(path_);
    EXPECT_NE(text.find("\r\nVERSION:2.0\r\n"), std::string::npos) << text;
    EXPECT_EQ(CountOf(text, std::string("BEGIN:") + c.component + "\r\n"), 1u) << text;
    EXPECT_FALSE(std::regex_search(text, std::regex("(^|\r\n)[A-Z-]+(;[^:\r\n]*)?:\r\n"))) << text;
  }
  const std::vector<std::string> parsed = Parse(paths);
  ASSERT_EQ(parsed.size(), paths.size());
  for (size_t i = 0; i < parsed.size(); ++i) {
    EXPECT_EQ(parsed[i].find("error:"), std::string::npos) << i << ": " << parsed[i];
    EXPECT_EQ(parsed[i].find("problems="), std::string::npos) << i << ": " << parsed[i];
  }
}

// An attachment whose content cannot be read (its object is missing) gets
// no ATTACH property rather than one without a value; the others are kept.
TEST_F(ICalExport, AnAttachmentThatCannotBeReadIsLeftOut) {
  testsupport::Bytes missing(sizeof(plat::FILEOBJECT), 0);
  missing[2] = 0xAD;  // an object ID the database does not hold
  missing[3] = 0xDE;
  missing[6] = 8;     // the name's length
  missing[16] = 10;   // the size
  for (char c : std::string("gone.txt")) missing.push_back(uint8_t(c));
  const plat::NOTEID id =
      AddDocument({TextItem("Form", "Appointment"), ItemSpec{"$FILE", plat::TYPE_OBJECT, 0, missing}}, 60);
  {
    testsupport::OpenNote note(db_.handle(), id);
    ASSERT_EQ(AttachBufferAsFile(db_.handle(), note.handle(), "kept.txt", "data", 4), 0);
    ASSERT_EQ(plat::NoteUpdate(note.handle(), 0), 0);
  }
  const std::string text = Export({id}, "missing-object.ics");
  EXPECT_EQ(text.find("X-FILENAME=\"gone.txt\""), std::string::npos) << text;
  EXPECT_NE(text.find("X-FILENAME=\"kept.txt\":\r\n "), std::string::npos) << text;
  ExpectRfcLines(text);
}

// A calendar file that cannot be written is the export's failure, not a
// success with the entry lost.
TEST_F(ICalExport, AFileThatCannotBeWrittenFailsTheExport) {
  const std::string path = data_dir().File("read-only.ics");
  std::ofstream(path) << "";
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  KavelRTItem* item = Item(AddDocument({TextItem("Form", "Appointment"), TextItem("Subject", "Lost")}, 60));
  int first = 1;
  item->GenerateICSForRTItem("", "", 0, "", 0, nullptr, nullptr, file, &first, nullptr, 1);
  std::fclose(file);
  EXPECT_EQ(item->Status, plat::ERR_IO);
  EXPECT_NE(item->Error, 0);
}

// A "DueDateTime" that holds text rather than a time gives DUE only when
// the text is a date or a date and time: any other text would make readers
// refuse the whole calendar.
TEST_F(ICalExport, ADueTextIsWrittenOnlyWhenItIsADate) {
  const struct {
    const char* text;
    const char* due;  // null: no DUE
  } cases[] = {
      {"next week", nullptr},
      {"2026030", nullptr},
      {"20260301T0900", nullptr},
      {"20260301", "\r\nDUE:20260301\r\n"},
      {"20260301T090000Z", "\r\nDUE:20260301T090000Z\r\n"},
  };
  std::vector<std::string> paths;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = Export({AddDocument({TextItem("Form", "Task"), TextItem("DueDateTime", c.text)})},
                                    "due" + std::to_string(n++) + ".ics");
    paths.push_back(path_);
    if (c.due) EXPECT_NE(text.find(c.due), std::string::npos) << text;
    else EXPECT_EQ(text.find("\r\nDUE"), std::string::npos) << text;
  }
  if (!HavePythonICalendar()) GTEST_SKIP() << "python3 icalendar is not installed";
  const std::vector<std::string> parsed = Parse(paths);
  ASSERT_EQ(parsed.size(), paths.size());
  for (size_t i = 0; i < parsed.size(); ++i) EXPECT_EQ(parsed[i].find("error:"), std::string::npos) << parsed[i];
}

// For any set of real notes: every composite item, its document taken in
// turn as it stands and as an appointment, a task and a journal entry,
// goes into one calendar that the icalendar package reads, with every
// component's required properties, no property without a value and no
// a plain description that ends an HTML document.
TEST_F(ICalExport, RealNotesMakeACalendarThatReadersAccept) {
  if (testsupport::FixtureNotes().empty()) GTEST_SKIP() << "no fixture notes (TARNO_FIXTURES)";
  if (!HavePythonICalendar()) GTEST_SKIP() << "python3 icalendar is not installed";
  const char* const forms[] = {nullptr, "Appointment", "Task", "JournalEntry"};
  struct entry {
    plat::NOTEID id;
    std::string item_name;
  };
  std::vector<entry> entries;
  for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    std::vector<ItemSpec> items = composite.note->items;
    if (const char* form = forms[entries.size() % 4]) {
      items.erase(std::remove_if(items.begin(), items.end(), [](const ItemSpec& i) { return i.name == "Form"; }),
                  items.end());
      items.push_back(TextItem("Form", form));
    }
    entries.push_back({db_.AddDocument(items), composite.item_name});
  }
  ASSERT_FALSE(entries.empty());
  // Items that do not connect (not rich text on a document) are left out.
  std::vector<std::unique_ptr<KavelRTItem>> items;
  for (const entry& e : entries) {
    auto item = std::make_unique<KavelRTItem>(session_.get());
    if (item->Connect("", db_.path().c_str(), e.id, e.item_name.c_str(), 0, "") == 0) items.push_back(std::move(item));
  }
  ASSERT_FALSE(items.empty());
  path_ = data_dir().File("real.ics");
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  int first = 1;
  for (size_t i = 0; i < items.size(); ++i)
    items[i]->GenerateICSForRTItem("", "", 0, "", 0, nullptr, nullptr, file, &first, nullptr, i + 1 == items.size());
  std::fclose(file);
  const std::vector<std::string> parsed = Parse({path_});
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].find("error:"), std::string::npos) << parsed[0].substr(0, 2000);
  const size_t problems = parsed[0].find("problems=");
  EXPECT_EQ(problems, std::string::npos) << parsed[0].substr(problems == std::string::npos ? 0 : problems, 4000);
  EXPECT_EQ(CountOf(parsed[0], "{"), items.size());  // one component with its UID per document
}

// A rendered value cut to its room still reads: no character, escape or
// fold is split, and no line end is left for the value's own end to double.
TEST(ICalText, AValueIsCutWhereItStillReads) {
  const struct {
    std::string value;
    size_t limit;
    size_t cut;
  } cases[] = {
      {"ab\xC3\xBC" "c", 3, 2},  {"ab\xC3\xBC" "c", 4, 4}, {"ab\\,c", 3, 2},     {"ab\\\\c", 4, 4},
      {"ab\\\\c", 3, 2},       {"ab\r\n c", 3, 2},        {"ab\r\n c", 4, 2},    {"ab\r\n c", 5, 5},
      {"abc", 3, 3},             {"abc", 9, 3},              {"\xC3\xBC", 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ICalValueCut(c.value, c.limit), c.cut) << c.value << " " << c.limit;
}

TEST(FileTypeIcons, EachExtensionHasItsGifAndTheRestTheDefault) {
  const std::string fallback = GetFileTypeIconBase64("no extension");
  const struct {
    const char* name;
    const char* same_as;  // null: an icon of its own, not the default
  } cases[] = {
      {"report.pdf", nullptr},         {"REPORT.PdF", "report.pdf"}, {"archive.tar.zip", "x.zip"},
      {"x.zip", nullptr},              {"page.htm", nullptr},        {"page.html", nullptr},
      {"x.", "no extension"},          {"x.unknown", "no extension"}, {"x.abcdefghijk", "no extension"},
      {"x.abcdefghij", "no extension"}, {".c", nullptr},
  };
  for (const auto& c : cases) {
    const std::string icon = GetFileTypeIconBase64(c.name);
    if (c.same_as) {
      EXPECT_EQ(icon, GetFileTypeIconBase64(c.same_as)) << c.name;
    } else {
      EXPECT_NE(icon, fallback) << c.name;
    }
  }
  EXPECT_NE(std::string(GetFileTypeIconBase64("a.htm")), GetFileTypeIconBase64("a.html"));
  // Every icon is a GIF of 22 to 39 by 26 to 39 pixels.
  for (const char* ext : {"no extension", "a.avi", "a.bat", "a.bmp", "a.c", "a.cpp", "a.css", "a.doc", "a.docm", "a.docx",
                          "a.dotm", "a.dotx", "a.gif", "a.h", "a.htm", "a.html", "a.hpp", "a.ics", "a.ini", "a.jpeg",
                          "a.jpg", "a.js", "a.lic", "a.mak", "a.mht", "a.mpeg", "a.mpg", "a.ndl", "a.odp", "a.ods",
                          "a.odt", "a.otp", "a.ots", "a.pdf", "a.png", "a.potm", "a.potx", "a.pps", "a.ppsm", "a.ppsx",
                          "a.ppt", "a.pptm", "a.pptx", "a.tif", "a.tiff", "a.txt", "a.wmf", "a.xhtml", "a.xls",
                          "a.xlsx", "a.xml", "a.zip"}) {
    const std::string head = DecodedHead(GetFileTypeIconBase64(ext), 10);
    ASSERT_EQ(head.size(), 10u) << ext;
    EXPECT_EQ(head.substr(0, 6), "GIF89a") << ext;
    const int width = uint8_t(head[6]) | uint8_t(head[7]) << 8, height = uint8_t(head[8]) | uint8_t(head[9]) << 8;
    EXPECT_TRUE(width >= 22 && width <= 39 && height >= 26 && height <= 39) << ext << " " << width << "x" << height;
    if (std::string(ext) != "no extension") {
      EXPECT_NE(GetFileTypeIconBase64(ext), fallback) << ext;
    }
  }
}


}  // namespace
