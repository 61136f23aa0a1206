// The demo's edit through the library: a session, an item connected to the
// document's "Body", text appended with fonts, a defined chunk edited, and
// the note saved.
#include <cstring>
#include <memory>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "host/host.h"

namespace host {
namespace {

void CheckChunk(KavelRTChunk* chunk, const char* definition) {
  if (!chunk) throw HostError{std::string("cannot define the chunk \"") + definition + "\""};
}

uint16_t Length(const char* text) { return static_cast<uint16_t>(std::strlen(text)); }

}  // namespace

void EditDemoBody(const char* database, plat::NOTEID note_id) {
  RAZAviZiredod session;
  auto item = std::make_unique<KavelRTItem>(&session);
  CheckLibrary(item->Connect("", database, note_id, "Body", 0, ""), "cannot connect to the body");
  if (!item->IsConnected) throw HostError{"cannot connect to the body"};

  // New paragraphs at the end of everything, each with a font of its own.
  KavelRTChunk* everything = item->DefineChunk("Everything");
  CheckChunk(everything, "Everything");
  const char* added[] = {"This paragraph was appended through Tarno's engine.",
                         "So was this one, in another font."};
  const char* fonts[] = {"Bold 12pt Blue", "Italic 11pt DarkGreen"};
  for (int i = 0; i < 2; ++i) {
    if (!everything->AppendParagraph("", fonts[i], nullptr, 0))
      CheckLibrary(everything->Status, "cannot append a paragraph");
    CheckLibrary(everything->AppendText(added[i], Length(added[i]), fonts[i]), "cannot append text");
  }

  // A defined chunk: the second text run gets a word in front of it.
  KavelRTChunk* second = item->DefineChunk("Text 2");
  CheckChunk(second, "Text 2");
  const char* prefix = "Edited: ";
  CheckLibrary(second->InsertText(prefix, Length(prefix), "Bold Red"), "cannot insert text");
  CheckLibrary(item->Save(), "cannot save the document");
}

}  // namespace host
