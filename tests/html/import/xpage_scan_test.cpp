// The dependency scan of an XPage source: report mode tells which named
// design elements the database holds; copy mode replaces the destination's
// copies of them only when asked to overwrite.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "html/import/xpage_scan.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/item.h"
#include "platform/note.h"
#include "session/session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::DesignKind;
using testsupport::TextItem;

std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}
plat::STATUS Capture(const char* text, uint16_t) {
  Shown().push_back(text);
  return 0;
}

std::string LogContents() {
  std::ifstream log(plat::LogPath());
  std::stringstream text;
  text << log.rdbuf();
  return text.str();
}

constexpr const char* kSource =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<xp:view xmlns:xp=\"http://www.ibm.com/xsp/core\" xmlns:xc=\"http://www.ibm.com/xsp/custom\">\n"
    "<xp:dominoDocument var=\"doc\" formName=\"Memo\"></xp:dominoDocument>\n"
    "<xp:dominoView var=\"v\" viewName=\"Missing\"></xp:dominoView>\n"
    "<xp:panel><xp:image url=\"/logo.gif\" id=\"i1\"></xp:image></xp:panel>\n"
    "<xp:image url=\"relative.gif\"></xp:image>\n"
    "<xc:ccNav gotoPage=\"/home.xsp\"></xc:ccNav>\n"
    "</xp:view>\n";

class XPageScan : public testsupport::DataDirTest {
 protected:
  XPageScan() : source_("source.nsf"), dest_("dest.nsf") {
    Shown().clear();
    plat::SetHostMessageHandler(&Capture);
    source_.AddDesignNote(DesignKind::Form, "Memo", {TextItem("Marker", "source")});
    source_.AddDesignNote(DesignKind::ImageResource, "logo.gif");
    source_.AddDesignNote(DesignKind::Page, "home.xsp");
  }
  ~XPageScan() override { plat::SetHostMessageHandler(nullptr); }

  bool WasShown(const std::string& text) { return std::count(Shown().begin(), Shown().end(), text) == 1; }

