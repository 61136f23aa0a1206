// A document rendered into the item as its form shows it: the form's body,
// subforms inlined, with each rich text field replaced by the document's
// item of that name, the other fields by their values (the engine's
// rendered-note action); or the platform's own rendering. The form's
// background and the document's links come along as note items.
#include <cstring>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_signatures.h"
#include "platform/compound_text.h"
#include "platform/design.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "render/render.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

constexpr uint16_t kFieldNameSize = 132;
constexpr uint32_t kItemTextMax = 0xFFFF;  // the longest text an item holds
constexpr const char* kDefaultFormPattern = "-U-W";
// Each handled field is gone, so the passes end; the bound keeps a field
// that comes back from running forever.
constexpr int kFieldPassMax = 10000;

// The form of the rendering: the one given, else the note's "Form", else the
// database's default form, opened here (`opened`).
struct RenderForm {
  plat::NOTEHANDLE note = 0;
  bool opened = false;
  ~RenderForm() {
    if (opened) (void)plat::NoteClose(note);  // read only: nothing to keep
  }
};

[[nodiscard]] uint16_t OpenDocumentForm(RAZAviZiredod* session, plat::NOTEHANDLE note, RenderForm* form) {
  // The form's name whole: cut, it would name another form or none. None:
  // the default form.
  std::string name = ItemTextWhole(note, "Form", kItemTextMax);
  plat::DBHANDLE db = 0;
  (void)plat::NoteGetHeader(note, plat::NOTE_DB, &db);  // 0: the current database
  if (name.empty()) {
    char default_name[kFormNameSize] = {};
    if (plat::STATUS status = GetDefaultFormName(db, default_name)) return uint16_t(status);
    name = default_name;
  }
  plat::NOTEID id = 0;
  if (!FindFormNote(session, db, name.c_str(), &id)) return kStatusNotFound;
  if (plat::STATUS status = plat::NoteOpen(db, id, plat::OPEN_EXPAND, &form->note)) return uint16_t(status);
  form->opened = true;
  return 0;
}

// Every item of the name of one note appended to the other with its type,
// flags and value; stops at the first that cannot be appended.
void CopyItemsByName(plat::NOTEHANDLE from, plat::NOTEHANDLE to, const char* name) {
  const uint16_t length = uint16_t(std::strlen(name));
  plat::ItemRef ref{};
  for (plat::STATUS s = plat::ItemFind(from, name, length, &ref); s == plat::NOERROR;
       s = plat::ItemFindNext(from, ref.item, name, length, &ref)) {
    if (ref.length < 2) continue;
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    const plat::STATUS status = plat::ItemAppend(to, ref.flags, name, length, ref.type, value + 2, ref.length - 2);
    plat::UnlockBlock(ref.value);
    if (status) return;
  }
}

bool Has(plat::NOTEHANDLE note, const char* name) {
  return plat::ItemIsPresent(note, name, uint16_t(std::strlen(name)));
}

// "$PaperColor", "$PaperColorEx" and the background images of the form,
// each only where the target note has none of its own.
void WriteBackground(plat::NOTEHANDLE target, plat::NOTEHANDLE form) {
  uint16_t index = 1;
  ColorValue colour{};
  colour.flags = kColorTransparent;
  // A form without "$Info" has white paper and no colour value.
  if (GetFormBackgroundColor(form, &index, &colour)) {
    index = 1;
    colour = ColorValue{};
    colour.flags = kColorTransparent;
  }
  if (index != 1 && !Has(target, "$PaperColor")) {
    const double number = index;
    (void)plat::ItemAppend(target, plat::ITEM_SUMMARY, "$PaperColor", 11, plat::TYPE_NUMBER,  // white paper without it
                           &number, sizeof number);
  }
  if ((colour.flags & kColorRGB) && !Has(target, "$PaperColorEx")) {
    uint8_t record[2 + sizeof colour];
    record[0] = uint8_t(kSigColourMarker);
    record[1] = uint8_t(sizeof record);
    std::memcpy(record + 2, &colour, sizeof colour);
    (void)plat::ItemAppend(target, 0, "$PaperColorEx", 13, plat::TYPE_COMPOSITE,  // the index is the colour without it
                           record, sizeof record);
  }
  for (const char* name : {"$BackgroundR5", "$Background"})
    if (Has(form, name) && !Has(target, name)) CopyItemsByName(form, target, name);
}

