// The real design notes: every form, subform, page and shared field connects
// by its name and, committed and saved without a change, stores the same
// "$Body" again.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/design.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/fixtures.h"
#include "session/text_nocase.h"

namespace itemtest {
namespace {

using testsupport::FixtureNote;

// Names are compared with their case, and the first match wins. The pointer leads into the note's
// own list and is good only while that note lives.
const ItemSpec* ItemNamed(const FixtureNote& note, const std::string& name) {
  for (const ItemSpec& item : note.items)
    if (item.name == name) return &item;
  return nullptr;
}

// A missing item reads as empty text, so callers can search the result without a null check.
std::string TextOf(const ItemSpec* item) { return item ? std::string(item->value.begin(), item->value.end()) : ""; }

// Every name of "$TITLE" (list entries, and the names between "|").
std::vector<std::string> Titles(const FixtureNote& note) {
  std::vector<std::string> entries;
  const ItemSpec* title = ItemNamed(note, "$TITLE");
  if (!title) return entries;
  if (title->type == plat::TYPE_TEXT) {
    entries.push_back(TextOf(title));
  } else if (title->type == plat::TYPE_TEXT_LIST && title->value.size() >= 2) {
    // A text list holds a 16-bit count, low byte first, then a 16-bit length for each entry, then
    // the texts without separators. With the entries "ab" and "c" the count is 2, the texts start
    // at 2 + 2 * 2 = 6, and the second one at 8.
    const size_t count = title->value[0] | (title->value[1] << 8);
    size_t at = 2 + 2 * count;
    // Checking the start of the texts against the size also proves that the whole length table
    // lies inside the value, so the reads of the lengths stay in bounds.
    for (size_t i = 0; i < count && at <= title->value.size(); ++i) {
      const size_t length = title->value[2 + 2 * i] | (title->value[3 + 2 * i] << 8);
      // An entry that runs past the value ends the reading; those before it are kept.
      if (at + length > title->value.size()) break;
      entries.emplace_back(title->value.begin() + long(at), title->value.begin() + long(at + length));
      at += length;
    }
  }
  std::vector<std::string> names;
  for (const std::string& entry : entries) {
    size_t start = 0;
    // "Memo|m" gives "Memo" and "m". An empty entry gives one empty name, which is why the test
    // also checks the first title for emptiness.
    for (size_t bar; (bar = entry.find('|', start)) != std::string::npos; start = bar + 1)
      names.push_back(entry.substr(start, bar - start));
    names.push_back(entry.substr(start));
  }
  return names;
}

struct Kind {
  const char* label;
  // A pointer to a member function, so that one loop can drive all four connectors, which share
  // this signature.
  uint16_t (KavelRTItem::*connect)(const char*, const char*, const char*, const char*);
  const char* pattern;
};
const Kind kForm{"form", &KavelRTItem::ConnectForm, "-U-W"};
const Kind kSubform{"subform", &KavelRTItem::ConnectSubform, "+U"};
const Kind kPage{"page", &KavelRTItem::ConnectPage, "(+-*W"};
// This pattern is never matched against flags: Answers recognises shared fields by it and goes by
// the note class instead.
const Kind kSharedField{"shared field", &KavelRTItem::ConnectSharedField, "*"};

// The kind the designer made the note as; null for other design notes.
const Kind* KindOf(const FixtureNote& note) {
  if (note.note_class == plat::NOTE_CLASS_FIELD) return &kSharedField;
  if (note.note_class != plat::NOTE_CLASS_FORM) return nullptr;
  const std::string flags = TextOf(ItemNamed(note, "$Flags"));
  // The order matters: flags holding both U and W make a subform. A form is what has neither and
  // nothing outside the listed letters, so "CD" or empty flags count as a form, while "Cg" gives
  // null.
  if (flags.find('U') != std::string::npos) return &kSubform;
  if (flags.find('W') != std::string::npos) return &kPage;
  if (flags.find_first_not_of("CDPw?") == std::string::npos) return &kForm;
  return nullptr;
}

// Whether the look-up of the kind may answer this note for the name.
bool Answers(const FixtureNote& note, const Kind& kind, const std::string& name) {
  // Compares the pointers, not the texts, which works because a Kind and its copies carry the same
  // pointer.
  if (kind.pattern == kSharedField.pattern) {
    if (note.note_class != plat::NOTE_CLASS_FIELD) return false;
  } else if (note.note_class != plat::NOTE_CLASS_FORM ||
             !plat::DesignFlagsMatch(TextOf(ItemNamed(note, "$Flags")).c_str(), kind.pattern)) {
    return false;
  }
  // An alias counts as much as the first title, and ASCII case is ignored.
  for (const std::string& title : Titles(note))
    if (CompareAsciiNoCase(title.c_str(), name.c_str()) == 0) return true;
  return false;
}

class DesignFixtureConnect : public ItemTest {};

TEST_F(DesignFixtureConnect, EveryFormSubformPageAndSharedFieldCommitsUnchanged) {
  TARNO_REQUIRE_FIXTURES();
  const auto& notes = testsupport::FixtureNotes();
  const std::vector<testsupport::ImportedFixture> imported = testsupport::ImportFixtures(db_, notes);
  // Several notes can share a title, so the connector may answer another note than the one at
  // hand. This map leads from the ID it answered to the fixture whose body is to be expected.
  std::map<plat::NOTEID, const FixtureNote*> by_id;
  for (const auto& f : imported) by_id[f.id] = f.note;
  std::map<const FixtureNote*, testsupport::FixtureComposite> bodies;
  for (const auto& composite : testsupport::FixtureComposites(notes))
    if (composite.item_name == "$Body") bodies[composite.note] = composite;
  std::map<std::string, int> connected;
  for (const auto& f : imported) {
    const Kind* kind = KindOf(*f.note);
    const std::vector<std::string> titles = Titles(*f.note);
    if (!kind || titles.empty() || titles[0].empty()) continue;
    SCOPED_TRACE(f.note->folder + " " + kind->label + " '" + titles[0] + "'");
    // Declared outside the block because it is needed after the item is gone; the note is then
    // opened afresh and its body read from the database.
    plat::NOTEID id = 0;
    {
      KavelRTItem item(&session_);
      // A note whose "$Fonts" is not composite data answers the font table's
      // 257, connected all the same.
      const uint16_t status = (item.*kind->connect)("", db_.path().c_str(), titles[0].c_str(), nullptr);
      ASSERT_TRUE(status == 0 || status == kStatusBadInput) << status;
      ASSERT_EQ(item.IsConnected, 1);
      id = item.NoteID;
      ASSERT_TRUE(by_id.count(id));
      EXPECT_TRUE(Answers(*by_id.at(id), *kind, titles[0]));
      // The records are loaded and handed to the backend so that Save has a parsed list to commit.
      // An incomplete list would store a shortened body, hence the check before saving.
      item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
      ASSERT_TRUE(RecordListIsComplete(item.Backend->records));
      item.CacheRecords = 1;
      ASSERT_EQ(item.Save(), 0);
    }
    ++connected[kind->label];
    plat::NOTEHANDLE reopened = 0;
    ASSERT_EQ(plat::NoteOpen(db_.handle(), id, 0, &reopened), 0);
    const Bytes stored = StoredRecords(reopened, "$Body");
    plat::NoteClose(reopened);
    const auto body = bodies.find(by_id.at(id));
    // An element without a body got a blank one.
    if (body == bodies.end()) EXPECT_FALSE(stored.empty());
    else EXPECT_EQ(stored, testsupport::WithZeroPads(body->second.records));
  }
  // Guards against an empty pass: notes of unknown kind or without a title are skipped above, and
  // a kind that was never connected reads as 0 here.
  for (const Kind* kind : {&kForm, &kSubform, &kPage, &kSharedField}) EXPECT_GT(connected[kind->label], 0) << kind->label;
}

}  // namespace
}  // namespace itemtest
