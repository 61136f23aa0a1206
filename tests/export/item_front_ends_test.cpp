// What each export front end of an item hands its worker: a recording
// table of workers stands in for the real ones and writes every call down
// as one line, with the pointers the test gave named and any other non-null
// pointer shown as "other".
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/export.h"
#include "export/item_workers.h"
#include "session/session.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;
using testsupport::CompositeItem;

// Both handlers just return 0. The cases need them for their addresses, which Pointers::Name turns
// into "host-text" and "host-link"; the recording workers never call them.
uint16_t HostText(void*, char*, uint16_t) { return 0; }
uint16_t HostLink(void*, uint16_t, char*, uint16_t, plat::TIMEDATE, plat::UNIVERSALNOTEID, plat::UNIVERSALNOTEID,
                  char*, uint16_t, char*, uint16_t, char*, uint16_t) {
  return 0;
}

// The pointers a case hands the front end, by the names the lines use.
struct Pointers {
  // Only the address of this and the next three members reaches the expected lines. Their values,
  // such as the 7 in length, are never printed, so a case can't tell from its line whether a front
  // end changed them.
  char buffer[16] = {};
  uint32_t length = 7;
  uint16_t count1 = 0, count2 = 0;
  int first = 1;
  char collection_stand_in = 0;  // only its address is handed on, never used as a collection
  char time_zone_stand_in = 0;
  // Opened by the fixture's constructor and closed by its destructor. It stays null if no
  // temporary file could be made, and the cases expecting "file=file" then fail.
  std::FILE* file = nullptr;

  // The result points at a single char, so it may be passed along and compared but never
  // dereferenced. That holds while the recording table is registered, because the recorders do
  // nothing with it except look up its name.
  KavelCollection* collection() { return reinterpret_cast<KavelCollection*>(&collection_stand_in); }
  timezone_ics_info* time_zone() { return reinterpret_cast<timezone_ics_info*>(&time_zone_stand_in); }

  // Turns an address into a fixed word so that the expected lines are the same on every run. Null
  // is answered before the lookup, which also keeps a null file entry in the map from ever
  // matching.
  std::string Name(const void* p) const {
    if (!p) return "-";
    // Built anew on each call, so it picks up the current value of file, which is assigned after
    // the struct is constructed. Function addresses are cast to const void* to share one key type
    // with the data pointers.
    const std::map<const void*, std::string> known = {
        {buffer, "buffer"},
        {&length, "length"},
        {&count1, "count1"},
        {&count2, "count2"},
        {&first, "first"},
        {&collection_stand_in, "collection"},
        {&time_zone_stand_in, "zone"},
        {file, "file"},
        {reinterpret_cast<const void*>(&HostText), "host-text"},
        {reinterpret_cast<const void*>(&HostLink), "host-link"},
        {reinterpret_cast<const void*>(&CacheTextCallback), "cache-text"},
    };
    // An address the test didn't hand out, such as a block the front end allocated itself, differs
    // from run to run, so it is reduced to "other".
    const auto found = known.find(p);
    return found == known.end() ? "other" : found->second;
  }
};

// The workers are plain functions with no context argument, so they reach the current fixture's
// pointers through this global. It is not owned, and it is valid only between the fixture's
// constructor and destructor; Name below dereferences it unchecked.
Pointers* g_pointers = nullptr;
// One line per worker call, in call order. An empty vector means that no worker was reached.
std::vector<std::string> g_calls;

// The quotes keep an empty string apart from a null one: "" becomes '' while null becomes -. The
// text must be null-terminated, since the length passed beside it is not used here.
std::string Text(const char* text) { return text ? "'" + std::string(text) + "'" : "-"; }
std::string Name(const void* p) { return g_pointers->Name(p); }
// Reads the session's text-field name while the worker is running, the only time a name lent for
// the call can be seen. With no session, no globals or no name it adds nothing, so only lines with
// a lent name end in a slot part.
std::string Slot(KavelRTItem* item) {
  const char* slot = item->Session && item->Session->Globals ? item->Session->Globals->text_field_name : nullptr;
  return slot ? " slot=" + Text(slot) : "";
}

