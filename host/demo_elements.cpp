// The demo's elements: a table with column widths, a field, a button, a link
// and a layer added to the body of a document of a database of their own,
// each then described by its target type and target properties.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "host/host.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"

namespace host {
namespace {

// Builds a one-document database, appends five elements to its body, saves it and prints a line
// for each element. StoreElementsDocument works through platform handles and closes them before
// AddDemoElements connects a library item to the same note by its ID. One "Everything" chunk takes
// the appends in AddElements, then DescribeElement looks each element up by a definition such as
// "Table 1".
constexpr const char* kElementsDatabase = "elements.nsf";
constexpr const char* kElementsTitle = "Tarno elements";

// A fresh database holding one document with a one-paragraph body.
plat::NOTEID StoreElementsDocument() {
  // With true, an earlier database bearing this title is deleted and made again, so elements of
  // past runs do not pile up. One with another title makes the call throw.
  plat::DBHANDLE db = OpenDemoDatabase(kElementsDatabase, kElementsTitle, true);
  plat::NOTEHANDLE note = 0;
  plat::STATUS status = plat::NoteCreate(db, &note);
  const std::string body = BuildTextBody({"Elements added through the chunk's append methods:"});
  // Each step runs only while status is zero, so the first failure is kept and the handles are
  // closed before Check can throw.
  if (!status)
    status = plat::ItemReplace(note, plat::ITEM_SIGN, "Body", 4, plat::TYPE_COMPOSITE, body.data(),
                               static_cast<uint32_t>(body.size()));
  if (!status) status = plat::NoteUpdate(note, 0);
  plat::NOTEID id = 0;
  if (!status) status = plat::NoteGetHeader(note, plat::NOTE_ID, &id);
  if (note) plat::NoteClose(note);
  plat::DbClose(db);
  Check(status, "cannot store the elements document");
  return id;
}

void AddElements(KavelRTChunk* everything) {
  CheckLibrary(everything->AppendTable(2, 3, "TableWidth=Fixed", "Width=2", "Width=50%", "Width=96px"),
               "cannot append the table");
  CheckLibrary(everything->AppendField("Total", "Number", "Editable"), "cannot append the field");
  const char* formula = "@Prompt([Ok]; \"Tarno\"; \"Pressed\")";
  CheckLibrary(everything->AppendHotspot("Button Formula", formula, static_cast<uint16_t>(std::strlen(formula)),
                                         nullptr, "Press", 5),
               "cannot append the button");
  // 12 is the character count of "Example site", as 5 is of "Press" above; a changed label needs
  // its number changed too.
  CheckLibrary(everything->AppendLink("Example site", 12, "https://example.org", nullptr, nullptr, nullptr, 0,
                                      nullptr, 0, nullptr, 0),
               "cannot append the link");
  CheckLibrary(everything->AppendLayer("10px", "20px", "100px", "200px", 1, nullptr, nullptr, nullptr, 0),
               "cannot append the layer");
}

void DescribeElement(KavelRTItem* item, const char* definition) {
  KavelRTChunk* chunk = item->DefineChunk(definition);
  if (!chunk) throw HostError{std::string("cannot define the chunk \"") + definition + "\""};
  char type[64] = "";
  // The type read here selects the properties asked for next, so the order matters.
  chunk->GetPropertyText("TargetType", type, sizeof type);
  const std::string properties = chunk->GetTargetProperties(type, "");
  // An element that does not exist is printed as "missing" and does not stop the demo.
  std::printf("  %-10s %-7s TargetType %-8s %s\n", definition, chunk->Exists() ? "found" : "missing", type,
              properties.c_str());
  delete chunk;
}

}  // namespace

void AddDemoElements() {
  const plat::NOTEID id = StoreElementsDocument();
  RAZAviZiredod session;
  // Declared after session, so it is destroyed first, while the session it points to still exists.
  auto item = std::make_unique<KavelRTItem>(&session);
  CheckLibrary(item->Connect("", kElementsDatabase, id, "Body", 0, ""), "cannot connect to the elements body");
  if (!item->IsConnected) throw HostError{"cannot connect to the elements body"};
  KavelRTChunk* everything = item->DefineChunk("Everything");
  if (!everything) throw HostError{"cannot define the chunk \"Everything\""};
  AddElements(everything);
  // Reached only when every append succeeded; an earlier throw skips the save.
  CheckLibrary(item->Save(), "cannot save the elements document");
  std::printf("\nElements added to %s:\n", kElementsDatabase);
  for (const char* definition : {"Table 1", "Field 1", "Button 1", "URLLink 1", "Layer 1"})
    DescribeElement(item.get(), definition);
}

}  // namespace host