// The "FieldName" of the chunk's field target, at most 131 characters.
void TargetFieldName(KavelRTChunk* chunk, char* name) {
  name[0] = '\0';
  if (const char* value = chunk->GetTargetProperties("FIELD", "FieldName")) {
    // A longer name is cut between two characters.
    const size_t length = plat::WholeCharacterLength(plat::CS_LMBCS, value, kFieldNameSize - 1);
    std::memcpy(name, value, length);
    name[length] = '\0';
  }
}

// Where the fields' content is read: the rendered note, except for the
// item being rendered into when that is an item of the rendered note: its
// content as it was before the rendering replaced it, kept in a scratch note
// of the same database that is never stored.
class FieldSource {
 public:
  FieldSource(KavelRTItem* item, plat::NOTEHANDLE note) : note_(note) {
    if (item->Handle != note || !item->FieldName) return;
    own_name_ = item->FieldName;
    plat::DBHANDLE db = 0;
    (void)plat::NoteGetHeader(note, plat::NOTE_DB, &db);  // 0: the current database
    if (plat::NoteCreate(db, &kept_)) {
      kept_ = 0;  // without a copy the field reads the item as the rendering left it
      return;
    }
    CopyItemsByName(note, kept_, own_name_);
  }
  ~FieldSource() {
    if (kept_) (void)plat::NoteClose(kept_);  // never updated: nothing is stored
  }
  FieldSource(const FieldSource&) = delete;
  FieldSource& operator=(const FieldSource&) = delete;

  plat::NOTEHANDLE NoteFor(const char* name) const {
    return kept_ && CompareAsciiNoCase(name, own_name_) == 0 ? kept_ : note_;
  }

 private:
  plat::NOTEHANDLE note_;
  plat::NOTEHANDLE kept_ = 0;
  const char* own_name_ = nullptr;
};

// Puts the note's item of the field's name in place of the rich text field
// the chunk's paragraph holds; false when the field stays.
bool ReplaceRichTextField(KavelRTItem* item, KavelRTChunk* paragraph, const FieldSource& source) {
  char name[kFieldNameSize];
  TargetFieldName(paragraph, name);
  KavelRTChunk* field = paragraph->DefineSubChunk("RTField 1");
  if (!field) return false;
  if (!name[0]) TargetFieldName(field, name);
  bool handled = false;
  auto content = std::make_unique<KavelRTItem>(item->Session);
  if (name[0] && content->ConnectBackend(source.NoteFor(name), name, 0) == 0 && content->IsConnected) {
    if (!content->Everything) content->Everything = content->DefineChunk("Everything");
    field->Status = 0;
    (void)field->AppendRTItemInternal(content.get(), 1, 0);  // a field that cannot take it is skipped; the rendering goes on
    KavelRTChunk* whole = paragraph->DefineSubChunk("EndsWith RTField 1");
    if (!whole) whole = paragraph->DefineSubChunk("RTField 1");
    if (whole) {
      handled = whole->Remove() == 0;
      delete whole;
    }
  }
  delete field;
  return handled;
}

// The session's lookup note and database lent to the engine for one run.
class LentRenderedNote {
 public:
  LentRenderedNote(SessionGlobals* g, plat::NOTEHANDLE note)
      : g_(g), db_(g->lookup_db), note_(g->lookup_note) {
    g->lookup_db = 0;
    (void)plat::NoteGetHeader(note, plat::NOTE_DB, &g->lookup_db);  // 0: the current database
    g->lookup_note = note;
  }
  ~LentRenderedNote() {
    g_->lookup_db = db_;
    g_->lookup_note = note_;
  }
  LentRenderedNote(const LentRenderedNote&) = delete;
  LentRenderedNote& operator=(const LentRenderedNote&) = delete;

 private:
  SessionGlobals* g_;
  plat::DBHANDLE db_;
  plat::NOTEHANDLE note_;
};

void OwnRendering(KavelRTItem* item, plat::NOTEHANDLE note, plat::NOTEHANDLE form, const char* options) {
  const FieldSource source(item, note);
  if (uint16_t status = item->CopyFromBackend(form, "$Body", 0)) {
    item->Status = status;
    return;
  }
  item->ReconnectBackendInternal();
  if (KavelRTChunk* paragraph = item->DefineChunk("PreRTFieldParagraph 1")) {
    for (int pass = 0; pass < kFieldPassMax && paragraph->Exists(); ++pass)
      if (!ReplaceRichTextField(item, paragraph, source) && !paragraph->GetNextTarget()) break;
    delete paragraph;
  }
  if (!item->Everything) item->Everything = item->DefineChunk("Everything");
  if (uint16_t status = item->Commit()) {
    item->Status = status;
    return;
  }
  if (!item->Everything) {
    item->Status = kStatusOutOfMemory;
    return;
  }
  item->EvalNoteHandle = note;
  char mask_text[64] = {};
  const uint32_t mask =
      GetOptionValueN(options, "FormulaTrue=", mask_text, sizeof mask_text - 1) ? genopt::FormulaTrueMask(mask_text) : 0;
  const LentRenderedNote lent(item->Session->Globals, note);
  item->Everything->Status = 0;
  item->Everything->AlterRichText(kActionRenderNote, kActionAppendRenderedNote, note, mask, 0, nullptr, nullptr,
                                  nullptr, nullptr);
  const uint16_t engine = item->Everything->Status;
  if (engine && engine != kStatusReadOnlyDone) item->Status = engine;
  if (uint16_t status = item->Commit()) item->Status = status;
}

