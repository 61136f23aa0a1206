// Input nobody here wrote, shared by the tests that parse and print it:
// the fixture notes' rich text as a record list a rich-text stream reads,
// the HTML pages of the Python documentation and the inputs of the
// html5lib tree-construction tests.
#pragma once
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "richtext/records/records.h"
#include "tests/support/fixtures.h"
#include "tests/support/html_trees.h"

namespace parser_test {

// A composite value as a record list that a rich-text cursor reads from its
// second node on.
class RecordList {
 public:
  explicit RecordList(const testsupport::Bytes& records) {
    nodes_.push_back(NewRecordNode(0));
    for (const auto& [at, length] : testsupport::RecordSpans(records)) {
      uint32_t record_length = 0;
      uint16_t signature = 0;
      if (ReadRecordHeader(records.data() + at, length, &record_length, &signature) != 0) break;
      cdrecord_info* node = NewOwningRecordNode(records.data() + at, signature, length, length);
      nodes_.back()->next = node;
      node->prev = nodes_.back();
      nodes_.push_back(node);
      const uint8_t* start = nullptr;
      const uint8_t* end = nullptr;
      if (RecordTextSpan(node, &start, &end)) text_bytes_ += size_t(end - start);
    }
    cursor_ = html_record_cursor{nodes_.front(), nullptr};
  }
  ~RecordList() {
    for (cdrecord_info* node : nodes_) DeleteRecordNode(node);
  }
  RecordList(const RecordList&) = delete;
  RecordList& operator=(const RecordList&) = delete;

  testsupport::HtmlSource Source() {
    cursor_ = html_record_cursor{nodes_.front(), nullptr};
    testsupport::HtmlSource source;
    source.kind = testsupport::HtmlSource::kRichText;
    source.cursor = &cursor_;
    return source;
  }
  // Text bytes and one per record (a paragraph reads as a blank).
  size_t InputSize() const { return text_bytes_ + nodes_.size(); }

 private:
  std::vector<cdrecord_info*> nodes_;
  html_record_cursor cursor_{};
  size_t text_bytes_ = 0;
};

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The pages of python3-doc, once each (several folder names lead to them).
inline std::vector<std::filesystem::path> PythonDocPages() {
  std::set<std::filesystem::path> folders;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/share/doc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("python3", 0) != 0 || !std::filesystem::is_directory(entry.path() / "html", error)) continue;
    folders.insert(std::filesystem::canonical(entry.path() / "html", error));
  }
  std::vector<std::filesystem::path> pages;
  for (const auto& folder : folders) {
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder, error)) {
      if (file.is_regular_file() && file.path().extension() == ".html") pages.push_back(file.path());
    }
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

// The "#data" inputs of the html5lib tree-construction files.
inline std::vector<std::string> Html5libInputs() {
  std::vector<std::string> inputs;
  // Beside the checkout's shared folder, else beside the fixture notes.
  std::filesystem::path folder = std::filesystem::path(TARNO_SOURCE_DIR) / ".." / "shared" / "fixtures" / "html5lib";
  std::error_code error;
  const std::string notes = testsupport::FixturesDirectory();
  if (!std::filesystem::is_directory(folder, error) && !notes.empty())
    folder = std::filesystem::path(notes) / ".." / "html5lib";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().extension() == ".dat") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string text = ReadWhole(file);
    for (size_t at = text.find("#data\n"); at != std::string::npos; at = text.find("\n#data\n", at)) {
      const size_t start = text.compare(at, 6, "#data\n") == 0 ? at + 6 : at + 7;
      const size_t end = text.find("\n#errors", start);
      if (end == std::string::npos) break;
      inputs.push_back(text.substr(start, end - start));
      at = end;
    }
  }
  return inputs;
}

}  // namespace parser_test
