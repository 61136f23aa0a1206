// The design finders against the real design notes of the fixture folder:
// forms, pages, subforms and shared fields are found by their names.
#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "session/notes_lookup.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using namespace testsupport;

const ItemSpec* ItemNamed(const FixtureNote& note, const std::string& name) {
  for (const ItemSpec& item : note.items)
    if (item.name == name) return &item;
  return nullptr;
}

// The first name of "$TITLE" (a text, or a list's first entry; an alias
// behind "|" left out).
std::string FirstTitle(const FixtureNote& note) {
  const ItemSpec* title = ItemNamed(note, "$TITLE");
  if (!title) return "";
  std::string text;
  if (title->type == plat::TYPE_TEXT) {
    text.assign(title->value.begin(), title->value.end());
  } else if (title->type == plat::TYPE_TEXT_LIST && title->value.size() >= 4) {
    const size_t length = title->value[2] | (title->value[3] << 8);
    const size_t start = 2 + 2 * size_t(title->value[0] | (title->value[1] << 8));
    if (start + length <= title->value.size())
      text.assign(title->value.begin() + long(start), title->value.begin() + long(start + length));
  }
  return text.substr(0, text.find('|'));
}

std::string Flags(const FixtureNote& note) {
  const ItemSpec* flags = ItemNamed(note, "$Flags");
  return flags ? std::string(flags->value.begin(), flags->value.end()) : "";
}

bool HasAny(const std::string& flags, const char* set) {
  return flags.find_first_of(set) != std::string::npos;
}

// The kind a designer made the note as, told by the letters it carries:
// "" when it is none of the four kinds checked here.
std::string KindOf(const FixtureNote& note) {
  if (note.note_class == plat::NOTE_CLASS_FIELD) return "shared field";
  if (note.note_class != plat::NOTE_CLASS_FORM) return "";
  const std::string flags = Flags(note);
  if (HasAny(flags, "U")) return "subform";
  if (HasAny(flags, "W")) return "page";
  // A plain form carries at most these letters.
  if (flags.find_first_not_of("CDPw?") == std::string::npos) return "form";
  return "";
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}

class DesignFixtures : public DataDirTest {};

TEST_F(DesignFixtures, FindersFindTheRealDesignNotesByName) {
  TARNO_REQUIRE_FIXTURES();
  TestDatabase db("fixtures.nsf");
  const std::vector<ImportedFixture> imported = ImportFixtures(db, FixtureNotes());
  RAZAviZiredod session;
  using Finder = int (*)(RAZAviZiredod*, plat::DBHANDLE, const char*, plat::NOTEID*);
  const std::map<std::string, Finder> finders = {{"form", FindFormNote},
                                                 {"subform", FindSubformNote},
                                                 {"page", FindPageNote},
                                                 {"shared field", FindSharedFieldNote}};
  // Notes of one kind may share a name: any of them answers.
  std::map<std::pair<std::string, std::string>, std::set<plat::NOTEID>> named;
  for (const ImportedFixture& f : imported) {
    const std::string kind = KindOf(*f.note);
    const std::string title = FirstTitle(*f.note);
    if (!kind.empty() && !title.empty()) named[{kind, Lower(title)}].insert(f.id);
  }
  std::map<std::string, int> found_per_kind;
  for (const ImportedFixture& f : imported) {
    const std::string kind = KindOf(*f.note);
    const std::string title = FirstTitle(*f.note);
    if (kind.empty() || title.empty()) continue;
    SCOPED_TRACE(f.note->folder + " " + kind + " '" + title + "'");
    plat::NOTEID id = 0;
    EXPECT_EQ(finders.at(kind)(&session, db.handle(), title.c_str(), &id), 1);
    const auto& candidates = named[{kind, Lower(title)}];
    EXPECT_EQ(candidates.count(id), 1u);
    ++found_per_kind[kind];
    // The other finders of class-4 design notes do not take it for theirs.
    for (const auto& [other, finder] : finders) {
      if (other == kind || other == "shared field" || kind == "shared field") continue;
      if (named.count({other, Lower(title)})) continue;  // a note of that kind has the name too
      EXPECT_EQ(finder(&session, db.handle(), title.c_str(), &id), 0) << other;
    }
  }
  for (const auto& [kind, finder] : finders) EXPECT_GT(found_per_kind[kind], 0) << kind;
}

}  // namespace
