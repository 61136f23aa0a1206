// The tarno host program: verbs and the pieces they share.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/note.h"
#include "platform/types.h"

namespace host {

// A failure of a verb: one line for stderr (exit status 1).
struct HostError {
  std::string message;
};
// A verb called the wrong way: one line, then the usage, on stderr (exit
// status 2).
struct UsageError {
  std::string message;
};

// A database or note closed when the guard goes, on every path.
struct DatabaseGuard {
  plat::DBHANDLE db = 0;
  ~DatabaseGuard() {
    if (db != 0) plat::DbClose(db);
  }
};
struct NoteGuard {
  plat::NOTEHANDLE note = 0;
  ~NoteGuard() {
    if (note != 0) plat::NoteClose(note);
  }
};

// Exit statuses of the program.
enum ExitStatus : int {
  kExitDone = 0,
  kExitFailed = 1,
  kExitUsage = 2,
  kExitPartial = 3,  // the output was written, but not whole: a damaged item, a picture left out ...
};

// "<text> (status N)": the library's text of a status, or the platform's
// for a status the library does not answer with.
std::string StatusMessage(plat::STATUS status);
// "<text> (status N)" with the platform's own text, for a platform call.
std::string PlatformStatusMessage(plat::STATUS status);
// Throws HostError("<what>: <text> (status N)") when a platform call's
// status is not 0.
void Check(plat::STATUS status, const std::string& what);
// The same for a call of the library: the library's text of the status.
void CheckLibrary(uint16_t status, const std::string& what);

// What the damage of the note's rich text item is ("" when its records read
// whole): where it begins and the platform's status, for a warning.
std::string ItemDamage(plat::NOTEHANDLE note, const char* item, plat::NOTEID id);
// From here on the messages the library shows are kept (each once) rather
// than shown: a verb says them as warnings when its work is done, and only
// its one failure line when it fails.
void KeepShownMessages();
// The messages kept so far, without the library's "TARNO: " prefix; the list
// starts empty again.
std::vector<std::string> TakeShownMessages();
// Prints each warning as "tarno <verb>: warning: <text>" on stderr: the exit
// status, kExitPartial when there was one, else kExitDone.
int FinishWithWarnings(const char* verb, const std::vector<std::string>& warnings);

// Note IDs as the host prints them: "0x20".
std::string NoteIdText(plat::NOTEID id);
// A note named on the command line: a note ID in decimal ("32") or in
// hexadecimal after "0x" ("0x20"), or a universal ID of 32 hexadecimal
// digits. False for anything else (a number with other characters after it
// included) and for a number past 32 bits.
struct NoteName {
  bool is_unid = false;
  plat::NOTEID id = 0;
  plat::UNIVERSALNOTEID unid{};
};
bool ParseNoteName(const std::string& text, NoteName* out);

// A database named on the command line as the platform takes it: a name
// without a folder stays as it is (the platform looks it up in the data
// directory); a path with a folder ("/" or "\\") is taken from the working
// directory and made absolute.
std::string DatabasePathArgument(const std::string& text);

// "demo.nsf (/data/demo.nsf)": the database as given and the file it names
// (`path` as DatabasePathArgument made it).
std::string DatabaseLabel(const std::string& given, const std::string& path);
// Opens the database named on the command line; HostError saying why not
// (a folder is named as one).
plat::DBHANDLE OpenNamedDatabase(const std::string& given, const std::string& path);
// The ID of the note named on the command line (`given` as typed), checked
// by opening it; HostError naming the note and the database (`label`).
plat::NOTEID FindNamedNote(plat::DBHANDLE db, const NoteName& note, const std::string& given,
                           const std::string& label);

// Flushes and closes standard output: false when anything written to it
// was lost (a full disk, a closed pipe).
[[nodiscard]] bool StandardOutputWritten();

int RunDemo();  // the `demo` verb
// `tarno help methods`: the methods and properties a script can call, class
// by class, from the library's class tables.
void PrintScriptMembers(std::FILE* out);
// The demo's database and document, made (with the demo's body) when
// missing; a document there is left as it is.
struct DemoDocument {
  std::string database;
  plat::NOTEID note_id = 0;
};
DemoDocument PrepareDemoDocument();
// The `run` verb: a JSON-RPC script (a file, or - for standard input) run
// on the demo's document, or on --db and --doc; --save saves the document.
int RunScript(int argc, char** argv);
// A database of the demo in the data directory, open: created (and the
// creation shown) when missing, else the one there, made afresh when
// `afresh`. A database of that name the demo did not make (its title is not
// `title`) is left as it is: HostError.
plat::DBHANDLE OpenDemoDatabase(const char* name, const char* title, bool afresh);
// The `render` verb: database, note ID or UNID, item, output file, and
// optionally HTML or XHTML and an option string.
int RunRender(int argc, char** argv);
// Renders the demo's edited body to demo.html and demo.xhtml beside the
// database, prints both paths and the HTML of the edited paragraph, then
// renders once more through an ActOnText handler and prints the block count.
void RenderDemoBody(const char* database, plat::NOTEID note_id, const std::string& data_dir);

// The stored records of a rich text value: a paragraph definition, then one
// paragraph per entry (a paragraph record between paragraphs, a reference to
// the definition, one text record). Without the leading type word.
std::string BuildTextBody(const std::vector<std::string>& paragraphs);

// The name of an item type as the host prints it ("rich text", "text list",
// "number", ...; "type N" for one it does not name).
std::string ItemTypeName(uint16_t type);
// Writes a table of the database's notes and their items to `out`.
void PrintDatabase(plat::DBHANDLE db, std::FILE* out);

// Through the library: connects to the document's "Body", appends
// paragraphs of text with fonts, edits a defined chunk and saves the note.
void EditDemoBody(const char* database, plat::NOTEID note_id);
// Adds a table, a field, a button, a link and a layer to a document of
// elements.nsf (made afresh) and prints each one's target type and target
// properties. A database of that name the demo did not make is left alone.
void AddDemoElements();

// The item's text, then one line per record: signature name, length, text.
void PrintItemRecords(plat::NOTEHANDLE note, const char* item_name, std::FILE* out);

}  // namespace host
