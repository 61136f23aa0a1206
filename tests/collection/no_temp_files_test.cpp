// The collection exports write nothing outside their output: with the
// system's temporary folder pointed at an empty folder, every export of a
// memo and a calendar document whose bodies show pictures leaves that
// folder empty, and the pictures are where the output carries them (in the
// messages, in the book, or beside the HTML files).
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/collection/collection_fixture.h"
#include "tests/platform/form_records.h"
#include "tests/support/command_output.h"
#include "tests/support/picture_documents.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace collection_test;
using testsupport::CompositeItem;
using testsupport::TestDatabase;
using testsupport::TextItem;

// Every file's text below the folder, one after another.
std::string FolderText(const std::filesystem::path& folder) {
  std::string text;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

size_t FilesNamed(const std::filesystem::path& folder, const std::string& start) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    n += entry.path().filename().string().rfind(start, 0) == 0;
  return n;
}

class CollectionTempFiles : public CollectionFixture {
 protected:
  void SetUp() override {
    CollectionFixture::SetUp();
    db_ = std::make_unique<TestDatabase>("pictures.nsf");
    testsupport::AddBackgroundResource(db_->handle());
    // Forms that show the body: one combined page renders the documents
    // through them.
    form_test::FieldSpec body{"Body"};
    body.data_type = 0x0001;  // rich text
    for (const char* form : {"Memo", "Appointment"})
      ASSERT_NE(form_test::AddForm(db_->handle(), form,
                                   form_test::PabDefinition(1) + form_test::Paragraph(1) + form_test::FieldRecord(body)),
                0u);
    db_->AddDocument({TextItem("Form", "Memo"), TextItem("Subject", "Memo"),
                      CompositeItem("Body", testsupport::BodyWithPictures())});
    testsupport::AddAppointmentWithPictures(*db_, "Meeting");
  }

  std::unique_ptr<TestDatabase> db_;
};

TEST_F(CollectionTempFiles, EveryExportLeavesTheSystemTempFolderEmpty) {
  struct export_case {
    const char* name;
    const char* file;
    const char* properties;
    std::function<int(KavelCollection*, const std::string& path, const char* properties)> run;
    // Whether the output folder carries the stored picture.
    std::function<bool(const std::filesystem::path& folder)> has_picture;
  };
  const auto in_messages = [](const std::filesystem::path& folder) {
    return testsupport::CarriesStoredPicture(FolderText(folder));
  };
  const auto beside = [](const std::filesystem::path& folder) { return FilesNamed(folder, "Body_") > 0; };
  const auto mail = [](KavelCollection* c, const std::string& path, const char* properties) {
    return c->ExportToMailArchive(path.c_str(), "", "", "", 0, properties, 0, nullptr, nullptr, nullptr);
  };
  const auto web = [](KavelCollection* c, const std::string& path, const char* properties) {
    return c->ExportToWebArchive(path.c_str(), "", "", "", 0, properties, 0, nullptr, nullptr, nullptr);
  };
  const auto html = [](KavelCollection* c, const std::string& path, const char* properties) {
    return c->ExportToHTML(path.c_str(), "HTML", properties, 0);
  };
  const export_case cases[] = {
      {"HTML files", "docs.html", "", html, beside},
      {"one HTML page", "docs.html", "Capsule=Yes", html, beside},
      {"web archives", "docs.mht", "", web, in_messages},
      {"one web archive", "docs.mht", "Capsule=Yes", web, in_messages},
      {"mail archives", "docs.eml", "", mail, in_messages},
      {"one mail archive", "docs.eml", "Capsule=Yes", mail, in_messages},
      {"book", "docs.epub", "Title=Subject RenderWithForm=No",
       [](KavelCollection* c, const std::string& path, const char* properties) {
         return c->ExportToEPub(path.c_str(), properties, 0);
       },
       // The cell's background: the book's own picture of the resource.
       [](const std::filesystem::path& folder) {
         const std::string book = (folder / "docs.epub").string();
         return testsupport::CommandOutput("unzip -Z1 '" + book + "'").find("imageres/db1/bg_band") != std::string::npos;
       }},
  };
  for (const export_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::filesystem::path folder = Folder() / ("out" + std::to_string(&c - cases));
    std::filesystem::create_directories(folder);
    KavelCollection collection(S());
    ASSERT_EQ(collection.AddByFormula("", "pictures.nsf", "SELECT @All", ""), 2u);
    const testsupport::ScopedSystemTemp temp;
    EXPECT_EQ(c.run(&collection, (folder / c.file).string(), c.properties), 1) << collection.Status;
    EXPECT_TRUE(c.has_picture(folder));
    EXPECT_EQ(temp.Entries(), std::vector<std::string>());
  }
}

}  // namespace
