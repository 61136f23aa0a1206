// The item and document exports write nothing outside their output: with
// the system's temporary folder pointed at an empty folder, every export of
// a calendar document whose body shows pictures leaves that folder empty,
// and the pictures are where the output carries them (in the message, the
// calendar entry or the package, or beside the HTML file).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "tests/support/command_output.h"
#include "tests/support/picture_documents.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The text an export hands to its ActOnText handler.
std::string& Handed() {
  static std::string text;
  return text;
}

uint16_t TakeText(void*, char* text, uint16_t length) {
  Handed().append(text, length);
  return 0;
}

// The names of the files below the folder of `path` whose names begin `start`.
std::vector<std::string> FilesBeside(const std::string& path, const std::string& start) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(path).parent_path()))
    if (entry.path().filename().string().rfind(start, 0) == 0) names.push_back(entry.path().filename().string());
  return names;
}

class ExportTempFiles : public testsupport::DataDirTest {
 protected:
  ExportTempFiles() : db_("pictures.nsf"), session_(std::make_unique<RAZAviZiredod>()) {
    testsupport::AddBackgroundResource(db_.handle());
    id_ = testsupport::AddAppointmentWithPictures(db_, "Pictures");
  }

  std::unique_ptr<KavelRTItem> Item() {
    auto item = std::make_unique<KavelRTItem>(session_.get());
    EXPECT_EQ(item->Connect("", db_.path().c_str(), id_, "Body", 0, ""), 0);
    return item;
  }

  testsupport::TestDatabase db_;
  std::unique_ptr<RAZAviZiredod> session_;
  plat::NOTEID id_ = 0;
};

TEST_F(ExportTempFiles, EveryExportLeavesTheSystemTempFolderEmpty) {
  struct export_case {
    const char* name;
    const char* file;
    // Runs the export into `path`; answers the output's text.
    std::function<std::string(KavelRTItem*, const std::string& path)> run;
    // Whether the output carries the stored picture.
    std::function<bool(const std::string& path, const std::string& text)> has_picture;
  };
  const auto in_text = [](const std::string&, const std::string& text) {
    return testsupport::CarriesStoredPicture(text);
  };
  const auto message = [](const char* options) {
    return [options](KavelRTItem* item, const std::string& path) {
      item->ExportToMIME(path.c_str(), nullptr, nullptr, "HTML", options, 0, "", 0, nullptr);
      return FileText(path);
    };
  };
  const export_case cases[] = {
      {"HTML file", "page.html",
       [](KavelRTItem* item, const std::string& path) {
         item->ExportToHTML(path.c_str(), "HTML", "", 0, nullptr);
         return FileText(path);
       },
       [](const std::string& path, const std::string&) { return !FilesBeside(path, "Body_").empty(); }},
      {"mail message", "message.eml", message(""), in_text},
      {"web archive", "page.mht", message(""), in_text},
      {"mailbox", "box.mbox", message(""), in_text},
      {"JSON form of the message", "message.eml", message("JSON=Yes"), in_text},
      {"message into a buffer", "",
       [](KavelRTItem* item, const std::string&) {
         std::string buffer(65000, '\0');
         uint32_t length = uint32_t(buffer.size());
         Handed().clear();
         item->GenerateMIMEForRTItem(0, nullptr, nullptr, "HTML", "", 0, "", 0, buffer.data(), &length, TakeText,
                                     nullptr, nullptr, nullptr);
         return Handed() + buffer.substr(0, length);
       },
       in_text},
      {"iCalendar file", "entry.ics",
       [](KavelRTItem* item, const std::string& path) {
         std::FILE* file = std::fopen(path.c_str(), "wb");
         int first = 1;
         item->GenerateICSForRTItem("", "", 0, "", 0, nullptr, nullptr, file, &first, nullptr, 1);
         std::fclose(file);
         return FileText(path);
       },
       in_text},
      // A book of one document holds the pictures its page names.
      {"EPUB", "book.epub",
       [](KavelRTItem* item, const std::string& path) {
         item->ExportToEPub(path.c_str(), "", "", 0, nullptr);
         return testsupport::CommandOutput("unzip -p '" + path + "'");
       },
       [](const std::string&, const std::string& text) { return text.find("Body0_") != std::string::npos; }},
  };
  for (const export_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = data_dir().File("out" + std::to_string(&c - cases));
    std::filesystem::create_directories(folder);
    const std::string path = *c.file ? folder + "/" + c.file : std::string();
    const testsupport::ScopedSystemTemp temp;
    std::unique_ptr<KavelRTItem> item = Item();
    const std::string text = c.run(item.get(), path);
    EXPECT_EQ(item->Status, 0);
    EXPECT_TRUE(c.has_picture(path, text)) << text.substr(0, 2000);
    EXPECT_EQ(temp.Entries(), std::vector<std::string>());
  }
}

}  // namespace
