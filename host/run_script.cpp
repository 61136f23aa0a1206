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

// The document named for the session: a UNID as it is, a note ID in
// decimal.
std::string DocumentArgument(const std::string& text) {
  NoteName name;
  if (!ParseNoteName(text, &name)) throw UsageError{"not a note ID or UNID: " + text};
  if (name.is_unid) return text;
  return std::to_string(name.id);
}

}  // namespace

int RunScript(int argc, char** argv) {
  const RunArguments args = ReadRunArguments(argc, argv);
  const std::string script = ReadScript(args.script_path);
  std::string database = args.database.empty() ? std::string() : DatabasePathArgument(args.database);
  std::string document = args.document.empty() ? std::string() : DocumentArgument(args.document);
  if (database.empty()) {
    const DemoDocument demo = PrepareDemoDocument();
    database = demo.database;
    document = std::to_string(demo.note_id);
  }
  RAZAviZiredod session;
  char* responses = session.JSONScript("", database.c_str(), document.c_str(), script.c_str(), args.save ? 1 : 0, "");
  if (!responses) {
    if (session.Status) throw HostError{"cannot run the script on " + database + ": " + StatusMessage(session.Status)};
    return kExitDone;  // only notifications: nothing to answer
  }
  std::printf("%s\n", responses);
  const bool failed = HasErrorResponse(responses);
  session.KavelDeallocPtr(responses);
  return failed ? kExitFailed : kExitDone;
}

}  // namespace host
