// HTML generation through the exported classes on any stored body: the
// first byte picks the kind and whether a sub-definition narrows the chunk,
// the first line is the option string (the text the host passes), the rest
// the body's records. The run returns null or a terminated text within one
// block, and leaves the stored body as it was (a design conversion aside).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "render/generation_run.h"
#include "render/render_parts.h"
#include "tests/support/test_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const kKinds[] = {"HTML", "XHTML", "Plain Text", nullptr};
  static const char* const kSubs[] = {nullptr, "Text 2", "Table 1; Row 2", "Paragraph 1"};
  fuzzsupport::InputReader input(data, size);
  const uint8_t mode = input.Byte();
  const std::string options = input.Line();
  const testsupport::Bytes records = input.Rest();
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID id = db.AddDocument({testsupport::ItemSpec{"Body", plat::TYPE_COMPOSITE, 0, records}});
  RAZAviZiredod session;
  auto item = std::make_unique<KavelRTItem>(&session);
  item->SuppressMessages = 1;
  if (item->Connect("", db.path().c_str(), id, "Body", 0, "") != 0 || !item->IsConnected) return 0;
  const testsupport::Bytes before = testsupport::StoredRecords(item->Handle, "Body");
  KavelRTChunk* chunk = item->DefineChunk("Everything");
  if (!chunk) return 0;
  char* text = chunk->GenerateHTML(kSubs[(mode >> 2) & 3], kKinds[mode & 3], options.c_str(), 0);
  if (text) {
    if (strnlen(text, kMainBufferSize) == kMainBufferSize) std::abort();
    session.KavelDeallocPtr(text);
  }
  // A design conversion, asked by the option under any case of its name,
  // may rewrite the body.
  bool design_given = false;
  (void)RunOption(options.c_str(), "DesignToHTML=", &design_given);
  if (!design_given && testsupport::StoredRecords(item->Handle, "Body") != before) {
    std::fprintf(stderr, "a generation changed the stored body\n");
    std::abort();
  }
  return 0;
}
