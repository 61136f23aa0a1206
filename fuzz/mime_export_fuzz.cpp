// Fuzz entry point of the MIME export: the input's lines are the export
// options, the generation options, the document's Subject, From and Form,
// and then the body's paragraphs. The document is written as a message file
// and into a caller's buffer. When the input goes on after the paragraphs'
// empty line, its rest is the body of a resource record closing the body
// (flags, kind, name lengths and name as stored); the document is also
// written as a calendar entry into buffers of 0, 1 and a few hundred bytes.
// Any outcome is fine but a crash, a leak, or a write past the buffer's
// capacity.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "export/ical.h"
#include "fuzz/support/fuzz_input.h"
#include "format/record_signatures.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/database.h"
#include "platform/note.h"

namespace {

constexpr size_t kMaxInput = 1u << 13;
constexpr size_t kMaxParagraphs = 16;
constexpr uint32_t kCapacity = 4096;
constexpr size_t kGuard = 64;
constexpr char kGuardByte = '\x5A';

std::vector<std::string> ParagraphsOf(fuzzsupport::InputReader& input) {
  std::vector<std::string> paragraphs;
  while (paragraphs.size() < kMaxParagraphs) {
    std::string line = input.Line();
    if (line.empty() && paragraphs.size()) break;
    paragraphs.push_back(line);
  }
  return paragraphs;
}

uint16_t Length16(const std::string& text) { return static_cast<uint16_t>(std::min<size_t>(text.size(), 0xFFFF)); }

// The message written into a buffer of the capacity, with guard bytes
// after it that must stay as they are; the text written.
std::string Buffered(KavelRTItem& item, const std::string& options, const std::string& generation,
                     uint32_t capacity) {
  std::vector<char> buffer(capacity + kGuard, kGuardByte);
  uint32_t length = capacity;
  item.GenerateMIMEForRTItem(1, nullptr, nullptr, "HTML", options.c_str(), Length16(options), generation.c_str(),
                             Length16(generation), buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
  if (length > capacity) std::abort();
  for (size_t at = capacity; at < buffer.size(); ++at)
    if (buffer[at] != kGuardByte) std::abort();  // written past the capacity
  return std::string(buffer.data(), std::min<size_t>(length, capacity));
}

// The document's calendar entry written into a buffer of the capacity,
// guard bytes after it that must stay as they are.
void CalendarEntry(KavelRTItem& item, const std::string& options, uint32_t capacity) {
  std::vector<char> buffer(capacity + kGuard, kGuardByte);
  if (!item.Everything) item.Everything = item.DefineChunk("Everything");
  int first = 1;
  (void)WriteICalendarEntry(&item, buffer.data(), capacity, nullptr, 1, options.c_str(), &first, 0, nullptr, 1,
                            nullptr);  // any status
  for (size_t at = capacity; at < buffer.size(); ++at)
    if (buffer[at] != kGuardByte) std::abort();  // written past the capacity
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMaxInput) return 0;
  fuzzsupport::InputReader input(data, size);
  const std::string options = input.Line();
  const std::string generation = input.Line();
  std::vector<testsupport::ItemSpec> items = {testsupport::TextItem("Subject", input.Line()),
                                              testsupport::TextItem("From", input.Line()),
                                              testsupport::TextItem("Form", input.Line())};
  testsupport::CdStream body = testsupport::CdStream::TextParagraphs(ParagraphsOf(input));
  const std::vector<uint8_t> resource = input.Rest();
  if (!resource.empty()) body.Add(testsupport::Record(kSigResource, resource));
  items.push_back(testsupport::CompositeItem("Body", body));
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID id = db.AddDocument(items);
  const std::string path = (std::filesystem::path(plat::DataDirectory()) / "fuzz.eml").string();
  {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.Connect("", db.path().c_str(), id, "Body", 0, "") == 0) {
      item.ExportToMIME(path.c_str(), nullptr, nullptr, "HTML", options.c_str(), Length16(options), generation.c_str(),
                        Length16(generation), nullptr);
      (void)Buffered(item, options, generation, kCapacity);
      // The document as a calendar entry into small buffers, a full one
      // (no bytes) among them.
      for (const uint32_t capacity : {0u, 1u, static_cast<uint32_t>(size % 512)}) CalendarEntry(item, options, capacity);
    }
  }
  std::filesystem::remove(path);
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only
  return 0;
}
