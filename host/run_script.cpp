// The `run` verb: runs a JSON-RPC 2.0 script through the library's session
// on a document (the demo's, or the one named) and prints each response on
// a line of its own as it comes.
#include <cjson/cJSON.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "host/host.h"
#include "json/json.h"
#include "platform/item.h"
#include "platform/status.h"
#include "session/globals.h"

namespace host {
namespace {

struct RunArguments {
  std::string database;
  std::string document;
  bool save = false;
  std::string script_path;
};

RunArguments ReadRunArguments(int argc, char** argv) {
  RunArguments args;
  for (int i = 0; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--db" || word == "--doc") {
      if (i + 1 == argc) throw UsageError{word + (word == "--db" ? " needs a database" : " needs a note ID or UNID")};
      (word == "--db" ? args.database : args.document) = argv[++i];
    } else if (word == "--save") {
      args.save = true;
    } else if (word.size() > 1 && word[0] == '-' && word != "-") {
      throw UsageError{"unknown option " + word};
    } else if (args.script_path.empty()) {
      args.script_path = word;
    } else {
      throw UsageError{"one script at a time"};
    }
  }
  if (args.script_path.empty()) throw UsageError{"no script named (a file, or - for standard input)"};
  if (!args.document.empty() && args.database.empty()) throw UsageError{"--doc needs --db"};
  return args;
}

// The whole of a stream; HostError naming `label` when a read fails (a
// folder, a device that answers with an error).
std::string ReadWhole(std::FILE* file, const std::string& label) {
  std::string text;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  if (std::ferror(file)) throw HostError{"cannot read " + label + ": " + std::strerror(errno)};
  return text;
}

std::string ReadScript(const std::string& path) {
  if (path == "-") return ReadWhole(stdin, "the script from standard input");
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) throw HostError{"cannot read " + path + ": " + std::strerror(errno)};
  return ReadWhole(file.get(), path);
}

// What the run showed: each response on a line of its own as the library
// made it, and the first error among them; and the rich text items the run
// read and wrote.
struct ShownResponses {
  bool failed = false;
  std::string failure;  // the first error's message, with its request's id
  std::vector<std::string> items;
};

// The stderr line of an error response: "request <id> failed: <message>",
// or the message alone for a request without an id.
std::string FailureLine(const cJSON* response) {
  const cJSON* error = cJSON_GetObjectItem(response, "error");
  const cJSON* message = cJSON_GetObjectItem(error, "message");
  const std::string text = cJSON_IsString(message) ? message->valuestring : "the request failed";
  const cJSON* id = cJSON_GetObjectItem(response, "id");
  if (!id || cJSON_IsNull(id)) return text;
  char* id_text = cJSON_PrintUnformatted(id);
  const std::string line = "request " + std::string(id_text ? id_text : "?") + " failed: " + text;
  cJSON_free(id_text);
  return line;
}

void ShowResponse(void* context, const char* response, size_t length) {
  std::fwrite(response, 1, length, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  auto* shown = static_cast<ShownResponses*>(context);
  if (shown->failed) return;
  cJSON* parsed = cJSON_ParseWithLength(response, length);
  if (cJSON_GetObjectItem(parsed, "error")) {
    shown->failed = true;
    shown->failure = FailureLine(parsed);
  }
  cJSON_Delete(parsed);
}

void NoteItem(void* context, const char* item_name) {
  auto* shown = static_cast<ShownResponses*>(context);
  if (std::find(shown->items.begin(), shown->items.end(), item_name) == shown->items.end())
    shown->items.emplace_back(item_name);
}

// The database and document the script runs on: the ones named (checked
// here, so that a failure says which and why), else the demo's.
struct RunTarget {
  std::string database;  // as the platform takes it
  std::string document;  // the note ID in decimal, or "" for none
};

RunTarget FindRunTarget(const RunArguments& args) {
  if (args.database.empty()) {
    const DemoDocument demo = PrepareDemoDocument();
    return {demo.database, std::to_string(demo.note_id)};
  }
  RunTarget target{DatabasePathArgument(args.database), ""};
  NoteName note;
  if (!args.document.empty() && !ParseNoteName(args.document, &note))
    throw UsageError{"not a note ID or UNID: " + args.document};
  DatabaseGuard db{OpenNamedDatabase(args.database, target.database)};
  if (!args.document.empty())
    target.document =
        std::to_string(FindNamedNote(db.db, note, args.document, DatabaseLabel(args.database, target.database)));
  return target;
}

// The damage of each rich text item of the document the run worked on, as
// the render verb says it.
std::vector<std::string> DamageOfItems(const RunTarget& target, const std::vector<std::string>& items) {
  std::vector<std::string> damage;
  if (target.document.empty() || items.empty()) return damage;
  DatabaseGuard db{OpenNamedDatabase(target.database, target.database)};
  const auto id = static_cast<plat::NOTEID>(std::stoul(target.document));
  NoteGuard note;
  Check(plat::NoteOpen(db.db, id, plat::OPEN_DEFAULT, &note.note), "cannot open note " + NoteIdText(id));
  for (const std::string& name : items) {
    plat::ItemRef ref{};
    const bool stored = plat::ItemFind(note.note, name.c_str(), uint16_t(name.size()), &ref) == plat::NOERROR;
    if (!stored || ref.type != plat::TYPE_COMPOSITE) continue;
    if (std::string said = ItemDamage(note.note, name.c_str(), id); !said.empty()) damage.push_back(said);
  }
  return damage;
}

}  // namespace

// The library reads a script up to its first zero byte: a script that holds
// one is refused where it stands, as any other text after its JSON value.
void RefuseZeroByte(const std::string& script) {
  const size_t zero = script.find('\0');
  if (zero == std::string::npos) return;
  throw HostError{"Error parsing JSON request: the script does not parse " +
                  JSONTextPlace(script.c_str(), script.c_str() + zero) + ": a zero byte is no JSON text"};
}

int RunScript(int argc, char** argv) {
  const RunArguments args = ReadRunArguments(argc, argv);
  const std::string script = ReadScript(args.script_path);
  RefuseZeroByte(script);
  const RunTarget target = FindRunTarget(args);
  RAZAviZiredod session;
  ShownResponses shown;
  if (!session.Globals) throw HostError{"cannot start a session: " + StatusMessage(session.Status)};
  session.Globals->script_response_reader = &ShowResponse;
  session.Globals->script_item_reader = &NoteItem;
  session.Globals->script_response_context = &shown;
  // The library's messages are said as warnings once the run has done its work.
  KeepShownMessages();
  char* responses =
      session.JSONScript("", target.database.c_str(), target.document.c_str(), script.c_str(), args.save ? 1 : 0, "");
  // The responses were shown as they came; the gathered text is not needed.
  if (responses) session.KavelDeallocPtr(responses);
  const uint16_t status = session.Status;
  // Whatever the responses say, a document that was not saved fails the run.
  if (status && !responses)
    throw HostError{"cannot run the script on " + target.database + (args.save ? " or save the document" : "") +
                    ": " + StatusMessage(status)};
  if (status) throw HostError{"the document was not saved: " + StatusMessage(status)};
  if (shown.failed) throw HostError{shown.failure};
  std::vector<std::string> warnings = DamageOfItems(target, shown.items);
  const std::vector<std::string> messages = TakeShownMessages();
  warnings.insert(warnings.end(), messages.begin(), messages.end());
  return FinishWithWarnings("run", warnings);
}

}  // namespace host
