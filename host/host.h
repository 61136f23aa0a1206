// The tarno host program: verbs and the pieces they share.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/types.h"

namespace host {

// A failure of a verb: one line for stderr.
struct HostError {
  std::string message;
};
// Throws HostError("<what>: <status text>") when status is not 0.
void Check(plat::STATUS status, const std::string& what);

int RunDemo();  // the `demo` verb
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

// Writes a table of the database's notes and their items to `out`.
void PrintDatabase(plat::DBHANDLE db, std::FILE* out);

// Through the library: connects to the document's "Body", appends
// paragraphs of text with fonts, edits a defined chunk and saves the note.
void EditDemoBody(const char* database, plat::NOTEID note_id);
// Adds a table, a field, a button, a link and a layer to a document of
// elements.nsf (made afresh) and prints each one's target type and target
// properties.
void AddDemoElements();

// The item's text, then one line per record: signature name, length, text.
void PrintItemRecords(plat::NOTEHANDLE note, const char* item_name, std::FILE* out);

}  // namespace host
