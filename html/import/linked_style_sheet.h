// Style sheets that a page names with a link element: read from the package
// being imported or from a file under the import's base folder, cleaned
// (comments out, white space folded) and handed to the style-sheet reader
// a rule at a time. Remote sheets are never fetched.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

struct html_import_context;
struct html_node;
struct rtaction_info;

// Reads the sheet of a link element (rel absent or "stylesheet") into the
// import's document style sheet: 0 (also for other rels and package entries
// that are not there), 259 without href, for a remote href or when no file
// under the base folder can be read (absolute paths and ".." segments
// are refused), or the reader's first failure.
[[nodiscard]] uint16_t LoadLinkedStyleSheet(rtaction_info* context, html_import_context* import, html_node* link,
                                            int level);

// The cleaning of a linked sheet: comments dropped, runs of blanks and of
// the folded characters written as one blank; the text is handed over after
// each "}" and, past 2,000 characters, at a blank. The state runs on over
// several calls (a comment may span lines).
class LinkedSheetFilter {
 public:
  using HandOver = std::function<uint16_t(const std::string& text)>;
  LinkedSheetFilter(HandOver hand_over, const char* folded) : hand_over_(std::move(hand_over)), folded_(folded) {}
  // The first failure of a hand-over, which stops the filter; else 0.
  [[nodiscard]] uint16_t Filter(const char* text, uint32_t length);
  // Hands over what is left: the status of the hand-over, 0 when empty.
  [[nodiscard]] uint16_t Finish();

 private:
  HandOver hand_over_;
  const char* folded_;
  std::string output_;
  bool in_comment_ = false;
  bool last_blank_ = false;
  char previous_ = '\0';  // the character before, across calls
};

// The chunks of a package entry, each ending right after a "}" where one
// lies past its first 101 bytes; no more than 2,047 bytes each.
void SplitLinkedSheetEntry(const char* data, uint32_t length, const std::function<void(const char*, uint32_t)>& chunk);
