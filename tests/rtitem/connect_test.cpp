// Connecting items to notes of databases the item opens itself: by note
// ID, universal ID and document-ID text; creating items blank there.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "platform/database.h"
#include "platform/status.h"
#include "richtext/records/loader.h"
#include "rtitem/connection.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/rtitem/item_test_support.h"

namespace itemtest {
namespace {

using testsupport::CompositeItem;
using testsupport::TextItem;

// Connects KavelRTItem objects to a stored document through a database path, so that the item
// opens the database and the note itself. SetUp stores one document with a "Body" item and keeps
// its note ID and universal ID, from which IdText and UnidText build the text forms that Connect
// and Create also take. ExpectConnectedOwnNote gathers the state a successful connection to that
// "Body" must show. The failure tests look for the opposite state, together with the status, the
// messages and the session's scratch text. The last test follows one item through two connections
// to see what the first one gives back.
class Connect : public ItemTest {
 protected:
  void SetUp() override {
    id_ = db_.AddDocument({TextItem("Subject", "s"), CompositeItem("Body", Hello())});
    const plat::NOTEHANDLE note = OpenStored(id_);
    // A fatal assertion in SetUp keeps the test body from running, so no test works with a zero
    // universal ID.
    ASSERT_EQ(plat::NoteGetHeader(note, plat::NOTE_OID, &oid_), 0);
    // The universal ID is the originator ID's File and Note parts without the rest. The order
    // follows the members of UNIVERSALNOTEID; swapped, the look-ups would search for another note.
    unid_ = {oid_.File, oid_.Note};
  }
  static CdStream Hello() { return CdStream::TextParagraphs({"Hello"}); }
  std::string IdText(const char* format) const {
    // The format must take exactly one unsigned number. The longest one in use, "NT%016X", gives
    // 18 characters and the terminator, well within 40.
    char text[40];
    std::snprintf(text, sizeof text, format, id_);
    return text;
  }
  std::string UnidText() const {
    char text[40];
    // Each half is written with its high word first, eight digits a word, 32 characters in all. A
    // File part with Innards[0] = 1 and Innards[1] = 2 starts the text with "0000000200000001".
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", oid_.File.Innards[1],
                  oid_.File.Innards[0], oid_.Note.Innards[1], oid_.Note.Innards[0]);
    return text;
  }
  // The item holds its own handles on the note and its item.
  void ExpectConnectedOwnNote(const KavelRTItem& item) const {
    EXPECT_EQ(item.IsConnected, 1);
    EXPECT_EQ(item.NoteID, id_);
    EXPECT_NE(item.Handle, 0u);
    EXPECT_NE(item.DatabaseHandle, 0u);
    EXPECT_EQ(item.Backend->BorrowedHandles, 0);
    EXPECT_STREQ(item.Server, "");
    EXPECT_STREQ(item.FilePath, db_.path().c_str());
    EXPECT_STREQ(item.FieldName, "Body");
    EXPECT_EQ(item.Everything, nullptr) << "these forms define no default chunk";
    // Comparing the stored records also proves that Create with a zero replace argument left the
    // existing item alone, since a blanked "Body" would no longer hold the "Hello" paragraph.
    EXPECT_EQ(StoredRecords(item.Handle, "Body"), Hello().Records());
  }

  plat::NOTEID id_ = 0;
  plat::ORIGINATORID oid_{};
  plat::UNIVERSALNOTEID unid_{};
};

TEST_F(Connect, EveryFormReachesTheSameItem) {
  const std::string path = db_.path();
  // For note ID 0x8F6 these are "8F6", "N:8F6" and "NT00000000000008F6", the last one always 18
  // characters long.
  const std::string hex = IdText("%X"), prefixed = IdText("N:%X"), long_form = IdText("NT%016X");
  const std::string unid_text = UnidText();
  // The type of the third argument picks the overload, hence the uint32_t casts on the note ID.
  // The lambdas hold references to the texts above, so these must live as long as the table.
  std::vector<std::pair<std::string, std::function<uint16_t(KavelRTItem&)>>> cases = {
      {"note ID", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), uint32_t(id_), "Body", 0, nullptr); }},
      {"universal ID", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), &unid_, "Body", 0, nullptr); }},
      {"hex text", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), hex.c_str(), "Body", 0, nullptr); }},
      {"N: text", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), prefixed.c_str(), "Body", 0, nullptr); }},
      {"18 characters", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), long_form.c_str(), "Body", 0, nullptr); }},
      {"UNID text", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), unid_text.c_str(), "Body", 0, nullptr); }},
      {"create, note ID", [&](KavelRTItem& i) { return i.Create("", path.c_str(), uint32_t(id_), "Body", 0, nullptr); }},
      {"create, universal ID", [&](KavelRTItem& i) { return i.Create("", path.c_str(), &unid_, "Body", 0, nullptr); }},
      {"create, text", [&](KavelRTItem& i) { return i.Create("", path.c_str(), unid_text.c_str(), "Body", 0); }},
  };
  for (auto& [label, connect] : cases) {
    SCOPED_TRACE(label);
    // A new item for each form, so that a connection left by the form before cannot make this one
    // pass.
    KavelRTItem item(&session_);
    EXPECT_EQ(connect(item), 0);
    ExpectConnectedOwnNote(item);
  }
}

