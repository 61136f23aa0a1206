// Who names the session's working texts.
#include "tests/layout/working_text_rules.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string_view>

namespace fs = std::filesystem;

namespace layout {
namespace {

const std::set<std::string, std::less<>> kWorkingTextMembers = {"ReturnArea", "ReturnLength", "ScratchText1",
                                                                "ScratchText2", "ScratchText3"};

bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// Walks code, passing over comments and literals, and hands each identifier
// with its line to the visitor.
class CodeWalk {
 public:
  explicit CodeWalk(const std::string& code) : code_(code) {}

  template <typename Visit>
  void Identifiers(Visit visit) {
    while (at_ < code_.size()) {
      const char c = code_[at_];
      if (c == '/' && StartsWith("//")) {
        SkipTo("\n", false);
      } else if (c == '/' && StartsWith("/*")) {
        SkipTo("*/", true);
      } else if (c == '"' && RawPrefix()) {
        SkipRaw();
      } else if (c == '"' || (c == '\'' && !DigitSeparator())) {
        SkipQuoted(c);
      } else if (IdentifierChar(c) && (at_ == 0 || !IdentifierChar(code_[at_ - 1]))) {
        const size_t start = at_;
        while (at_ < code_.size() && IdentifierChar(code_[at_])) ++at_;
        visit(line_, std::string_view(code_).substr(start, at_ - start));
      } else {
        Step();
      }
    }
  }

 private:
  bool StartsWith(std::string_view text) const { return std::string_view(code_).substr(at_, text.size()) == text; }

  void Step() {
    if (code_[at_] == '\n') ++line_;
    ++at_;
  }

  // Up to the end text (past it when past), counting lines.
  void SkipTo(const std::string& end, bool past) {
    while (at_ < code_.size() && !StartsWith(end)) Step();
    if (past) {
      for (size_t i = 0; i < end.size() && at_ < code_.size(); ++i) Step();
    }
  }

  // A quoted text or character from its opening quote to its closing one.
  void SkipQuoted(char quote) {
    Step();
    while (at_ < code_.size() && code_[at_] != quote && code_[at_] != '\n') {
      if (code_[at_] == '\\' && at_ + 1 < code_.size()) Step();
      Step();
    }
    if (at_ < code_.size()) Step();
  }

  // Whether the quote at hand opens a raw text (R, u8R, LR, uR, UR before it).
  bool RawPrefix() const {
    if (at_ == 0 || code_[at_ - 1] != 'R') return false;
    size_t start = at_ - 1;
    while (start > 0 && IdentifierChar(code_[start - 1])) --start;
    const std::string prefix = code_.substr(start, at_ - start);
    return prefix == "R" || prefix == "u8R" || prefix == "LR" || prefix == "uR" || prefix == "UR";
  }

  void SkipRaw() {
    const size_t open = code_.find('(', at_);
    if (open == std::string::npos) {
      at_ = code_.size();
      return;
    }
    const std::string end = ")" + code_.substr(at_ + 1, open - at_ - 1) + "\"";
    while (at_ <= open) Step();
    SkipTo(end, true);
  }

  // A quote between digits of a number (1'000) separates digits.
  bool DigitSeparator() const {
    return at_ > 0 && std::isdigit(static_cast<unsigned char>(code_[at_ - 1])) != 0;
  }

  const std::string& code_;
  size_t at_ = 0;
  int line_ = 1;
};

bool FolderAllowed(const WorkingTextRules& rules, const std::string& folder) {
  return rules.folders.count(folder) != 0;
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<std::pair<int, std::string>> WorkingTextNames(const std::string& code) {
  std::vector<std::pair<int, std::string>> names;
  // Most files name none: only those that spell one somewhere are walked.
  if (code.find("ReturnArea") == std::string::npos && code.find("ReturnLength") == std::string::npos &&
      code.find("ScratchText") == std::string::npos)
    return names;
  CodeWalk(code).Identifiers([&](int line, std::string_view name) {
    if (kWorkingTextMembers.count(name)) names.emplace_back(line, std::string(name));
  });
  return names;
}

std::vector<std::string> CheckWorkingTexts(const fs::path& root, const LayerTable& table,
                                           const WorkingTextRules& rules) {
  std::vector<std::string> errors;
  std::set<std::string> naming;  // listed files that name a working text
  for (const fs::path& file : LibrarySources(root, table)) {
    const std::string relative = file.lexically_relative(root).generic_string();
    if (FolderAllowed(rules, FolderOf(table, relative))) continue;
    const auto names = WorkingTextNames(ReadAll(file));
    if (names.empty()) continue;
    if (rules.files.count(relative)) {
      naming.insert(relative);
      continue;
    }
    for (const auto& [line, name] : names) {
      errors.push_back(relative + ":" + std::to_string(line) + ": names " + name + " below the exported layer");
    }
  }
  for (const auto& [file, why] : rules.files) {
    if (!fs::is_regular_file(root / file)) {
      errors.push_back(file + ": listed, but no file of the tree");
    } else if (!naming.count(file)) {
      errors.push_back(file + ": names no working text: drop it from the list");
    }
  }
  return errors;
}

}  // namespace layout
