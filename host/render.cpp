// The `render` verb: a note's rich text item rendered to a file through the
// library: connect, define "Everything", generate into the open file.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "host/host.h"
#include "platform/environment.h"
#include "platform/item.h"

namespace host {

namespace {

constexpr const char* kUsage =
    "usage: tarno render <database> <note ID or UNID> <item> <output file> [HTML|XHTML] [options]";

// The item of the connected note: there, and rich text.
void CheckRichTextItem(KavelRTItem& item, const char* name) {
  plat::ItemRef ref{};
  if (plat::ItemFind(item.Handle, name, static_cast<uint16_t>(std::strlen(name)), &ref) != 0)
    throw HostError{std::string("the note has no item \"") + name + "\""};
  if (ref.type != plat::TYPE_COMPOSITE)
    throw HostError{std::string("the item \"") + name + "\" is not rich text"};
}

plat::STATUS KeepQuiet(const char*, uint16_t) { return 0; }

// Takes away a file the verb could not write whole; a device or other
// special file named as the output stays.
void RemoveIfRegularFile(const char* path) {
  struct stat status {};
  if (lstat(path, &status) == 0 && S_ISREG(status.st_mode)) std::remove(path);
}

}  // namespace

int RunRender(int argc, char** argv) {
  if (argc < 4 || argc > 6) throw HostError{kUsage};
  const char* database = argv[0];
  const char* document = argv[1];
  const char* item_name = argv[2];
  const char* output = argv[3];
  const char* kind = argc > 4 ? argv[4] : "HTML";
  const char* options = argc > 5 ? argv[5] : "";
  if (std::strcmp(kind, "HTML") != 0 && std::strcmp(kind, "XHTML") != 0) throw HostError{kUsage};

  // The library's own messages stay quiet: the verb says in one line what failed.
  plat::SetHostMessageHandler(&KeepQuiet);
  RAZAviZiredod session;
  auto item = std::make_unique<KavelRTItem>(&session);
  item->SuppressMessages = 1;  // the verb's own line says what failed
  const uint16_t status = item->Connect("", database, document, item_name, 0, "");
  if (status != 0 || !item->IsConnected || !item->Handle)
    throw HostError{std::string("cannot open the item \"") + item_name + "\" of note " + document +
                    " in " + database};
  CheckRichTextItem(*item, item_name);
  KavelRTChunk* chunk = item->DefineChunk("Everything");
  if (!chunk) throw HostError{"cannot define the chunk \"Everything\""};

  std::FILE* file = std::fopen(output, "wb");
  if (!file) throw HostError{std::string("cannot create ") + output};
  char* text = chunk->GenerateHTML(nullptr, kind, options, 0, nullptr, file, nullptr, nullptr,
                                   nullptr);
  // What the run kept for the caller (text written after the last block).
  if (text) {
    std::fputs(text, file);
    session.KavelDeallocPtr(text);
  }
  // A run that could not write its blocks, or a file that kept a write
  // error, is a failed render even when the close goes through.
  const bool run_written = chunk->Error == 0 && chunk->Status == 0;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const bool closed = std::fclose(file) == 0;
  if (!run_written || !flushed || !closed) {
    RemoveIfRegularFile(output);
    throw HostError{std::string("cannot write ") + output};
  }
  std::printf("%s\n", output);
  return 0;
}

}  // namespace host
