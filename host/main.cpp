// tarno: a command-line host for the Tarno library, driving it the way a
// Notes program does. Usage: tarno <verb>; "tarno help" lists the verbs.
#include <cstdio>
#include <cstring>

#include "host/host.h"
#include "platform/environment.h"
#include "platform/status.h"

namespace {

struct Verb {
  const char* name;
  const char* summary;
  const char* arguments;
  int (*run)(int argc, char** argv);  // the arguments after the verb
};

int RunHelp(int, char**);
int RunDemoVerb(int argc, char**) {
  if (argc != 0) throw host::HostError{"usage: tarno demo"};
  return host::RunDemo();
}

constexpr Verb kVerbs[] = {
    {"demo", "create (or reuse) demo.nsf in the data directory, store a document and list it",
     "", &RunDemoVerb},
    {"render", "render a note's rich text item to a file (HTML or XHTML) and print its path",
     "<database> <note ID or UNID> <item> <output file> [HTML|XHTML] [options]", &host::RunRender},
    {"help", "show this list", "", &RunHelp},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: tarno <verb> [arguments]\n\nverbs:\n");
  for (const Verb& verb : kVerbs) {
    std::fprintf(out, "  %-6s %s\n", verb.name, verb.summary);
    if (*verb.arguments) std::fprintf(out, "         tarno %s %s\n", verb.name, verb.arguments);
  }
  std::fprintf(out, "\nThe data directory is NOTES_DATA_DIR, else ./data.\n");
}

int RunHelp(int, char**) {
  PrintUsage(stdout);
  return 0;
}

// Messages the library and the platform show to the user go to stderr.
plat::STATUS ShowMessage(const char* text, uint16_t /*style*/) {
  std::fprintf(stderr, "tarno: %s\n", text);
  return plat::NOERROR;
}

}  // namespace

namespace host {

void Check(plat::STATUS status, const std::string& what) {
  if (status == plat::NOERROR) return;
  char text[128];
  plat::StatusText(status, text, sizeof text);
  throw HostError{what + ": " + text};
}

}  // namespace host

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return 2;
  }
  plat::SetHostMessageHandler(&ShowMessage);
  for (const Verb& verb : kVerbs) {
    if (std::strcmp(argv[1], verb.name) != 0) continue;
    try {
      return verb.run(argc - 2, argv + 2);
    } catch (const host::HostError& e) {
      std::fprintf(stderr, "tarno %s: %s\n", verb.name, e.message.c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "tarno: unknown verb \"%s\" (try \"tarno help\")\n", argv[1]);
  return 2;
}
