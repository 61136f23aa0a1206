// Every hook is registered at one step, the library's start-up
// (json/library_start.cpp): no constructor or other call of the library
// registers one, so what works never depends on which object came first.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// The folders' registration steps, each called by the start-up only.
const char* const kFolderRegistrations[] = {
    "RegisterImageResourceRecords", "RegisterForeignRecordCopy",  "RegisterEngineRendering",
    "RegisterElementRendering",     "RegisterHTMLImport",         "RegisterImportLinkServices",
    "RegisterDocumentPositions",    "RegisterCollectionThreadMap", "RegisterZipPackageCloser",
    "RegisterExportedItemServices", "RegisterExportedCollectionServices", "RegisterGenerationCacheRelease",
};
// The slots' own registrations, each called by a folder's registration step
// only (its one-line definition).
const char* const kSlotRegistrations[] = {
    "RegisterImageRecordsHook", "RegisterForeignCopyHook", "RegisterRendererHook",
    "RegisterElementRenderers", "RegisterHtmlImportHook",  "RegisterImportLinkHook",
    "RegisterCollectionPositionFinder", "RegisterThreadMapHook", "RegisterPackageCloser",
    "RegisterItemServicesHook", "RegisterCollectionServicesHook", "RegisterGenerationCacheHook",
};
// Each folder is walked with its subfolders, so a nested one such as render/elements needs no
// entry. A new top-level folder must be added here or its sources go unchecked, and a name with no
// folder behind it makes the directory iterator throw.
const char* const kLibraryFolders[] = {"collection", "copy", "export", "html", "json", "render",
                                       "richtext",   "rtchunk", "rtitem", "session", "zip"};
constexpr const char* kStartUp = "json/library_start.cpp";

// "Name(" of each name.
std::vector<std::string> Calls(const char* const* names, size_t count) {
  // The open parenthesis ends the name, so a longer name that merely begins with a listed one does
  // not match.
  std::vector<std::string> calls;
  for (size_t i = 0; i < count; ++i) calls.push_back(std::string(names[i]) + "(");
  return calls;
}

// The first comparison also guards the second: a line that begins with "void " has at least five
// characters, so compare(5, ...) cannot throw. The definition has to start in the first column; an
// indented one counts as a call.
bool IsDefinitionOf(const std::string& line, const std::string& call) {
  return line.compare(0, 5, "void ") == 0 && line.compare(5, call.size(), call) == 0;
}

std::vector<std::string> CallsOutsideTheirPlace(const fs::path& root) {
  const std::vector<std::string> steps = Calls(kFolderRegistrations, std::size(kFolderRegistrations));
  const std::vector<std::string> slots = Calls(kSlotRegistrations, std::size(kSlotRegistrations));
  // A slot's call passes only on the same line as the step that makes it: "void
  // RegisterHTMLImport() { RegisterHtmlImportHook(" passes, while the same call on a line of its
  // own is a stray.
  const std::regex folder_step_definition("^void Register[A-Za-z]*\\(\\)");
  std::vector<std::string> strays;
  for (const char* folder : kLibraryFolders) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
      if (entry.path().extension() != ".cpp") continue;
      const std::string name = fs::relative(entry.path(), root).generic_string();
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        // Every listed name contains this word, so the skip loses nothing; a name without it would
        // never be found. The line number still advances on continue.
        if (line.find("Register") == std::string::npos) continue;
        bool stray = false;
        for (const std::string& call : steps)
          if (line.find(call) != std::string::npos && name != kStartUp && !IsDefinitionOf(line, call)) stray = true;
        // Unlike the steps, slots get no exemption in the start-up file.
        for (const std::string& call : slots)
          if (line.find(call) != std::string::npos && !IsDefinitionOf(line, call) &&
              !std::regex_search(line, folder_step_definition))
            stray = true;
        if (stray) strays.push_back(name + ":" + std::to_string(number) + ": " + line);
      }
    }
  }
  return strays;
}

TEST(StartUp, HooksAreRegisteredAtTheLibrarysStartUpOnly) {
  const std::vector<std::string> strays = CallsOutsideTheirPlace(TARNO_SOURCE_DIR);
  EXPECT_THAT(strays, ::testing::IsEmpty()) << ::testing::PrintToString(strays);
  std::ifstream start(fs::path(TARNO_SOURCE_DIR) / kStartUp);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(start)), std::istreambuf_iterator<char>());
  // An unreadable start-up file leaves the text empty, so every step is then reported.
  for (const char* step : kFolderRegistrations)
    EXPECT_NE(text.find(std::string("  ") + step + "();"), std::string::npos) << step << " is not started";
}

}  // namespace
