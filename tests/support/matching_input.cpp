/*
 * Turns arbitrary bytes into one matching run against a scratch document. RunMatchingInput splits
 * the bytes into a method, options and paragraphs, stores the paragraphs as a Body item, opens
 * that note and lets a chunk over the item do the matching. The document is deleted at the end,
 * while the Keys view and its documents stay for later runs. A missing chunk or a busy look-up
 * aborts through Fail, which a fuzzer sees as a crash.
 */
#include "tests/support/matching_input.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/attach.h"
#include "platform/note.h"
#include "session/globals.h"
#include "tests/support/cd_stream.h"
#include "tests/support/view_notes.h"

namespace testsupport {
namespace {

constexpr uint16_t kMethods[] = {2386, 2801, 2802, 2803, 2804, 2805, 2806};
constexpr size_t kMethodCount = sizeof kMethods / sizeof kMethods[0];
constexpr size_t kParagraphMax = 2000;
constexpr char kMatchingAttachment[] = "report.pdf";

void PrepareKeys(TestDatabase& db) {
  static std::set<std::string> prepared;
  // Keyed by path, so each database gets its view and key documents once per process.
  if (!prepared.insert(db.path()).second) return;
  test_views::AddView(db.handle(), {"Keys", "SELECT Form = \"Key\"", false, {test_views::ColumnSpec("Key", "", true)}});
  // "Budget" carries the id that a URL link reads when the setting "BrixConnect" asks for it.
  test_views::AddTextDocument(db.handle(), {{"Form", "Key"}, {"Key", "Budget"}, {"TwitterID", "budget's \"feed\""}});
  for (const char* key : {"cat", "two words", "a", "red`green", "Part 2"})
    test_views::AddTextDocument(db.handle(), {{"Form", "Key"}, {"Key", key}});
}

std::string ReadLine(const uint8_t* data, size_t size, size_t* at) {
  std::string line;
  while (*at < size && data[*at] != '\n') line += char(data[(*at)++]);
  // Steps over the newline; without it the next call would return an empty line and never advance.
  if (*at < size) ++*at;
  return line;
}

void Fail(const char* what, uint16_t method) {
  std::fprintf(stderr, "matching %u: %s\n", unsigned(method), what);
  std::abort();
}

}  // namespace

int RunMatchingInput(TestDatabase& db, const uint8_t* data, size_t size) {
  PrepareKeys(db);
  size_t at = 0;
  const uint8_t pick = size ? data[at++] : 0;
  // The remainder runs from 0 to 7: 0 to 6 index kMethods and 7 means wiki matching, so byte 10
  // picks 2802 and byte 15 picks wiki. Empty input picks 2386.
  const bool wiki = pick % (kMethodCount + 1) == kMethodCount;
  const uint16_t method = wiki ? 2816 : kMethods[pick % (kMethodCount + 1)];
  const std::string properties = ReadLine(data, size, &at);
  const std::string value_formula = ReadLine(data, size, &at);
  std::vector<std::string> paragraphs;
  while (at < size) {
    std::string line = ReadLine(data, size, &at);
    if (line.size() > kParagraphMax) line.resize(kParagraphMax);
    paragraphs.push_back(line);
  }
  // Input that ends before the third line still gets a body of one empty paragraph.
  if (paragraphs.empty()) paragraphs.emplace_back();
  const plat::NOTEID id = db.AddDocument({CompositeItem("Body", CdStream::TextParagraphs(paragraphs))});
  {
    RAZAviZiredod session;
    plat::NOTEHANDLE note = 0;
    CheckStatus(plat::NoteOpen(db.handle(), id, 0, &note), "open note");
    static const char kAttached[] = "attached";
    CheckStatus(plat::AttachBytes(note, kAttached, sizeof kAttached - 1, kMatchingAttachment, 0), "attach");
    {
      // Declared in this inner block so that the chunk and item are destroyed before NoteClose,
      // while their note is still open; the session outlives both.
      KavelRTItem item(&session);
      item.CacheLinkMatching = 0;
      CheckStatus(item.ConnectBackend(note, "Body", 0), "connect item");
      KavelRTChunk chunk(&session, &item);
      if (chunk.DefineChunk(nullptr, "Everything") != &chunk) Fail("no chunk", method);
      const char* formula = value_formula.empty() ? nullptr : value_formula.c_str();
      const char* path = db.path().c_str();
      if (wiki) {
        (void)chunk.WikiMatching("", path, "Keys", "Key", formula, properties.c_str());
      } else if (method == 2804) {
        (void)chunk.KeywordMatching("", path, "Keys", "Key", formula, properties.c_str());
      } else {
        (void)chunk.LinkMatching("", path, "Keys", "Key", formula, properties.c_str(), method);
      }
      if (session.Globals->link_busy) Fail("look-up left busy", method);
      session.CleanupCachedLinkMatching();
    }
    plat::NoteClose(note);
  }
  CheckStatus(plat::NoteDelete(db.handle(), id), "remove note");
  return 0;
}

}  // namespace testsupport
