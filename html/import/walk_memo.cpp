// The walk's memo of paragraph words and of the document's own link IDs.
#include "html/import/walk_memo.h"

#include <cassert>
#include <cstring>
#include <map>

#include "html/import/import_context.h"
#include "richtext/engine/engine.h"

namespace {

// The settings one string of words was read over, and what they became.
struct WordsReading {
  pabstring_info before;
  pabstring_info after;
};

struct WalkMemo {
  std::map<std::string, WordsReading, std::less<>> words;
  bool ids_read = false;
  plat::DBHANDLE ids_db = 0;
  plat::NOTEHANDLE ids_note = 0;
  OwnLinkIds ids;
};

WalkMemo* MemoOf(html_import_context* import) { return static_cast<WalkMemo*>(import->walk_memo); }

// The words read afresh over the settings kept give what was kept (checked
// in debug builds).
[[maybe_unused]] bool ReadsAsKept(const char* words, const WordsReading& kept) {
  pabstring_info fresh;
  std::memcpy(&fresh, &kept.before, sizeof fresh);
  (void)ParseParagraphStrings(words, nullptr, &fresh);
  return std::memcmp(&fresh, &kept.after, sizeof fresh) == 0;
}

}  // namespace

void StartWalkMemo(html_import_context* import) {
  ReleaseWalkMemo(import);
  import->walk_memo = new WalkMemo;
}

void ReleaseWalkMemo(html_import_context* import) {
  delete MemoOf(import);
  import->walk_memo = nullptr;
}

void ParseParagraphWordsOnce(rtaction_info* context, html_import_context* import, const char* words) {
  pabstring_info* settings = ActionParagraphChange(context);
  WalkMemo* memo = import ? MemoOf(import) : nullptr;
  // A refused string leaves the settings as they were: the paragraph is still written.
  if (!memo || !words) {
    (void)ParseParagraphStrings(words, nullptr, settings);
    return;
  }
  // The reading depends on the words and on the settings it starts from
  // alone: the same words over the same settings give the same settings.
  const auto known = memo->words.find(std::string_view(words));
  if (known != memo->words.end() && std::memcmp(&known->second.before, settings, sizeof *settings) == 0) {
    std::memcpy(settings, &known->second.after, sizeof *settings);
    assert(ReadsAsKept(words, known->second));
    return;
  }
  WordsReading reading;
  std::memcpy(&reading.before, settings, sizeof *settings);
  (void)ParseParagraphStrings(words, nullptr, settings);
  std::memcpy(&reading.after, settings, sizeof *settings);
  memo->words.insert_or_assign(std::string(words), reading);
}

OwnLinkIds OwnLinkIdsOnce(html_import_context* import, plat::DBHANDLE db, plat::NOTEHANDLE note,
                          OwnLinkIdsReader read) {
  WalkMemo* memo = import ? MemoOf(import) : nullptr;
  if (!memo) return read(db, note);
  if (!memo->ids_read || memo->ids_db != db || memo->ids_note != note) {
    memo->ids = read(db, note);
    memo->ids_db = db;
    memo->ids_note = note;
    memo->ids_read = true;
  }
  return memo->ids;
}
