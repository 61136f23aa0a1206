// The `run` verb: runs a JSON-RPC 2.0 script through the library's session
// on a document (the demo's, or the one named) and prints the responses.
#include <cjson/cJSON.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "RAZAviZiredod.h"
#include "host/host.h"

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
    if ((word == "--db" || word == "--doc") && i + 1 < argc) {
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

std::string ReadScript(const std::string& path) {
  if (path == "-") {
    std::ostringstream text;
    text << std::cin.rdbuf();
    return text.str();
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) throw HostError{"cannot read " + path};
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool IsErrorResponse(const cJSON* response) { return cJSON_GetObjectItem(response, "error") != nullptr; }

// Whether any response is an error (or the text is not JSON at all).
bool HasErrorResponse(const char* responses) {
  cJSON* parsed = cJSON_Parse(responses);
  if (!parsed) return true;
  bool error = IsErrorResponse(parsed);
  if (cJSON_IsArray(parsed))
    for (const cJSON* response = parsed->child; response; response = response->next)
      error = error || IsErrorResponse(response);
  cJSON_Delete(parsed);
  return error;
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

}  // namespace

int RunScript(int argc, char** argv) {
  const RunArguments args = ReadRunArguments(argc, argv);
  const std::string script = ReadScript(args.script_path);
  const RunTarget target = FindRunTarget(args);
  RAZAviZiredod session;
  char* responses =
      session.JSONScript("", target.database.c_str(), target.document.c_str(), script.c_str(), args.save ? 1 : 0, "");
  // Whatever the responses say, a document that was not saved fails the run.
  const uint16_t status = session.Status;
  if (!responses) {
    if (status)
      throw HostError{"cannot run the script on " + target.database + (args.save ? " or save the document" : "") +
                      ": " + StatusMessage(status)};
    return kExitDone;  // only notifications: nothing to answer
  }
  std::printf("%s\n", responses);
  const bool failed = HasErrorResponse(responses);
  session.KavelDeallocPtr(responses);
  if (status) throw HostError{"the document was not saved: " + StatusMessage(status)};
  return failed ? kExitFailed : kExitDone;
}

}  // namespace host