void NativeRendering(KavelRTItem* item, plat::NOTEHANDLE note, plat::NOTEHANDLE form) {
  RAZAviZiredod* session = item->Session;
  plat::HCOMPOUNDTEXT text = 0;
  if (plat::STATUS status = plat::CompoundTextCreate(item->Handle, item->FieldName, &text)) {
    LogText(status, "%s: Failed to create context to render note.", session->ProductName);
    item->Status = uint16_t(status);
    item->Error = kStatusNativeContextFailed;
  } else if (plat::STATUS status = plat::CompoundTextAddRenderedNote(text, note, form, 0)) {
    LogText(status, "%s: Failed to render note.", session->ProductName);
    item->Status = uint16_t(status);
    (void)plat::CompoundTextDiscard(text);  // nothing of a failed rendering is written
  } else if (plat::CompoundTextClose(text)) {
    (void)plat::CompoundTextDiscard(text);  // the item keeps what it had
  }
  // The failure is in Status; the item is left blank rather than half written.
  if (item->Status) (void)item->CreateBlankRichTextItem();  // the first failure, in Status, is the answer
  item->ReconnectBackendInternal();
}

}  // namespace

uint16_t KavelRTItem::RenderNoteBackend(uint32_t note_handle, const char* form_name, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    if (!note_handle) return kStatusBadArgument;
    if (!form_name || !*form_name) return RenderNoteBackend(note_handle, uint32_t(0), options);
    const uint16_t name_length = ShortTextLength(form_name);
    plat::DBHANDLE db = 0;
    (void)plat::NoteGetHeader(note_handle, plat::NOTE_DB, &db);  // 0: the current database
    plat::NOTEID id = 0;
    plat::STATUS status = plat::DesignLookup(db, plat::NOTE_CLASS_FORM, kDefaultFormPattern, form_name, name_length, &id);
    if (status && DatabaseHandle && DatabaseHandle != db) {
      db = DatabaseHandle;
      status = plat::DesignLookup(db, plat::NOTE_CLASS_FORM, kDefaultFormPattern, form_name, name_length, &id);
    }
    if (status) return uint16_t(status);
    RenderForm form;
    if ((status = plat::NoteOpen(db, id, plat::OPEN_EXPAND, &form.note))) return uint16_t(status);
    form.opened = true;
    return RenderNoteBackend(note_handle, form.note, options);
  });
}

uint16_t KavelRTItem::RenderNoteBackend(uint32_t note_handle, uint32_t form_note_handle, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    if (!note_handle) {
      Error = kStatusDependencyFailed;
      return Status = kStatusNotFound;
    }
    if (!IsConnected || !Handle) return Status = kStatusNotConnected;
    Status = 0;
    RenderForm form;
    form.note = form_note_handle;
    if (!form.note) {
      if (uint16_t status = OpenDocumentForm(Session, note_handle, &form)) {
        Error = kStatusDependencyFailed;
        return Status = status;
      }
    }
    {
      // The form's body with its subforms inlined, in memory only.
      auto body = std::make_unique<KavelRTItem>(Session);
      if (body->ConnectBackend(form.note, "$Body", 1) == 0 && body->IsConnected) {
        (void)body->FlattenForm(note_handle, form.note);  // a form that cannot be flattened renders as it is stored
        (void)body->Commit();  // a body that cannot be written back renders as it is stored
      }
    }
    char native[12] = {};
    if (GetOptionYesNo(options, "NativeRender=", native, 0))
      NativeRendering(this, note_handle, form.note);
    else
      OwnRendering(this, note_handle, form.note, options);
    WriteBackground(Handle, form.note);
    if (IsConnected && !Status && !Has(Handle, "$Links")) {
      CopyItemsByName(note_handle, Handle, "$Links");
      CopyItemsByName(form.note, Handle, "$FormLinks");
    }
    return Status;
  });
}
