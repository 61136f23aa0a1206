// Fuzz entry point of the HTML import's conversion. The input is an option
// line, then the page: the page is parsed as a set-up parses it, and the
// driver converts it (head, body, fonts, CSS) into records handed to a
// writer that only collects them. Any answer is fine; a crash, a leak or a
// record whose header disagrees with its length is not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_store.h"
#include "html/import/import.h"
#include "html/parser/parser.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "tests/support/html_trees.h"
#include "tests/support/item_binding.h"

namespace {

plat::STATUS Collect(const void* record, uint16_t, uint32_t length, void* sink) {
  const auto* bytes = static_cast<const uint8_t*>(record);
  const uint32_t said = uint32_t(bytes[0] == 0xFF || bytes[1] == 0xFF ? (bytes[2] | (bytes[3] << 8)) : length);
  if (length < 2 || (said != length && said + 1 != length)) std::abort();
  ++*static_cast<size_t*>(sink);
  return 0;
}

struct FuzzNote {
  RAZAviZiredod session;
  plat::NOTEHANDLE note = 0;
  std::unique_ptr<KavelRTItem> item;
  FuzzNote() {
    testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
    const plat::NOTEID id = db.AddDocument({testsupport::TextItem("Subject", "fuzz")});
    if (plat::NoteOpen(db.handle(), id, 0, &note) != 0) std::abort();
    item = std::make_unique<KavelRTItem>(&session);
    testsupport::BindItem(*item, note, "Body");
    item->IsConnected = 1;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FuzzNote* fuzz_note = new FuzzNote();  // lives as long as the process
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t line = bytes.find('\n');
  const std::string options = line == std::string::npos ? "" : bytes.substr(0, line);
  const std::string page = line == std::string::npos ? bytes : bytes.substr(line + 1);
  auto parsed = testsupport::ParseHtmlText(page);
  if (parsed->status) return 0;
  auto action = std::make_unique<rtaction_info>();
  action->session = &fuzz_note->session;
  action->writer.item = fuzz_note->item.get();
  size_t written = 0;
  action->writer.alternate_sink = &written;
  action->writer.alternate_append = Collect;
  html_import_context* import = CreateImportContext(&fuzz_note->session);
  if (!import) return 0;
  if (CopyImportOptions(import, options.c_str(), false) == 0) {
    import->root = parsed->root;
    import->lexer = parsed->lexer;
    parsed->root = nullptr;
    parsed->lexer = nullptr;
    (void)ConvertHTMLToRichText("indent", action.get(), import);  // any answer will do
    if (import->root || import->lexer || import->list_head) std::abort();
  }
  ReleaseImportContext(action.get(), import, true);
  return 0;
}