// Writes the arguments in a fixed order that the expected strings must match character for
// character. Options are shown as text/length, so 'B=2'/0 records that a length of 0 was passed
// beside a non-empty text.
void RecordHtml(KavelRTItem* item, const char* path, const char* markup, const char* options,
                uint16_t options_length, char* buffer, uint32_t* length, int to_file, KavelCollection* collection,
                void* act_on_text, void* query_link_data, plat::ORIGINATORID* originator, uint16_t render_index,
                std::FILE* file, uint16_t* attachment_count, uint16_t* graphic_count) {
  g_calls.push_back("html path=" + Text(path) + " markup=" + Text(markup) + " options=" + Text(options) + "/" +
                    std::to_string(options_length) + " buffer=" + Name(buffer) + " length=" + Name(length) +
                    " to_file=" + std::to_string(to_file) + " collection=" + Name(collection) +
                    " text=" + Name(act_on_text) + " link=" + Name(query_link_data) +
                    " originator=" + Name(originator) + " index=" + std::to_string(render_index) +
                    " file=" + Name(file) + " counts=" + Name(attachment_count) + "," + Name(graphic_count) +
                    Slot(item));
}

// Prints convert_first, to_file and force_mixed as numbers, because the front ends differ mainly
// in these flags. The item is ignored, so unlike the HTML line this one would not show a lent
// text-field name.
void RecordMime(KavelRTItem*, const char* path, const char* body_header, const char* alternative_header,
                const char* markup, const char* options, uint16_t options_length, const char* generation_options,
                uint16_t generation_length, char* buffer, uint32_t* length, int convert_first, int to_file,
                KavelCollection* collection, void* act_on_text, void* query_link_data,
                plat::ORIGINATORID* originator, uint16_t render_index, uint16_t force_mixed, std::FILE* file,
                uint16_t* count1, uint16_t* count2) {
  g_calls.push_back("mime path=" + Text(path) + " headers=" + Text(body_header) + "," + Text(alternative_header) +
                    " markup=" + Text(markup) + " options=" + Text(options) + "/" + std::to_string(options_length) +
                    " generation=" + Text(generation_options) + "/" + std::to_string(generation_length) +
                    " buffer=" + Name(buffer) + " length=" + Name(length) +
                    " convert=" + std::to_string(convert_first) + " to_file=" + std::to_string(to_file) +
                    " collection=" + Name(collection) + " text=" + Name(act_on_text) +
                    " link=" + Name(query_link_data) + " originator=" + Name(originator) +
                    " index=" + std::to_string(render_index) + " mixed=" + std::to_string(force_mixed) +
                    " file=" + Name(file) + " counts=" + Name(count1) + "," + Name(count2));
}

// This worker takes no buffer or length, so its line has neither. first is passed by pointer and
// shown by name, while last is passed by value and shown as a number.
void RecordIcs(KavelRTItem*, const char* path, const char* markup, const char* options, uint16_t options_length,
               const char* generation_options, uint16_t generation_length, int convert_first, int to_file,
               KavelCollection* collection, void* act_on_text, void* query_link_data,
               plat::ORIGINATORID* originator, uint16_t render_index, std::FILE* file, int* first,
               timezone_ics_info* time_zone, int last) {
  g_calls.push_back("ics path=" + Text(path) + " markup=" + Text(markup) + " options=" + Text(options) + "/" +
                    std::to_string(options_length) + " generation=" + Text(generation_options) + "/" +
                    std::to_string(generation_length) + " convert=" + std::to_string(convert_first) +
                    " to_file=" + std::to_string(to_file) + " collection=" + Name(collection) +
                    " text=" + Name(act_on_text) + " link=" + Name(query_link_data) +
                    " originator=" + Name(originator) + " index=" + std::to_string(render_index) +
                    " file=" + Name(file) + " first=" + Name(first) + " zone=" + Name(time_zone) +
                    " last=" + std::to_string(last));
}