  uint16_t Copy(const char* options) {
    plat::DbInfo source{}, dest{};
    EXPECT_EQ(plat::DbGetInfo(source_.handle(), &source), 0);
    EXPECT_EQ(plat::DbGetInfo(dest_.handle(), &dest), 0);
    return ScanXPageDependencies(&session_, source_.handle(), dest_.handle(), &source.replica_id, &dest.database_id,
                                 &dest.replica_id, kSource, 0, options);
  }
  std::string DestMarker() {
    plat::NOTEID id = 0;
    if (!FindFormNote(&session_, dest_.handle(), "Memo", &id)) return "(none)";
    testsupport::OpenNote note(dest_.handle(), id);
    char marker[32] = {};
    plat::ItemGetText(note.handle(), "Marker", marker, sizeof marker);
    return marker;
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase source_;
  testsupport::TestDatabase dest_;
};

TEST_F(XPageScan, ReportModeShowsWhatTheDatabaseHolds) {
  EXPECT_EQ(ScanXPageDependencies(&session_, source_.handle(), 0, nullptr, nullptr, nullptr, kSource, 0, nullptr), 0);
  EXPECT_TRUE(WasShown("Memo form exists"));
  EXPECT_TRUE(WasShown("Missing view does not exist in this database"));
  EXPECT_TRUE(WasShown("logo.gif image resource exists"));
  EXPECT_TRUE(WasShown("ccNav.xsp does not exist in this database"));
  EXPECT_TRUE(WasShown("home.xsp does not exist in this database  (via gotoPage)"));
  // A url without its leading "/" leaves the name empty.
  EXPECT_TRUE(WasShown(" image resource does not exist in this database"));
  EXPECT_EQ(Shown().size(), 6u);
}

TEST_F(XPageScan, CopyModeReplacesOnlyWhatTheDestinationHasAndOnlyWithOverwrite) {
  dest_.AddDesignNote(DesignKind::Form, "Memo", {TextItem("Marker", "dest")});
  EXPECT_EQ(Copy(nullptr), 0);
  EXPECT_EQ(DestMarker(), "dest");
  EXPECT_NE(LogContents().find("Form 'Memo' exists - not overwritten."), std::string::npos);
  EXPECT_EQ(Copy("Overwrite=yes"), 0);
  EXPECT_EQ(DestMarker(), "source");
  const std::string log = LogContents();
  EXPECT_NE(log.find("Successfully overwrote form 'Memo'."), std::string::npos);
  EXPECT_NE(log.find("Dependency view 'Missing' not found in source db"), std::string::npos);
  // The image resource the destination lacks is not brought over.
  char name[] = "logo.gif";
  EXPECT_EQ(FindImageResourceNote(&session_, dest_.handle(), name, nullptr, nullptr, nullptr), 0);
}

TEST_F(XPageScan, MissingArgumentsAndBadSources) {
  plat::DbInfo dest{};
  ASSERT_EQ(plat::DbGetInfo(dest_.handle(), &dest), 0);
  EXPECT_EQ(ScanXPageDependencies(&session_, source_.handle(), dest_.handle(), nullptr, nullptr, &dest.replica_id,
                                  kSource, 0, nullptr),
            kStatusBadInput);
  EXPECT_EQ(ScanXPageDependencies(&session_, source_.handle(), 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr),
            kStatusNoNote);
  // Sources the lexer cannot read, and deep nesting, end with a status, never a crash.
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<xp:panel>";
  for (const std::string& text : {std::string("<xp:view><<<&&&"), std::string("\x01\x02\xff"), deep}) {
    Shown().clear();
    const uint16_t status = ScanXPageDependencies(&session_, source_.handle(), 0, nullptr, nullptr, nullptr,
                                                  text.data(), uint32_t(text.size()), nullptr);
    EXPECT_TRUE(status == 0 || status == kStatusBadInput) << status;
  }
}

// Names as the source writes them: a capitalised ".JSS" with the client-side
// mark, a gotoPage that names an XPage, the first of two rooted gotoPages, a
// name that occurs twice, and references nested deep in the tree.
TEST_F(XPageScan, NamesAreReadAsTheSourceWritesThem) {
  source_.AddDesignNote(DesignKind::JavaScriptLibrary, "util");
  source_.AddNote({plat::NOTE_CLASS_FORM, {TextItem("$TITLE", "start"), TextItem("$Flags", "gK")}});
  source_.AddNote({plat::NOTE_CLASS_FORM, {TextItem("$TITLE", "ccHead.xsp"), TextItem("$Flags", "g;")}});
  const std::string text =
      "<xp:view xmlns:xp=\"x\" xmlns:xc=\"c\">"
      "<xp:script src=\"/util.JSS\" clientSide=\"true\"></xp:script>"
      "<xp:script src=\"/util.JSS\"></xp:script>"
      "<xc:ccHead gotoPage=\"nav\" gotoPage=\"/start\" gotoPage=\"/other\"></xc:ccHead>"
      "<xp:panel><xp:div><xp:dominoDocument formName=\"Memo\"/></xp:div></xp:panel>"
      "<xp:dominoDocument formName=\"Memo\"></xp:dominoDocument>"
      "</xp:view>";
  EXPECT_EQ(ScanXPageDependencies(&session_, source_.handle(), 0, nullptr, nullptr, nullptr, text.data(),
                                  uint32_t(text.size()), nullptr),
            0);
  const std::vector<std::string> expected = {
      "util exists",  // the client-side library
      "util does not exist in this database",  // no server-side one of that name
      "ccHead.xsp exists",
      "start exists (xpage via gotoPage)",
      "Memo form exists",
      "Memo form exists",
  };
  EXPECT_EQ(Shown(), expected);
}

// A name longer than 255 bytes is looked up and shown whole: the form named
// by its first 255 bytes is not the one the source names.
TEST_F(XPageScan, LongNamesAreLookedUpWhole) {
  const std::string name(300, 'a');
  source_.AddDesignNote(DesignKind::Form, name.substr(0, 255));
  const std::string text = "<xp:view><xp:dominoDocument formName=\"" + name + "\"/></xp:view>";
  EXPECT_EQ(ScanXPageDependencies(&session_, source_.handle(), 0, nullptr, nullptr, nullptr, text.data(),
                                  uint32_t(text.size()), nullptr),
            0);
  EXPECT_EQ(Shown(), std::vector<std::string>{name + " form does not exist in this database"});
}

// A source with parse errors shows nothing and logs nothing about its
// dependencies, and still answers 0.
TEST_F(XPageScan, ParseErrorsExamineNoDependency) {
  const std::string text = "<xp:view><xp:dominoDocument formName=\"Memo\"></xp:view></xp:dominoDocument>";
  EXPECT_EQ(ScanXPageDependencies(&session_, source_.handle(), 0, nullptr, nullptr, nullptr, text.data(),
                                  uint32_t(text.size()), nullptr),
            0);
  EXPECT_TRUE(Shown().empty());
}

}  // namespace