TEST_F(Connect, MissingItemIsWrittenOnlyWhenAsked) {
  const std::string path = db_.path();
  KavelRTItem item(&session_);
  EXPECT_EQ(item.Connect("", path.c_str(), uint32_t(id_), "Other", 0, nullptr), 0);
  // Status 0 does not mean connected: the note was opened, and its handle is read on the next
  // line, but it has no such item. Callers have to look at IsConnected as well.
  EXPECT_EQ(item.IsConnected, 0);
  EXPECT_TRUE(StoredValues(item.Handle, "Other").empty());

  EXPECT_EQ(item.Connect("", path.c_str(), uint32_t(id_), "Other", 1, nullptr), 0);
  EXPECT_EQ(item.IsConnected, 1);
  const std::vector<Bytes> values = StoredValues(item.Handle, "Other");
  // One value and no more; the assertion also guards the index below.
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], BlankItemValue());
}

TEST_F(Connect, CreateWithReplaceLeavesExactlyTheBlankItem) {
  KavelRTItem item(&session_);
  EXPECT_EQ(item.Create("", db_.path().c_str(), uint32_t(id_), "Body", 1, nullptr), 0);
  EXPECT_EQ(item.IsConnected, 1);
  const std::vector<Bytes> values = StoredValues(item.Handle, "Body");
  // The old "Body" must be gone and not merely joined by a blank one, so the number of stored
  // values counts as much as the content.
  ASSERT_EQ(values.size(), 1u);
  EXPECT_EQ(values[0], BlankItemValue());
}

TEST_F(Connect, FailuresGiveTheirStatusAndMessage) {
  const std::string path = db_.path();
  plat::UNIVERSALNOTEID stranger{};
  // Only one word is set and the File part stays zero, so the ID matches no note of the database.
  stranger.Note.Innards[0] = 0x1234;
  struct Case {
    const char* label;
    std::function<uint16_t(KavelRTItem&)> connect;
    uint16_t status;  // 0: any non-zero platform status
    const char* message;
    // Compared for every case, zero included: a failed open leaves Error at 0, while the empty
    // path sets it.
    uint16_t error;
  } cases[] = {
      {"note not there", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), uint32_t(0x7777), "Body", 0, nullptr); },
       0, "TARNO: Unable to find note using NoteID.", 0},
      {"universal ID not there", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), &stranger, "Body", 0, nullptr); },
       0, "TARNO: Unable to find note using Universal ID.", 0},
      {"database not there", [&](KavelRTItem& i) { return i.Connect("", "nowhere.nsf", uint32_t(id_), "Body", 0, nullptr); },
       0, "TARNO: Unable to open database.", 0},
      {"no path", [&](KavelRTItem& i) { return i.Connect("", "", uint32_t(id_), "Body", 1, nullptr); },
       kStatusBadArgument, "TARNO: Invalid database name", kStatusBadConnectionText},
      {"create, note not there", [&](KavelRTItem& i) { return i.Create("", path.c_str(), uint32_t(0x7777), "Body", 1, nullptr); },
       0, "TARNO: Unable to find note using NoteID.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Two cases expect the same text, so a message left from an earlier turn could hide that a
    // later one shows none.
    Messages().clear();
    KavelRTItem item(&session_);
    const uint16_t status = c.connect(item);
    // An exact status is asked only where the table names one. For failed opens the platform
    // chooses the code, and the test asks just for a non-zero one that item.Status repeats.
    if (c.status) {
      EXPECT_EQ(status, c.status);
    }
    EXPECT_NE(status, 0);
    EXPECT_EQ(item.Status, status);
    EXPECT_EQ(item.Error, c.error);
    EXPECT_EQ(item.IsConnected, 0);
    EXPECT_EQ(item.Handle, 0u);
    EXPECT_TRUE(MessageShown(c.message)) << (Messages().empty() ? "" : Messages()[0]);
  }
}