// Here the link handler arrives with its function type, where the other workers take a void*, so
// it is cast before the lookup.
void RecordEpub(KavelRTItem*, const char* path, const char* markup, const char* options, uint16_t options_length,
                QueryLinkDataHandler query_link_data) {
  g_calls.push_back("epub path=" + Text(path) + " markup=" + Text(markup) + " options=" + Text(options) + "/" +
                    std::to_string(options_length) + " link=" + Name(reinterpret_cast<void*>(query_link_data)));
}

// The initialisers are positional and must follow the member order of ItemExportWorkers. The table
// has static storage, so the registered pointer stays good for as long as any test uses it.
constexpr ItemExportWorkers kRecordingWorkers{RecordHtml, RecordMime, RecordIcs, RecordEpub};

// Gives each test an item connected to a one-paragraph document, with the recording table
// registered in place of the real workers. The registration and the two globals are shared by the
// whole process, so the constructor sets them and the destructor takes the registration and the
// pointer back; two of these fixtures must not be alive at once.
class ItemFrontEnds : public testsupport::DataDirTest {
 protected:
  ItemFrontEnds() : db_("front.nsf") {
    note_id_ = db_.AddDocument({CompositeItem("Body", CdStream::TextParagraphs({"Alpha"}))});
    session_ = std::make_unique<RAZAviZiredod>();
    item_ = std::make_unique<KavelRTItem>(session_.get());
    // EXPECT is used because the ASSERT macros return from the function and can't be used in a
    // constructor. A failed connect is therefore reported, but the test body still runs.
    EXPECT_EQ(item_->Connect("", db_.path().c_str(), note_id_, "Body", 0, ""), 0);
    pointers_.file = std::tmpfile();
    g_pointers = &pointers_;
    g_calls.clear();
    // Done last, once g_pointers is set and g_calls is empty, so a recorder can never run before
    // the state it needs is there.
    RegisterItemExportWorkers(&kRecordingWorkers);
  }
  ~ItemFrontEnds() override {
    // The table goes first, before g_pointers is cleared, so no recorder can be reached with a
    // null pointer table. Leaving it registered would send exports in later tests to the
    // recorders.
    RegisterItemExportWorkers(nullptr);
    g_pointers = nullptr;
    // fclose must not be given null, which is what file holds if tmpfile failed. Closing the
    // stream also deletes the temporary file.
    if (pointers_.file) std::fclose(pointers_.file);
  }

  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  // Declared before item_, which is built on this session's raw pointer. Members are destroyed in
  // reverse order, so the item goes before its session, and both go before db_.
  std::unique_ptr<RAZAviZiredod> session_;
  std::unique_ptr<KavelRTItem> item_;
  Pointers pointers_;
};

// One front-end call and the complete list of worker calls it must cause. An empty expected list
// states that the front end must return without calling a worker.
struct FrontEndCase {
  const char* name;
  std::function<void(KavelRTItem*, Pointers&)> call;
  std::vector<std::string> expected;  // the workers' calls, in order
};

