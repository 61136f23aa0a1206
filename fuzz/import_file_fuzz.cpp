// A picture file the host names by path, imported into a body through
// AppendImportFile or InsertImportFile. The entry is that host: the first
// byte picks the file's extension (GIF, JPEG, PNG) and whether it is
// appended or inserted; the rest are the file's bytes, written to a file of
// a fixed name in the entry's own folder. Whatever the status, a failed
// import leaves the stored body as it was.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/item.h"
#include "platform/note.h"
#include "tests/support/cd_records.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;

const char* ImportedPictureName(uint8_t byte) {
  static const char* const kNames[] = {"picture.gif", "picture.jpg", "picture.png", "picture.jpeg"};
  return kNames[byte % std::size(kNames)];
}

plat::NOTEHANDLE NoteWithParagraph() {
  Bytes records = testsupport::ParagraphRecord();
  const Bytes text = testsupport::TextRecord("ab");
  records.insert(records.end(), text.begin(), text.end());
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(fuzzsupport::FuzzDatabase().handle(), &note)) std::abort();
  if (plat::ItemAppend(note, 0, "Body", 4, plat::TYPE_COMPOSITE, records.data(), uint32_t(records.size())))
    std::abort();
  return note;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzsupport::OutputFolder output("import_file");
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const bool insert = choice & 0x80;
  const Bytes picture = input.Rest();
  const std::string path = output.File(ImportedPictureName(choice));
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    if (!file) std::abort();
  }

  static RAZAviZiredod session;
  plat::NOTEHANDLE note = NoteWithParagraph();
  {
    KavelRTItem item(&session);
    KavelRTChunk chunk(&session, &item);
    if (!item.ConnectBackend(note, "Body", 0) && item.Backend && chunk.DefineChunk(nullptr, "Text 1") == &chunk) {
      const Bytes before = testsupport::StoredRecords(note, "Body");
      const fuzzsupport::ExactText exact_path(path), no_filter("");
      (void)(insert ? chunk.InsertImportFile(exact_path.get(), no_filter.get())
                    : chunk.AppendImportFile(exact_path.get(), no_filter.get()));
      if (chunk.Status && testsupport::StoredRecords(note, "Body") != before) {
        std::fprintf(stderr, "import_file: import failed with %u and changed the body\n", unsigned(chunk.Status));
        std::abort();
      }
    }
  }
  plat::NoteClose(note);
  std::remove(path.c_str());
  return 0;
}