// A note that cannot be opened leaves the platform's text for its status in
// the session's second scratch text; other failures leave that text alone.
TEST_F(Connect, ANoteThatCannotBeOpenedLeavesThePlatformsText) {
  const std::string path = db_.path();
  plat::UNIVERSALNOTEID stranger{};
  stranger.Note.Innards[0] = 0x1234;
  struct Case {
    const char* label;
    std::function<uint16_t(KavelRTItem&)> call;
    bool platform_text;
  } cases[] = {
      {"connect", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), uint32_t(0x7777), "Body", 0, nullptr); },
       true},
      {"create", [&](KavelRTItem& i) { return i.Create("", path.c_str(), uint32_t(0x7777), "Body", 1, nullptr); },
       true},
      {"append another item",
       [&](KavelRTItem& i) {
         // The item needs a good connection first, because the append works through a chunk of it;
         // the status returned is the append's alone. EXPECT is used since ASSERT cannot return
         // from a lambda that yields a value.
         EXPECT_EQ(i.Connect("", path.c_str(), uint32_t(id_), "Body", 0, nullptr), 0);
         return i.DefineChunk("Everything")->AppendRTItem("", path.c_str(), 0x7777, "Body");
       },
       true},
      {"universal ID", [&](KavelRTItem& i) { return i.Connect("", path.c_str(), &stranger, "Body", 0, nullptr); },
       false},
      {"database", [&](KavelRTItem& i) { return i.Connect("", "nowhere.nsf", uint32_t(id_), "Body", 0, nullptr); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A known text is put in before each call, so that an untouched buffer can be told from a
    // written one.
    std::snprintf(session_.ScratchText2, sizeof session_.ScratchText2, "kept");
    KavelRTItem item(&session_);
    const uint16_t status = c.call(item);
    ASSERT_NE(status, 0);
    char text[1024] = "kept";
    // The expected text is made from the status the call returned. Without this step it stays
    // "kept", which is what the database and universal ID failures must leave.
    if (c.platform_text) plat::StatusText(status, text, sizeof text);
    EXPECT_STREQ(session_.ScratchText2, text);
  }
}

TEST_F(Connect, RefusedArguments) {
  const std::string path = db_.path();
  KavelRTItem item(&session_);
  // Seventeen hex digits fit none of the accepted lengths: one short of the 18-character form and
  // far from the 32 of a universal ID.
  EXPECT_EQ(item.Connect("", path.c_str(), "12345678901234567", "Body", 0, nullptr), kStatusNotFound);
  EXPECT_EQ(item.Create("", path.c_str(), "12345678901234567", "Body", 0), kStatusNotFound);
  EXPECT_EQ(item.IsConnected, 0);

  ASSERT_EQ(item.Connect("", path.c_str(), uint32_t(id_), "Body", 0, nullptr), 0);
  // The cast is needed because a bare nullptr would suit both the universal ID and the text
  // overload and not compile.
  EXPECT_EQ(item.Connect("", path.c_str(), static_cast<plat::UNIVERSALNOTEID*>(nullptr), "Body", 0,
                         nullptr),
            kStatusBadArgument);
  // The refused call also drops the texts of the connection made just before, so they read as null
  // afterwards, not as the old values.
  EXPECT_EQ(item.Server, nullptr);
  EXPECT_EQ(item.FilePath, nullptr);
  EXPECT_EQ(item.FieldName, nullptr);

  // Without an item name the note opened is closed again.
  KavelRTItem nameless(&session_);
  // The fifth argument asks for a missing item to be created, but without a name there is nothing
  // to create.
  EXPECT_EQ(nameless.Connect("", path.c_str(), uint32_t(id_), nullptr, 1, nullptr), kStatusBadInput);
  EXPECT_EQ(nameless.Error, kStatusBadConnectionText);
  EXPECT_EQ(nameless.Handle, 0u);
  EXPECT_EQ(nameless.IsConnected, 0);
}

// Connecting again closes the note and database the item opened before,
// and drops the records it had loaded from that note.
TEST_F(Connect, ConnectingAgainReleasesTheEarlierHandles) {
  const plat::NOTEID second = db_.AddDocument({CompositeItem("Body", Hello())});
  const std::string path = db_.path();
  KavelRTItem item(&session_);
  ASSERT_EQ(item.Connect("", path.c_str(), uint32_t(id_), "Body", 0, nullptr), 0);
  const plat::NOTEHANDLE first_note = item.Handle;
  const plat::DBHANDLE first_db = item.DatabaseHandle;
  item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
  ASSERT_NE(item.Backend->records, nullptr);
  // Counted with the first note's records loaded. The second connection has to free at least as
  // much as it allocates for the final check to hold.
  const size_t live = plat::MemLiveCount();

  // The arguments point at texts the item itself holds. Connect has to finish with them, or copy
  // them, before it releases its old ones, or it would read freed memory.
  ASSERT_EQ(item.Connect(item.Server, item.FilePath, uint32_t(second), item.FieldName, 0, nullptr), 0)
      << "its own texts given back";
  EXPECT_EQ(item.IsConnected, 1);
  EXPECT_NE(item.Handle, first_note);
  EXPECT_FALSE(plat::NoteHandleValid(first_note));
  plat::DbInfo info{};
  // The saved handle value is tried again; an error from DbGetInfo is the sign that the database
  // was closed.
  EXPECT_NE(plat::DbGetInfo(first_db, &info), 0) << "the first database handle is closed";
  EXPECT_EQ(item.Backend->records, nullptr);
  EXPECT_LE(plat::MemLiveCount(), live);
}

}  // namespace
}  // namespace itemtest
