// The `render` verb: a note's rich text item rendered to a file through the
// library: connect, define "Everything", generate into the open file. The
// database, the note and the item are opened through the platform first, so
// that a failure names which of them failed and why.
#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "host/host.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/part_files.h"
#include "platform/status.h"

namespace host {

namespace {

struct RenderRequest {
  std::string database;  // as given
  std::string path;      // as the platform takes it
  std::string document;  // as given
  NoteName note;
  const char* item = nullptr;
  const char* output = nullptr;
  const char* kind = "HTML";
  const char* options = "";
};

RenderRequest ReadRequest(int argc, char** argv) {
  if (argc < 4) throw UsageError{"too few arguments"};
  if (argc > 6) throw UsageError{"too many arguments"};
  RenderRequest request;
  request.database = argv[0];
  request.path = DatabasePathArgument(argv[0]);
  request.document = argv[1];
  request.item = argv[2];
  request.output = argv[3];
  if (argc > 4) request.kind = argv[4];
  if (argc > 5) request.options = argv[5];
  if (!ParseNoteName(request.document, &request.note))
    throw UsageError{"\"" + request.document +
                     "\" is not a note ID (decimal, or hexadecimal after 0x) nor a universal ID (32 "
                     "hexadecimal digits)"};
  // The kind in any case, handed on as the library names it.
  if (strcasecmp(request.kind, "HTML") == 0) {
    request.kind = "HTML";
  } else if (strcasecmp(request.kind, "XHTML") == 0) {
    request.kind = "XHTML";
  } else {
    throw UsageError{std::string("unknown output kind \"") + request.kind + "\" (HTML or XHTML)"};
  }
  return request;
}

// Opens the database, the note and the item through the platform and checks
// that the item is rich text. Returns the note's ID; `damage` says what is
// wrong with the item's records ("" when nothing).
plat::NOTEID CheckTarget(const RenderRequest& r, std::string* damage) {
  DatabaseGuard db{OpenNamedDatabase(r.database, r.path)};
  const plat::NOTEID id = FindNamedNote(db.db, r.note, r.document, DatabaseLabel(r.database, r.path));
  NoteGuard note;
  Check(plat::NoteOpen(db.db, id, plat::OPEN_DEFAULT, &note.note),
        "cannot open note " + NoteIdText(id) + " in " + DatabaseLabel(r.database, r.path));
  plat::ItemRef ref{};
  Check(plat::ItemFind(note.note, r.item, static_cast<uint16_t>(std::strlen(r.item)), &ref),
        std::string("note ") + NoteIdText(id) + " has no item \"" + r.item + "\"");
  if (ref.type != plat::TYPE_COMPOSITE)
    throw HostError{std::string("the item \"") + r.item + "\" of note " + NoteIdText(id) +
                    " is not rich text (its type is " + ItemTypeName(ref.type) + ")"};
  *damage = ItemDamage(note.note, r.item, id);
  return id;
}

// The caller's value of an option, read by the library's own lookup; "" when
// the option is absent or empty.
std::string OptionValue(RAZAviZiredod& session, const char* options, const char* name) {
  const char* value = session.GetProperty(options, name);
  return value ? value : "";
}

// Adds an option after the caller's, its value between the first delimiter
// of the option grammar that the value lacks. The first of a key counts, so
// what is added never overrides the caller.
void AddOption(std::string* options, const char* key, const std::string& value) {
  for (const char delimiter : {'\'', '"', '|', '~'}) {
    if (value.find(delimiter) != std::string::npos) continue;
    *options += std::string(" ") + key + delimiter + value + delimiter;
    return;
  }
  throw HostError{std::string("cannot pass the folder \"") + value +
                  "\" to the library: its name holds every option delimiter (' \" | ~)"};
}

// The absolute form of a path, from the working folder.
std::filesystem::path Absolute(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
  if (error) throw HostError{"cannot resolve the path \"" + path + "\": " + error.message()};
  return absolute.has_filename() ? absolute : absolute.parent_path();  // without a trailing "/"
}

// The options of the rendering: the caller's, and what lets the page, opened
// from its own folder, find the pictures it names. Pictures are written into
// the output's folder unless the caller names a folder (BasePathname=,
// ImageDirectory=); a folder the caller names is then reached from the
// output's folder unless the caller gives the URL of the pictures
// (ImageURLDirectory=, DefaultURLDirectory=).
std::string RenderOptions(RAZAviZiredod& session, const RenderRequest& r) {
  namespace fs = std::filesystem;
  std::string options = r.options;
  const fs::path output_folder = Absolute(r.output).parent_path();
  std::string picture_folder = OptionValue(session, r.options, "ImageDirectory");
  if (picture_folder.empty()) picture_folder = OptionValue(session, r.options, "BasePathname");
  if (!session.GetProperty(r.options, "BasePathname")) AddOption(&options, "BasePathname=", output_folder.string());
  if (picture_folder.empty() || session.GetProperty(r.options, "ImageURLDirectory") ||
      session.GetProperty(r.options, "DefaultURLDirectory"))
    return options;
  const fs::path url = Absolute(picture_folder).lexically_relative(output_folder);
  if (!url.empty() && url != ".") AddOption(&options, "ImageURLDirectory=", url.generic_string());
  return options;
}

// Renders into a part file beside the output, renamed over it only when
// whole: a failed or killed rendering leaves no partial file, and a file
// that stood there is as it was.
// The pictures and folders a rendering writes beside its page are listed
// while it runs, so that a signal that ends the host before the page is
// whole removes them with the page's part file; they are kept once it is.
struct RunOutputs {
  RunOutputs() { plat::BeginRunOutputs(); }
  ~RunOutputs() { Keep(); }
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;
  void Keep() { plat::EndRunOutputs(); }
};

void RenderInto(RAZAviZiredod& session, KavelRTChunk* chunk, const RenderRequest& r) {
  const std::string options = RenderOptions(session, r);
  std::string part;
  std::FILE* file = plat::OpenPartFile(r.output, "wb", &part);
  if (!file) throw HostError{std::string("cannot create ") + r.output + ": " + std::strerror(errno)};
  RunOutputs outputs;
  char* text = chunk->GenerateHTML(nullptr, r.kind, options.c_str(), 0, nullptr, file, nullptr, nullptr, nullptr);
  // What the run kept for the caller (text written after the last block).
  if (text) {
    std::fputs(text, file);
    session.KavelDeallocPtr(text);
  }
  // A run that could not write its blocks, or a file that kept a write
  // error, is a failed render even when the close goes through.
  const bool run_written = chunk->Error == 0 && chunk->Status == 0;
  // The pictures are kept before the page goes in: a signal between the two
  // leaves pictures beside the older page, never a page without them.
  outputs.Keep();
  if (!plat::ClosePartFile(file, part, r.output, run_written)) throw HostError{std::string("cannot write ") + r.output};
}

}  // namespace

int RunRender(int argc, char** argv) {
  const RenderRequest request = ReadRequest(argc, argv);
  std::string damage;
  const plat::NOTEID id = CheckTarget(request, &damage);

  // The library's own messages are kept: the verb says in one line what
  // failed, or, when it rendered, what it left out.
  KeepShownMessages();
  RAZAviZiredod session;
  auto item = std::make_unique<KavelRTItem>(&session);
  item->SuppressMessages = 1;
  const std::string target = std::string("the item \"") + request.item + "\" of note " + NoteIdText(id);
  CheckLibrary(item->Connect("", request.path.c_str(), id, request.item, 0, ""), "cannot connect to " + target);
  if (!item->IsConnected || !item->Handle) {
    CheckLibrary(item->Status, "cannot connect to " + target);
    throw HostError{"cannot connect to " + target + ": the library answered without connecting"};
  }
  KavelRTChunk* chunk = item->DefineChunk("Everything");
  if (!chunk) {
    CheckLibrary(item->Status, "cannot define the chunk \"Everything\"");
    throw HostError{"cannot define the chunk \"Everything\""};
  }
  RenderInto(session, chunk, request);
  std::printf("%s\n", request.output);
  std::vector<std::string> warnings = TakeShownMessages();
  if (!damage.empty()) warnings.insert(warnings.begin(), damage);
  return FinishWithWarnings("render", warnings);
}

}  // namespace host
