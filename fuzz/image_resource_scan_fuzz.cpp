// The scan of a page's records for the image resources they name: the
// first byte picks the database slot, the rest are the records. Whatever
// the bytes, each name is listed once per slot and only in that slot.
#include <cstdio>
#include <cstdlib>

#include "RAZAviZiredod.h"
#include "collection/export/epub_book.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/note.h"
#include "session/session.h"
#include "tests/support/test_database.h"

namespace {

constexpr uint16_t kSlots = 15;

// A note the names given as formulas are evaluated on, made once.
plat::NOTEHANDLE FormulaNote() {
  static plat::NOTEHANDLE note = [] {
    testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
    const plat::NOTEID id = db.AddDocument({testsupport::TextItem("Picture", "logo.gif")});
    plat::NOTEHANDLE handle = 0;
    if (plat::NoteOpen(db.handle(), id, 0, &handle)) std::abort();
    return handle;
  }();
  return note;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint16_t slot = static_cast<uint16_t>(input.Byte() % kSlots);
  const size_t used = size ? 1 : 0;
  RAZAviZiredod session;
  epub_book book;
  book.session = &session;
  ScanResourceRecords(book, data + used, static_cast<uint32_t>(size - used), FormulaNote(), slot);
  for (size_t i = 0; i < book.images.size(); ++i) {
    const epub_image& image = book.images[i];
    if (image.kind != 1 || image.slot != slot) {
      std::fprintf(stderr, "image resource node of kind %d in slot %u\n", image.kind, unsigned(image.slot));
      std::abort();
    }
    for (size_t j = 0; j < i; ++j)
      if (EqualsNoCase(book.images[j].name.c_str(), book.images[j].name.size(), image.name.c_str(),
                       image.name.size())) {
        std::fprintf(stderr, "image resource '%s' listed twice\n", image.name.c_str());
        std::abort();
      }
  }
  return 0;
}
