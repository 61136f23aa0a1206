// A document rendered through its form, both of any items: the first byte
// holds switches (bit 0 the native rendering; bit 1 the form named by the
// call, not by the document's "Form"), the next word the length of the
// form's items; then come the form's items and the document's, each as
// note_items takes them. The form (titled "Fuzz Form") and the document
// (its "Form" naming it) are stored, and then read by what renders a note:
// the item's rendering of the document (the form found by the document's
// "Form", its "$Body" flattened, the field values, "$Links" and
// "$FormLinks" carried over), the chunk's append of the rendered note (the
// form named by the note, its fields' stored values and keywords), the
// stored form's removal from the document, the form's design dependencies
// (the form standing as the database's icon note), the form copied with
// them into a database made for the input in the entry's output folder, and
// the form connected by its name as an unsaved copy. Nothing is saved but
// the two notes and that database, which go with the input.
// Every outcome is a status; none is a crash or a leak.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_output.h"
#include "fuzz/support/fuzz_store.h"
#include "fuzz/support/note_items_input.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/model/action_table.h"
#include "tests/support/test_database.h"

namespace {

constexpr char kFormName[] = "Fuzz Form";
constexpr char kCopyName[] = "Fuzz Form Copy";

// A stored note of the class with the text items first, then the input's.
plat::NOTEID StoreNote(uint16_t note_class, const char* name, const char* text, std::vector<uint8_t> items) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  plat::NOTEHANDLE note = 0;
  if (plat::NoteCreate(db.handle(), &note)) std::abort();
  (void)plat::NoteSetHeader(note, plat::NOTE_CLASS, &note_class);
  if (plat::ItemSetText(note, name, text, uint16_t(std::char_traits<char>::length(text)))) std::abort();
  fuzzsupport::AppendItems(note, std::move(items));
  plat::NOTEID id = 0;
  if (plat::NoteUpdate(note, 0) == 0) (void)plat::NoteGetHeader(note, plat::NOTE_ID, &id);
  plat::NoteClose(note);
  return id;
}

// The document rendered into the rich text item of a new note, and then
// appended as a rendered note to that item's end.
void Render(RAZAviZiredod& session, plat::NOTEHANDLE document, uint8_t switches) {
  plat::NOTEHANDLE target = 0;
  if (plat::NoteCreate(fuzzsupport::FuzzDatabase().handle(), &target)) std::abort();
  {
    KavelRTItem item(&session);
    item.SuppressMessages = 1;
    if (!item.CreateBackend(target, "Body", 1) && item.IsConnected) {
      const char* options = switches & 1 ? "NativeRender=Yes" : "";
      if (switches & 2)
        (void)item.RenderNoteBackend(document, kFormName, options);
      else
        (void)item.RenderNoteBackend(document, 0u, options);
      if (KavelRTChunk* end = item.DefineChunk("Everything"))
        (void)end->AppendRenderedNote(document, switches & 2 ? kFormName : nullptr, nullptr);
    }
  }
  plat::NoteClose(target);
}

// The document's own body rendered with its design, and its stored form
// removed with the form's fields.
void Unstore(RAZAviZiredod& session, plat::NOTEHANDLE document) {
  KavelRTItem item(&session);
  item.SuppressMessages = 1;
  if (item.ConnectBackend(document, "Body", 1) || !item.IsConnected) return;
  if (KavelRTChunk* chunk = item.DefineChunk("Everything"))
    chunk->AlterRichText(kActionRenderWithDesign, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  (void)item.UnstoreForm("RemoveFields=Yes Form=Memo");
}

// The stored form, connected by its name, copied under its own "$TITLE"
// with what it depends on into a database of its own (never a replica of
// the source's), made for the input in the entry's output folder and
// deleted after it.
void CopyIntoNewDatabase(RAZAviZiredod& session) {
  static const fuzzsupport::OutputFolder folder("rendered-note");
  const std::string path = folder.Path() + "/copies.nsf";
  {
    const testsupport::TestDatabase destination(path, "Copies");
    KavelRTItem item(&session);
    item.SuppressMessages = 1;
    if (!item.ConnectForm("", fuzzsupport::FuzzDatabase().path().c_str(), kFormName, nullptr) && item.IsConnected)
      (void)item.CopyWithDependencies("", path.c_str(), nullptr, "");
  }
  if (plat::DbDelete(path.c_str())) std::abort();
}

// The design elements the form's body depends on, the form standing as the
// database's icon note (its "$DBTheme" naming the theme whose style sheets
// go along), and the form copied with them; then the form opened by its
// name as a copy of its own.
void Dependencies(RAZAviZiredod& session, plat::NOTEHANDLE form, plat::NOTEID form_id) {
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  if (plat::DbSetSpecialNoteID(db.handle(), plat::NOTE_CLASS_DEFAULT | plat::NOTE_CLASS_ICON, form_id)) std::abort();
  {
    KavelRTItem item(&session);
    item.SuppressMessages = 1;
    if (!item.ConnectBackend(form, "$Body", 0) && item.IsConnected) (void)item.FindDependencies("");
  }
  CopyIntoNewDatabase(session);
  KavelRTItem copy(&session);
  copy.SuppressMessages = 1;
  (void)copy.ConnectForm("", db.path().c_str(), kFormName, kCopyName);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t switches = input.Byte();
  const uint16_t form_length = fuzzsupport::Word(input);
  std::vector<uint8_t> rest = input.Rest();
  const size_t split = std::min<size_t>(form_length, rest.size());
  std::vector<uint8_t> form_items(rest.begin(), rest.begin() + long(split));
  std::vector<uint8_t> document_items(rest.begin() + long(split), rest.end());

  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID form_id = StoreNote(plat::NOTE_CLASS_FORM, "$TITLE", kFormName, std::move(form_items));
  const plat::NOTEID document_id = StoreNote(plat::NOTE_CLASS_DOCUMENT, "Form", kFormName, std::move(document_items));
  static RAZAviZiredod session;
  plat::NOTEHANDLE document = 0, form = 0;
  if (document_id && plat::NoteOpen(db.handle(), document_id, 0, &document) == 0) {
    Render(session, document, switches);
    Unstore(session, document);
    plat::NoteClose(document);  // unsaved: the stored document is deleted below
  }
  if (form_id && plat::NoteOpen(db.handle(), form_id, 0, &form) == 0) {
    Dependencies(session, form, form_id);
    plat::NoteClose(form);
  }
  session.CleanUpCachedStuff(nullptr);
  for (plat::NOTEID id : {document_id, form_id})
    if (id) (void)plat::NoteDelete(db.handle(), id);
  return 0;
}
