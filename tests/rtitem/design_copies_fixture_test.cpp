// Real XPages and custom controls: each reports as missing exactly the
// design elements its source names that the database lacks, and once a
// stand-in source database holds them, a copy with "Overwrite=Yes" brings
// each of them over the destination's older copy.
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/database.h"
#include "richtext/records/records.h"
#include "session/notes_lookup.h"
#include "tests/rtitem/item_test_support.h"
#include "tests/support/fixtures.h"

namespace itemtest {
namespace {

using testsupport::DesignKind;
using testsupport::FixtureNote;
using testsupport::TestDatabase;
using testsupport::TextItem;

// A design element a source names, read with patterns of its own (not the
// scan's parser): its kind and the name it is looked up by.
struct Reference {
  // References never yields a real page, so Page is free for this use. AddElement and Marker both
  // have to treat it apart: the one adds a form-class note with its own flags, the other calls
  // FindCustomControlNote.
  DesignKind kind;  // ImageResource, Form, View, FileResource, the two script kinds; Page stands for a custom control
  std::string name;
  // Ordered by kind and then name, so a std::set keeps one entry per element while a form and a
  // view of the same name stay two.
  bool operator<(const Reference& o) const { return std::tie(kind, name) < std::tie(o.kind, o.name); }
};

std::string Attribute(const std::string& attributes, const char* name) {
  // The name must stand at the start or after white space, so asking for "src" does not match
  // inside "data-src". It goes into the pattern unescaped and has to be plain text.
  const std::regex pattern(std::string("(?:^|\\s)") + name + "\\s*=\\s*\"([^\"]*)\"");
  std::smatch m;
  std::string last;
  // Each turn searches on behind the last match, so with src="a" src="b" the result is "b". A
  // missing attribute and an empty one both give an empty text.
  for (auto it = attributes.cbegin(); std::regex_search(it, attributes.cend(), m, pattern); it = m[0].second)
    last = m[1];
  return last;
}

std::vector<Reference> References(const std::string& source) {
  std::vector<Reference> found;
  // The inner group does not capture, which keeps the element name as group 1 and its attributes
  // as group 2.
  const std::regex tag("<((?:xc:[\\w.-]+)|xp:script|xp:bundle|xp:dominoDocument|xp:dominoView|xp:image)\\b([^>]*)>");
  for (auto it = std::sregex_iterator(source.begin(), source.end(), tag); it != std::sregex_iterator(); ++it) {
    const std::string element = (*it)[1];
    const std::string attributes = (*it)[2];
    auto rooted = [&](const char* name) {
      const std::string value = Attribute(attributes, name);
      // Only a value with a leading slash names an element of the database: "/logo.gif" gives
      // "logo.gif", while "logo.gif" gives an empty name. The reference is recorded even then,
      // since the scan is expected to report it too.
      return !value.empty() && value[0] == '/' ? value.substr(1) : std::string();
    };
    if (element.rfind("xc:", 0) == 0) {
      // The tag prefix goes and the suffix is added: "xc:menu" is looked up as "menu.xsp".
      found.push_back({DesignKind::Page, element.substr(3) + ".xsp"});
    } else if (element == "xp:script") {
      std::string name = rooted("src");
      // "/util.jss" ends as "util", in any letter case. The length test keeps a name that is
      // nothing but ".jss" from becoming empty.
      if (name.size() > 4 && std::regex_search(name, std::regex("\\.jss$", std::regex::icase)))
        name.resize(name.size() - 4);
      // Anything but exactly "true", a missing attribute included, counts as a server script.
      const bool client = Attribute(attributes, "clientSide") == "true";
      found.push_back({client ? DesignKind::JavaScriptLibrary : DesignKind::ServerJavaScriptLibrary, name});
    } else if (element == "xp:bundle") {
      found.push_back({DesignKind::FileResource, rooted("src")});
    } else if (element == "xp:dominoDocument") {
      found.push_back({DesignKind::Form, Attribute(attributes, "formName")});
    } else if (element == "xp:dominoView") {
      found.push_back({DesignKind::View, Attribute(attributes, "viewName")});
    } else {
      found.push_back({DesignKind::ImageResource, rooted("url")});
    }
  }
  return found;
}

std::string Title(const FixtureNote& note) {
  for (const testsupport::ItemSpec& item : note.items)
    if (item.name == "$TITLE") {
      std::string title(item.value.begin(), item.value.end());
      if (item.type == plat::TYPE_TEXT_LIST) title = title.substr(4);  // one entry: count and length first
      // Only the part before the first "|" counts: "menu.xsp|menu" gives "menu.xsp". Without a "|"
      // find returns npos and the whole title stays.
      return title.substr(0, title.find('|'));
    }
  return {};
}

std::string Flags(const FixtureNote& note) {
  for (const testsupport::ItemSpec& item : note.items)
    if (item.name == "$Flags") return std::string(item.value.begin(), item.value.end());
  return {};
}

// The fixtures' XPages and custom controls.
std::vector<const FixtureNote*> XPageNotes() {
  std::vector<const FixtureNote*> notes;
  for (const FixtureNote& note : testsupport::FixtureNotes()) {
    const std::string flags = Flags(note);
    // Needs "g" together with "K" or ";", so "gC~4K" and "gC~4;" pass and "345CgQ" does not. Notes
    // without a title are left out because the test connects to them by title.
    if (flags.find('g') != std::string::npos &&
        (flags.find('K') != std::string::npos || flags.find(';') != std::string::npos) && !Title(note).empty())
      notes.push_back(&note);
  }
  return notes;
}

class DesignCopiesFixture : public ItemTest {
 protected:
  // The names shown as missing (report suffix " does not exist in this
  // database" for every kind), gotoPage lines left out.
  std::multiset<std::string> ShownMissing() {
    // A multiset, because an element named twice in the source is reported twice and both reports
    // have to be matched.
    std::multiset<std::string> missing;
    for (const std::string& m : Messages()) {
      // References does not collect gotoPage targets, so these lines would have no counterpart in
      // the expected names.
      if (m.find("(via gotoPage)") != std::string::npos) continue;
      // The general suffix must come last, as the other three end with it. Tried first, it would
      // turn "Main form does not exist in this database" into "Main form" instead of "Main".
      for (const char* suffix : {" form does not exist in this database", " view does not exist in this database",
                                 " image resource does not exist in this database",
                                 " does not exist in this database"}) {
        const std::string s(suffix);
        // The size test comes first so that the subtraction cannot wrap around for a message
        // shorter than the suffix.
        if (m.size() >= s.size() && m.compare(m.size() - s.size(), s.size(), s) == 0) {
          missing.insert(m.substr(0, m.size() - s.size()));
          break;
        }
      }
    }
    return missing;
  }
  uint16_t Report(TestDatabase& db, const std::string& title) {
    // ShownMissing reads whatever Messages() holds, so the lines of an earlier scan have to go
    // first.
    Messages().clear();
    KavelRTItem item(&session_);
    EXPECT_EQ(item.ConnectFormBody("", db.path().c_str(), title.c_str(), nullptr, "*g", "$FileData"), 0);
    return item.FindDependencies(nullptr);
  }
  void AddElement(TestDatabase& db, const Reference& r, const char* marker) {
    if (r.kind == DesignKind::Page)
      db.AddNote({plat::NOTE_CLASS_FORM,
                  {TextItem("$TITLE", r.name), TextItem("$Flags", "gC~4;"), TextItem("Marker", marker)}});
    else
      db.AddDesignNote(r.kind, r.name, {TextItem("Marker", marker)});
  }
  std::string Marker(TestDatabase& db, const Reference& r) {
    plat::NOTEID id = 0;
    char name[256];
    std::snprintf(name, sizeof name, "%s", r.name.c_str());
    int found = 0;
    switch (r.kind) {
      case DesignKind::Page: found = FindCustomControlNote(&session_, db.handle(), name, &id); break;
      case DesignKind::Form: found = FindFormNote(&session_, db.handle(), name, &id); break;
      case DesignKind::View: found = FindViewNote(&session_, db.handle(), name, &id); break;
      case DesignKind::FileResource: found = FindFileResourceNote(&session_, db.handle(), name, &id); break;
      case DesignKind::ImageResource:
        found = FindImageResourceNote(&session_, db.handle(), name, &id, nullptr, nullptr);
        break;
      default:
        // The two script kinds share one look-up, and its last argument chooses between client and
        // server libraries.
        found = FindLibraryNote(&session_, db.handle(), name, &id, r.kind == DesignKind::JavaScriptLibrary);
    }
    // Kept distinct from an empty marker, so a failed comparison tells a missing element from one
    // stored without a marker.
    if (!found) return "(none)";
    testsupport::OpenNote note(db.handle(), id);
    char marker[32] = {};
    plat::ItemGetText(note.handle(), "Marker", marker, sizeof marker);
    return marker;
  }
};

TEST_F(DesignCopiesFixture, EachPageReportsTheMissingElementsAndCopiesThemOnceAdded) {
  TARNO_REQUIRE_FIXTURES();
  const std::vector<const FixtureNote*> pages = XPageNotes();
  // With no pages the loop would not run and the test would pass without checking anything; a skip
  // makes that visible.
  if (pages.empty()) GTEST_SKIP() << "no XPage or custom control among the fixture notes";
  int run = 0;
  for (const FixtureNote* page : pages) {
    SCOPED_TRACE(page->folder);
    ++run;
    // The running number gives each page its own pair of databases, "page1.nsf" and "copy1.nsf"
    // for the first, so elements added for one page cannot satisfy another.
    TestDatabase source("page" + std::to_string(run) + ".nsf");
    source.AddNote(page->Spec());
    const std::string title = Title(*page);

    KavelRTItem reader(&session_);
    ASSERT_EQ(reader.ConnectFormBody("", source.path().c_str(), title.c_str(), nullptr, "*g", "$FileData"), 0);
    char* text = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(ExtractItemText(reader.Handle, "$FileData", &text, &length, 0, kExtractFileResource, 0, 0), 0);
    // The text is copied by length, and an empty literal stands in for null, from which a
    // std::string must not be built. The extracted buffer is the caller's to free, which the next
    // line does.
    const std::string xsp(text ? text : "", length);
    std::free(text);
    ASSERT_FALSE(xsp.empty());
    const std::vector<Reference> references = References(xsp);

    // The database holds the page alone: every reference is missing, once
    // per occurrence (the page itself aside, when it names itself).
    (void)Report(source, title);
    std::multiset<std::string> expected;
    for (const Reference& r : references)
      if (r.name != title) expected.insert(r.name);
    EXPECT_EQ(ShownMissing(), expected);

    // With every referenced element added nothing is missing.
    const std::set<Reference> distinct(references.begin(), references.end());
    for (const Reference& r : distinct)
      if (!r.name.empty() && r.name != title) AddElement(source, r, "source");
    (void)Report(source, title);
    std::multiset<std::string> unnamed;
    for (const Reference& r : references)
      if (r.name.empty()) unnamed.insert("");
    EXPECT_EQ(ShownMissing(), unnamed);

    // The destination's older copies are replaced by the source's.
    TestDatabase dest("copy" + std::to_string(run) + ".nsf");
    for (const Reference& r : distinct)
      if (!r.name.empty() && r.name != title) AddElement(dest, r, "stale");
    KavelRTItem item(&session_);
    ASSERT_EQ(item.ConnectFormBody("", source.path().c_str(), title.c_str(), nullptr, "*g", "$FileData"), 0);
    EXPECT_EQ(item.CopyWithDependencies("", dest.path().c_str(), nullptr, "Overwrite=Yes"), 0);
    for (const Reference& r : distinct) {
      if (!r.name.empty() && r.name != title) {
        // "stale" here would mean the older copy was kept, and "(none)" that the element was lost
        // in the copy.
        EXPECT_EQ(Marker(dest, r), "source") << r.name;
      }
    }
  }
}

}  // namespace
}  // namespace itemtest