TEST_F(ItemFrontEnds, EachForwardsItsArgumentsToItsWorker) {
  // In the first cases ConvertToHTML and ExportToHTML differ in to_file, 0 against 1, with the
  // path handed on unchanged. ConvertToHTMLText makes the same call as ConvertToHTML but with
  // 'Out' in the text-field slot. ExportToHTMLAttachment passes a buffer of its own making, hence
  // buffer=other, and leaves to_file at 0 although it is given a file name.
  const FrontEndCase cases[] = {
      {"ConvertToHTML",
       [](KavelRTItem* i, Pointers&) { i->ConvertToHTML("Out", "HTML", "A=1;", 4, HostLink); },
       {"html path='Out' markup='HTML' options='A=1;'/4 buffer=- length=- to_file=0 collection=- text=- "
        "link=host-link originator=- index=0 file=- counts=-,-"}},
      {"ConvertToHTMLText lends the name during the call",
       [](KavelRTItem* i, Pointers&) { i->ConvertToHTMLText("Out", "HTML", "A=1;", 4, HostLink); },
       {"html path='Out' markup='HTML' options='A=1;'/4 buffer=- length=- to_file=0 collection=- text=- "
        "link=host-link originator=- index=0 file=- counts=-,- slot='Out'"}},
      {"ExportToHTML",
       [](KavelRTItem* i, Pointers&) { i->ExportToHTML("x.htm", "XHTML", "B=2", 0, nullptr); },
       {"html path='x.htm' markup='XHTML' options='B=2'/0 buffer=- length=- to_file=1 collection=- text=- "
        "link=- originator=- index=0 file=- counts=-,-"}},
      {"ExportToHTMLAttachment renders into a pool block",
       [](KavelRTItem* i, Pointers&) { i->ExportToHTMLAttachment("a.htm", "HTML", "", 0, HostLink); },
       {"html path='a.htm' markup='HTML' options=''/0 buffer=other length=- to_file=0 collection=- text=- "
        "link=host-link originator=- index=0 file=- counts=-,-"}},
      {"GenerateHTMLForRTItem with a handler",
       [](KavelRTItem* i, Pointers& p) {
         // The number in the first argument reaches the worker as decimal text in the path, so 12
         // becomes '12'.
         i->GenerateHTMLForRTItem(12, "HTML", "C=3", 3, p.buffer, &p.length, HostText, HostLink, &p.count1,
                                  &p.count2);
       },
       {"html path='12' markup='HTML' options='C=3'/3 buffer=buffer length=length to_file=0 collection=- "
        "text=host-text link=host-link originator=- index=0 file=- counts=count1,count2"}},
      {"GenerateHTMLForRTItem without a handler caches, to a FILE",
       [](KavelRTItem* i, Pointers& p) {
         // A null text handler is replaced by CacheTextCallback. The FILE is handed on, yet
         // to_file stays 0, unlike the MIME form that takes a FILE.
         i->GenerateHTMLForRTItem(0, "HTML", "", 0, nullptr, nullptr, nullptr, nullptr, p.file, nullptr,
                                  nullptr);
       },
       {"html path='0' markup='HTML' options=''/0 buffer=- length=- to_file=0 collection=- text=cache-text "
        "link=- originator=- index=0 file=file counts=-,-"}},
      {"GenerateHTMLForRTItem without buffer or FILE does nothing",
       [](KavelRTItem* i, Pointers& p) {
         // The buffer is given but its length pointer is null. A buffer counts only together with
         // its length, so with no FILE either there is nowhere to write and no worker is called.
         i->GenerateHTMLForRTItem(1, "HTML", "", 0, p.buffer, nullptr, HostText, nullptr, nullptr, nullptr);
       },
       {}},
      {"ConvertToMIME",
       [](KavelRTItem* i, Pointers&) {
         // The two trailing arguments are left out, which gives mixed=0 and no FILE.
         i->ConvertToMIME("Body", "H1", "H2", "HTML", "D=4", 3, "G=1", 3, HostLink);
       },
       {"mime path='Body' headers='H1','H2' markup='HTML' options='D=4'/3 generation='G=1'/3 buffer=- "
        "length=- convert=1 to_file=0 collection=- text=- link=host-link originator=- index=0 mixed=0 file=- "
        "counts=-,-"}},
      {"ConvertToMIME with force-mixed and a FILE",
       [](KavelRTItem* i, Pointers& p) {
         // The FILE is what turns to_file to 1 here; the next case passes the same force-mixed
         // flag without a FILE and gets 0.
         i->ConvertToMIME("m.eml", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr, 1, p.file);
       },
       {"mime path='m.eml' headers=-,- markup='HTML' options=''/0 generation=''/0 buffer=- length=- convert=1 "
        "to_file=1 collection=- text=- link=- originator=- index=0 mixed=1 file=file counts=-,-"}},
      {"ConvertToMIME with force-mixed and no FILE",
       [](KavelRTItem* i, Pointers&) {
         i->ConvertToMIME("Body", nullptr, nullptr, "HTML", "", 0, "", 0, nullptr, 1, nullptr);
       },
       {"mime path='Body' headers=-,- markup='HTML' options=''/0 generation=''/0 buffer=- length=- convert=1 "
        "to_file=0 collection=- text=- link=- originator=- index=0 mixed=1 file=- counts=-,-"}},
      {"ExportToMIME",
       [](KavelRTItem* i, Pointers&) {
         // An empty path is passed on as '' and not turned into null. to_file is 1 without any
         // FILE, and the options length of 0 is forwarded as given, not measured from 'E=5'.
         i->ExportToMIME("", "H1", nullptr, "HTML", "E=5", 0, "G", 1, HostLink);
       },
       {"mime path='' headers='H1',- markup='HTML' options='E=5'/0 generation='G'/1 buffer=- length=- "
        "convert=1 to_file=1 collection=- text=- link=host-link originator=- index=0 mixed=0 file=- "
        "counts=-,-"}},
      {"GenerateMIMEForRTItem, FILE form, keeps a missing handler missing",
       [](KavelRTItem* i, Pointers& p) {
         // A FILE without a buffer gives to_file=1. The null text handler stays null, where the
         // HTML call and the short MIME form would put in the cache handler.
         i->GenerateMIMEForRTItem(3, nullptr, nullptr, "HTML", "", 0, "", 0, nullptr, nullptr, nullptr, HostLink,
                                  p.file, &p.count1, &p.count2);
       },
       {"mime path='3' headers=-,- markup='HTML' options=''/0 generation=''/0 buffer=- length=- convert=1 "
        "to_file=1 collection=- text=- link=host-link originator=- index=0 mixed=0 file=file "
        "counts=count1,count2"}},
      {"GenerateMIMEForRTItem, FILE form, into a buffer",
       [](KavelRTItem* i, Pointers& p) {
         // The same overload with a buffer and length but no FILE gives to_file=0, and the host's
         // text handler passes through.
         i->GenerateMIMEForRTItem(4, "H1", "H2", "HTML", "F", 1, "G", 1, p.buffer, &p.length, HostText, nullptr,
                                  nullptr, nullptr, nullptr);
       },
       {"mime path='4' headers='H1','H2' markup='HTML' options='F'/1 generation='G'/1 buffer=buffer "
        "length=length convert=1 to_file=0 collection=- text=host-text link=- originator=- index=0 mixed=0 "
        "file=- counts=-,-"}},
      {"GenerateMIMEForRTItem, short form, installs the cache handler",
       [](KavelRTItem* i, Pointers& p) {
         // The uint16_t pointer straight after the link handler selects the overload that has no
         // FILE parameter. Only this MIME form swaps a null text handler for CacheTextCallback.
         i->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, p.buffer, &p.length, nullptr,
                                  nullptr, &p.count1, &p.count2);
       },
       {"mime path='0' headers=-,- markup='HTML' options=''/0 generation=''/0 buffer=buffer length=length "
        "convert=1 to_file=0 collection=- text=cache-text link=- originator=- index=0 mixed=0 file=- "
        "counts=count1,count2"}},
      {"GenerateMIMEForRTItem, collection form, keeps the collection's handler",
       [](KavelRTItem* i, Pointers& p) {
         // The collection sits between the length and the text handler. With a buffer and a FILE
         // both given, both are handed on and to_file is 0; the null text handler is left null.
         i->GenerateMIMEForRTItem(7, nullptr, nullptr, "HTML", "", 0, "", 0, p.buffer, &p.length, p.collection(),
                                  nullptr, HostLink, p.file, &p.count1, &p.count2);
       },
       {"mime path='7' headers=-,- markup='HTML' options=''/0 generation=''/0 buffer=buffer length=length "
        "convert=1 to_file=0 collection=collection text=- link=host-link originator=- index=0 mixed=0 "
        "file=file counts=count1,count2"}},
      {"GenerateMIMEForRTItem, collection form, a FILE alone does nothing",
       [](KavelRTItem* i, Pointers& p) {
         // In the form without a collection parameter a FILE alone is enough to call the worker;
         // here, with no buffer and length, it is not.
         i->GenerateMIMEForRTItem(7, nullptr, nullptr, "HTML", "", 0, "", 0, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, p.file, nullptr, nullptr);
       },
       {}},
      {"GenerateMIMEForRTItem, FILE form, without buffer or FILE does nothing",
       [](KavelRTItem* i, Pointers& p) {
         i->GenerateMIMEForRTItem(1, nullptr, nullptr, "HTML", "", 0, "", 0, p.buffer, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr);
       },
       {}},
      {"GenerateICSForRTItem installs the cache handler",
       [](KavelRTItem* i, Pointers& p) {
         // There is no path parameter, so the worker gets an empty string and not null. The FILE
         // is forwarded with to_file=0, and the null text handler becomes the cache handler.
         i->GenerateICSForRTItem("HTML", "AttachmentLinks=1", 0, "G", 1, nullptr, HostLink, p.file, &p.first,
                                 p.time_zone(), 1);
       },
       {"ics path='' markup='HTML' options='AttachmentLinks=1'/0 generation='G'/1 convert=1 to_file=0 "
        "collection=- text=cache-text link=host-link originator=- index=0 file=file first=first zone=zone "
        "last=1"}},
      {"GenerateICSForRTItem keeps the host's handler",
       [](KavelRTItem* i, Pointers&) {
         // Unlike the HTML and MIME generators, this one calls its worker even with no FILE to
         // write to.
         i->GenerateICSForRTItem("HTML", "", 0, "", 0, HostText, nullptr, nullptr, nullptr, nullptr, 0);
       },
       {"ics path='' markup='HTML' options=''/0 generation=''/0 convert=1 to_file=0 collection=- text=host-text "
        "link=- originator=- index=0 file=- first=- zone=- last=0"}},
      {"ExportToEPub",
       [](KavelRTItem* i, Pointers&) { i->ExportToEPub("b.epub", "XHTML", "P=1", 3, HostLink); },
       {"epub path='b.epub' markup='XHTML' options='P=1'/3 link=host-link"}},
  };
  for (const FrontEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied for each case, so a line left by the previous case can't be counted for this one.
    g_calls.clear();
    c.call(item_.get(), pointers_);
    // Comparing whole vectors checks the number and order of calls as well as their text, so an
    // extra worker call fails the case too. EXPECT lets the remaining cases run after a failure.
    EXPECT_EQ(g_calls, c.expected);
    // No front end leaves the text-field slot set after its call.
    EXPECT_EQ(session_->Globals->text_field_name, nullptr);
  }
}

// With the recording table taken away the front ends reach the real
// workers again: an export writes its file.
TEST_F(ItemFrontEnds, WithoutARegisteredTableTheRealWorkersRun) {
  // Undoes the constructor's registration for this test only; the destructor passes nullptr a
  // second time.
  RegisterItemExportWorkers(nullptr);
  const std::string path = data_dir().File("real.htm");
  item_->ExportToHTML(path.c_str(), "HTML", "", 0, nullptr);
  // The constructor emptied the list, so any line here would mean that a recorder was still being
  // reached.
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(item_->Status, 0);
  // Mode "rb" never creates a file, so a successful open shows that the export made one. The
  // content isn't checked. The ASSERT stops the test before fclose could be given null.
  std::FILE* written = std::fopen(path.c_str(), "rb");
  ASSERT_NE(written, nullptr);
  std::fclose(written);
}

}  // namespace
