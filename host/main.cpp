// tarno: a command-line host for the Tarno library, driving it the way a
// Notes program does. Usage: tarno <verb>; "tarno help" lists the verbs.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/host.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/status.h"

namespace {

// Turns the command line into one call of a verb and an exit status. The function main finds the
// row of kVerbs that matches the first argument, RunVerb calls its function and turns the two host
// error types into stderr lines and statuses, and Finish closes standard output before the status
// goes back. The usage text is made from the same table, so a new row is both dispatched and
// listed.
struct Verb {
  const char* name;
  const char* summary;
  const char* arguments;
  int (*run)(int argc, char** argv);  // the arguments after the verb
};

// Declared ahead because kVerbs holds its address, while its body needs PrintUsage, which reads
// kVerbs.
int RunHelp(int, char**);
int RunDemoVerb(int argc, char**) {
  if (argc != 0) throw host::UsageError{"the demo takes no arguments"};
  return host::RunDemo();
}

// The search in main takes the first row with an equal name, so names must differ. An empty
// arguments string, as for demo, drops the call line from the usage.
constexpr Verb kVerbs[] = {
    {"run", "run a JSON-RPC 2.0 script (a file, or - for standard input) on a document; print each response on a line",
     "[--db <database> [--doc <note ID or UNID>]] [--save] <script.json | ->", &host::RunScript},
    {"demo", "create (or reuse) demo.nsf in the data directory, store a document and list it",
     "", &RunDemoVerb},
    {"render", "render a note's rich text item to a file (HTML or XHTML) and print its path",
     "<database> <note ID or UNID> <item> <output file> [HTML|XHTML] [options]", &host::RunRender},
    {"help", "show this text (also -h and --help); help methods: what a script can call", "[methods]", &RunHelp},
};

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: tarno <verb> [arguments]\n\nverbs:\n");
  for (const Verb& verb : kVerbs) {
    // The width of 6 fits "render", the longest name; a longer one would push its summary out of
    // the column.
    std::fprintf(out, "  %-6s %s\n", verb.name, verb.summary);
    if (*verb.arguments) std::fprintf(out, "         tarno %s %s\n", verb.name, verb.arguments);
  }
  std::fprintf(out,
               "\n"
               "The data directory is NOTES_DATA_DIR, else ./data. A database named without a\n"
               "folder (demo.nsf) is looked up there; a path with a folder (data/demo.nsf,\n"
               "/tmp/x.nsf) is taken from the working directory.\n"
               "A note is named by its note ID in decimal (32) or hexadecimal (0x20), as the\n"
               "demo lists it, or by its universal ID (32 hexadecimal digits).\n"
               "Without --db, run works on its document in demo.nsf (made when missing, else\n"
               "kept as it is; the demo has a document of its own); --save saves the document\n"
               "after the script.\n"
               "render writes through a part file beside the output, renamed when whole; Ctrl-C\n"
               "removes it.\n"
               "\n"
               "exit status: 0 done; 1 failed (the message says what and why; for run: the script\n"
               "does not parse, a response is an error or the document was not saved; for every\n"
               "verb: standard output could not be written); 2 wrong usage;\n"
               "3 rendered in part (render and run): a warning on stderr says what is missing, a\n"
               "damaged item or a picture that could not be written; the output holds the rest.\n");
}

int RunHelp(int argc, char** argv) {
  // The count leaves out the verb itself: 0 prints the usage, 1 names a topic, and 2 or more is
  // refused.
  if (argc > 1) throw host::UsageError{"one topic at a time"};
  if (argc == 0) {
    PrintUsage(stdout);
  } else if (std::strcmp(argv[0], "methods") == 0) {
    host::PrintScriptMembers(stdout);
  } else {
    throw host::UsageError{std::string("no help on \"") + argv[0] +
                           "\" (tarno help methods lists what a script can call)"};
  }
  return host::kExitDone;
}

// The match is exact and minds case. Since main maps all three spellings to the "help" row, "tarno
// -h methods" works like "tarno help methods".
bool IsHelp(const char* word) {
  return std::strcmp(word, "help") == 0 || std::strcmp(word, "-h") == 0 || std::strcmp(word, "--help") == 0;
}

// Messages the library and the platform show to the user go to stderr.
[[nodiscard]] plat::STATUS ShowMessage(const char* text, uint16_t /*style*/) {
  std::fprintf(stderr, "tarno: %s\n", text);
  return plat::NOERROR;
}

// Host errors end here as a status, so Finish still runs after a failed verb and whatever it had
// printed is flushed.
int RunVerb(const Verb& verb, int argc, char** argv) {
  try {
    return verb.run(argc, argv);
  } catch (const host::UsageError& e) {
    // The line, then how the verb is called and where the whole usage is.
    std::fprintf(stderr, "tarno %s: %s\nusage: tarno %s%s%s (tarno help shows more)\n", verb.name, e.message.c_str(),
                 verb.name, *verb.arguments ? " " : "", verb.arguments);
    return host::kExitUsage;
  } catch (const host::HostError& e) {
    std::fprintf(stderr, "tarno %s: %s\n", verb.name, e.message.c_str());
    return host::kExitFailed;
  }
}

// The verb's exit status, unless what it wrote to standard output was lost.
int Finish(int status) {
  // Cleared so that a reason printed below stems from the flush or the close, not from an earlier
  // call. A write error known only from the stream's error flag can leave it 0, and then no reason
  // is added.
  errno = 0;
  if (host::StandardOutputWritten()) return status;
  std::fprintf(stderr, "tarno: cannot write to standard output%s%s\n", errno ? ": " : "",
               errno ? std::strerror(errno) : "");
  // Lost output replaces the verb's own status, even kExitUsage or kExitPartial.
  return host::kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  // Without a verb the usage is an error, on stderr with status 2; asked for through help it goes
  // to stdout with status 0.
  if (argc < 2) {
    PrintUsage(stderr);
    return host::kExitUsage;
  }
  plat::SetHostMessageHandler(&ShowMessage);
  // Ctrl-C, SIGTERM and SIGHUP remove the part files of a rendering cut short.
  plat::RemovePartFilesOnSignals();
  const char* name = IsHelp(argv[1]) ? "help" : argv[1];
  for (const Verb& verb : kVerbs) {
    // Program name and verb are dropped: "tarno help methods" has argc 3, so RunHelp gets a count
    // of 1 and "methods" as argv[0].
    if (std::strcmp(name, verb.name) == 0) return Finish(RunVerb(verb, argc - 2, argv + 2));
  }
  std::fprintf(stderr, "tarno: unknown verb \"%s\" (tarno help lists the verbs)\n", argv[1]);
  return host::kExitUsage;
}
