// Links, copied rich text, design-element bodies, imported files and
// rendered notes appended at a chunk. The records are the engine's and the
// copy engine's; here the sources are opened, located and lent.
#include <cstdlib>
#include <cstring>
#include <new>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_requests.h"
#include "rtchunk/chunk_targets.h"
#include "rtitem/rtitem.h"
#include "session/session.h"

namespace {

// The kinds of paragraph definition that request 37 prepares.
enum : uint32_t { kPabForBody = 2, kPabForCopy = 3, kPabForItem = 5 };

// The longest form name kept, without its terminator: a buffer for it takes 132 bytes.
constexpr size_t kFormNameMax = 131;
constexpr size_t kNoteIdDigits = 16;
constexpr size_t kPrefixedNoteId = 18;

// The source of a copy request lent through the session; what was there
// before comes back when it goes out of scope.
class LentSource {
 public:
  // The initializer list saves the three session fields before the body overwrites them. Only the
  // pointer of the name is kept, so the text must outlive this object.
  LentSource(SessionGlobals* g, plat::DBHANDLE db, plat::NOTEHANDLE note, const char* name)
      : g_(g), db_(g->lookup_db), note_(g->lookup_note), name_(g->source_item_name) {
    g->lookup_db = db;
    g->lookup_note = note;
    g->source_item_name = name;
  }
  // Runs on every way out of the scope. Nested objects end in reverse order, so the outermost one
  // puts back what the session held at the start.
  ~LentSource() {
    g_->lookup_db = db_;
    g_->lookup_note = note_;
    g_->source_item_name = name_;
  }
  // A copy would restore the saved values a second time, possibly over a source lent in the
  // meantime.
  LentSource(const LentSource&) = delete;
  LentSource& operator=(const LentSource&) = delete;

 private:
  SessionGlobals* g_;
  plat::DBHANDLE db_;
  plat::NOTEHANDLE note_;
  const char* name_;
};

// The prepared definition is not returned: callers read PABID from the session's globals right
// after this call.
void PreparePabId(KavelRTChunk* chunk, uint32_t kind) {
  chunk->AlterRichText(kActionPrepareAppend, kind, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
}

// Locates the chunk's first target: true when found.
bool Located(KavelRTChunk* chunk) { return LocateTarget(chunk, 0).found(); }

// Copies the other chunk's target here (AppendFlag as it stands).
uint16_t CopyChunk(KavelRTChunk* chunk, KavelRTChunk* other, int respect_paragraph_styles) {
  // With paragraph styles respected, no definition is prepared below; the request then carries the
  // PABID already in the globals, together with the flag 1. A null other chunk ends as not found.
  SessionGlobals* g = chunk->Session->Globals;
  chunk->LinkKind = 0;
  g->TargetFirstRecord = 0;
  g->TargetLastRecord = 0;
  if (!respect_paragraph_styles) PreparePabId(chunk, kPabForCopy);
  const bool found = other && Located(other);
  // Cleared only after the paragraph request, so that the status returned is the one of the copy
  // alone.
  chunk->Status = 0;
  if (found)
    chunk->AlterRichText(kActionAppendRTChunk, g->PABID, respect_paragraph_styles ? 1 : 0, 0, 0, nullptr, nullptr,
                         nullptr, other);
  else
    chunk->Status = kStatusNotFound;
  return chunk->Status;
}

// The common path of form, page and subform bodies, which differ only in the action, the name and
// the option. The placement object stays in scope for both the paragraph request and the body
// request.
uint16_t SendBody(KavelRTChunk* chunk, uint16_t action, const char* name, uint32_t option, int append) {
  // A missing name is not an error: nothing is sent and the answer is 0.
  if (!name || !*name) return 0;
  const ChunkPlacement placement(chunk, append);
  // Must come first, since the next statement reads the PABID that this request leaves in the
  // globals.
  PreparePabId(chunk, kPabForBody);
  return SendAppendRequest(chunk, append, action, chunk->Session->Globals->PABID, 0, 0, option, name, nullptr,
                           chunk);
}

// The note ID a text gives: 16 hexadecimal digits at most, or "N" and one
// more character before them (also before 16 digits: 18 characters).
bool ParseNoteIdText(const char* text, uint32_t* note_id) {
  // Example: "NT000008FA" has 10 characters, two are skipped, and "000008FA" gives 2298. "8FA"
  // gives the same without a prefix.
  if (!text) return false;
  const size_t length = std::strlen(text);
  if (text[0] == 'N' && (length <= kNoteIdDigits || length == kPrefixedNoteId)) {
    // For "N" alone only one character is skipped, so that the pointer stops at the terminator and
    // not behind it.
    text += length >= 2 ? 2 : length;
  } else if (length > kNoteIdDigits) {
    // Also reached by a text of 17 characters that begins with "N", which fits neither prefixed
    // form.
    return false;
  }
  *note_id = uint32_t(std::strtoull(text, nullptr, 16));
  // Conversion stops at the first character that is no hexadecimal digit, so a text without digits
  // gives ID 0 and still returns true. Of 16 digits only the low 32 bits are kept:
  // "0000000100000002" gives 2.
  return true;
}

// The name of the note's form: its "Form" item, else the "$TITLE" of the
// database's default form up to its first "|".
void RenderedFormName(plat::DBHANDLE db, plat::NOTEHANDLE note, char* name) {
  // An empty name is the answer when nothing is found. The caller's buffer must hold at least 132
  // bytes.
  name[0] = '\0';
  if (!note) return;
  plat::ItemGetText(note, "Form", name, uint16_t(kFormNameMax + 1));
  // A name from the note's own item is returned whole; the cut at "|" below applies only to the
  // default form's title.
  if (name[0]) return;
  char title[kFormNameSize];
  if (GetDefaultFormName(db, title) == 0) {
    // strncpy writes no terminator when the title has 131 characters or more, hence the line after
    // it.
    std::strncpy(name, title, kFormNameMax);
    name[kFormNameMax] = '\0';
  }
  // "Memo|M" becomes "Memo". When the lookup failed, the name is still empty and nothing is cut.
  if (char* bar = std::strchr(name, '|')) *bar = '\0';
}

}  // namespace

uint16_t KavelRTChunk::AppendLink(const char* HyperlinkText, uint16_t link_text_length, const char* target,
                                  const char* view_unid, const char* note_unid, const char* popup_text,
                                  uint16_t popup_length, const char* hint_server, uint16_t hint_length,
                                  const char* anchor_text, uint16_t anchor_length) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendLinkInternal(HyperlinkText, link_text_length, target, view_unid, note_unid, popup_text, popup_length,
                              hint_server, hint_length, anchor_text, anchor_length, 1);
  });
}

uint16_t KavelRTChunk::InsertLink(const char* HyperlinkText, uint16_t link_text_length, const char* target,
                                  const char* view_unid, const char* note_unid, const char* popup_text,
                                  uint16_t popup_length, const char* hint_server, uint16_t hint_length,
                                  const char* anchor_text, uint16_t anchor_length) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendLinkInternal(HyperlinkText, link_text_length, target, view_unid, note_unid, popup_text, popup_length,
                              hint_server, hint_length, anchor_text, anchor_length, 0);
  });
}

// Both public link methods end here and differ only in the last argument, 1 to append and 0 to
// insert. The six texts travel through EventRetString, while the link text goes as an argument of
// the request.
uint16_t KavelRTChunk::AppendLinkInternal(const char* HyperlinkText, uint16_t link_text_length, const char* target,
                                          const char* view_unid, const char* note_unid, const char* popup_text,
                                          uint16_t popup_length, const char* hint_server, uint16_t hint_length,
                                          const char* anchor_text, uint16_t anchor_length, int append) {
  return Guarded(this, [&]() -> uint16_t {
    // The slots must be emptied of earlier contents before the caller's pointers go in, as
    // afterwards the old pointers would be lost. Slots count from 1 in this call, while the array
    // below is indexed from 0.
    for (uint16_t slot = 1; slot <= 6; ++slot) CleanupEventRetString(slot);
    Session->Globals->GlobalProperties = nullptr;
    // Kind 3 is a link with its own text, kind 1 one without. Both give way to kind 4 below when
    // the target contains a colon, as "mailto:x" does.
    LinkKind = HyperlinkText && *HyperlinkText ? 3 : 1;
    // By now the slots have been cleaned and LinkKind set, so a refused call still changes the
    // chunk.
    if (!target || !*target) return kStatusBadArgument;
    if (std::strchr(target, ':')) LinkKind = 4;
    // The caller's texts are lent, never freed here.
    const char* lent[6] = {target, view_unid, note_unid, popup_text, hint_server, anchor_text};
    // The cast only fits the slot type; the texts stay the caller's.
    for (int i = 0; i < 6; ++i) EventRetString[i] = const_cast<char*>(lent[i]);
    // The host's lengths end at its texts' terminators: no text is read past.
    SendAppendRequest(this, append, kActionAppendLink, GivenTextLength(HyperlinkText, link_text_length),
                      GivenTextLength(popup_text, popup_length), GivenTextLength(hint_server, hint_length),
                      GivenTextLength(anchor_text, anchor_length), HyperlinkText, nullptr);
    // Done whatever the request's status: a borrowed pointer left here would be taken for an owned
    // one by the next cleanup.
    for (char*& slot : EventRetString) slot = nullptr;
    return Status;
  });
}

uint16_t KavelRTChunk::AppendRTChunk(KavelRTChunk* Chunk, int RespectParagraphStyles) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendRTChunkInternal(Chunk, RespectParagraphStyles, 1);
  });
}

uint16_t KavelRTChunk::InsertRTChunk(KavelRTChunk* Chunk, int RespectParagraphStyles) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendRTChunkInternal(Chunk, RespectParagraphStyles, 0);
  });
}

uint16_t KavelRTChunk::AppendRTChunkInternal(KavelRTChunk* Chunk, int RespectParagraphStyles, int append) {
  return Guarded(this, [&]() -> uint16_t {
    // Has to live until the copy is done, because CopyChunk takes no placement argument and goes
    // by the chunk's AppendFlag.
    const ChunkPlacement placement(this, append);
    CopyChunk(this, Chunk, RespectParagraphStyles);
    return Status;
  });
}

// Opens the source as a temporary item, defines a chunk on it and copies that chunk here. No
// placement is set, so the copy goes where AppendFlag currently points.
uint16_t KavelRTChunk::AppendRTChunk(const char* server, const char* path, uint32_t note_id, const char* item_name,
                                     const char* definition, int RespectParagraphStyles) {
  return Guarded(this, [&]() -> uint16_t {
    auto* source = new (std::nothrow) KavelRTItem(Session);
    if (!source) return kStatusOutOfMemory;
    const uint16_t status = source->Connect(server, path, note_id, item_name, 0, nullptr);
    // A connection that reports no error but leaves the item unconnected counts as not found.
    if (status || !source->IsConnected) {
      delete source;
      return status ? status : uint16_t(kStatusNotFound);
    }
    KavelRTChunk* other = source->DefineChunk(definition);
    if (!other) {
      delete source;
      return kStatusOutOfMemory;
    }
    CopyChunk(this, other, RespectParagraphStyles);
    // The chunk was defined on the item, so it goes before the item does.
    delete other;
    delete source;
    return Status;
  });
}

uint16_t KavelRTChunk::AppendRTItem(KavelRTItem* ServerOrRTItem) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendRTItemInternal(ServerOrRTItem, 1, 0);
  });
}
uint16_t KavelRTChunk::InsertRTItem(KavelRTItem* ServerOrRTItem) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendRTItemInternal(ServerOrRTItem, 0, 0);
  });
}

// A PABID of 0 asks for a paragraph definition to be prepared here; another value is used as
// given.
uint16_t KavelRTChunk::AppendRTItemInternal(KavelRTItem* item, int append, uint16_t PABID) {
  return Guarded(this, [&]() -> uint16_t {
    // Checked before anything is lent, so a refused call leaves the session's source untouched.
    if (!item || !item->IsConnected || !item->DatabaseHandle || !item->Handle) return kStatusMissingArgument;
    SessionGlobals* g = Session->Globals;
    // Covers both requests below: the return expression is evaluated before the destructor puts
    // the old source back.
    const LentSource lent(g, item->DatabaseHandle, item->Handle, item->FieldName);
    if (!PABID) {
      // The item's paragraph style where the default chunk adds, whichever
      // way the copy goes.
      PreparePabId(Item && Item->Everything ? Item->Everything : this, kPabForCopy);
      PABID = g->PABID;
    }
    return SendAppendRequest(this, append, kActionAppendRTItem, PABID, 1, 0, 0, item->FieldName, nullptr);
  });
}

// Opens the database and note itself, lends them for the copy and closes them again. Path and item
// name are required, while the server is passed on unchecked.
uint16_t KavelRTChunk::AppendRTItem(const char* server, const char* path, uint32_t note_id, const char* item_name) {
  return Guarded(this, [&]() -> uint16_t {
    if (!path || !*path || !item_name || !*item_name) return kStatusMissingArgument;
    SessionGlobals* g = Session->Globals;
    plat::DBHANDLE db = 0;
    plat::NOTEHANDLE note = 0;
    // A chunk without an item decrypts by default.
    const int decrypt = Item ? Item->AutoDecrypt : 1;
    OpenFailureText open_failure;
    const plat::STATUS opened = OpenDatabaseAndNote(Session, server, path, note_id, nullptr, nullptr, nullptr, &db,
                                                    &note, 0, decrypt, nullptr, &open_failure);
    // Stands before the test of the open status, so that the failure text is handed over when the
    // open fails too.
    LeaveOpenFailureText(Session, open_failure);
    if (opened) return opened;
    // Remains the answer when the note has no item of that name; no request is sent then.
    uint16_t result = kStatusBadArgument;
    if (plat::ItemIsPresent(note, item_name, uint16_t(std::strlen(item_name)))) {
      // The inner block ends this loan before the note and database are closed, so the session
      // does not go on naming closed handles.
      const LentSource lent(g, db, note, item_name);
      PreparePabId(this, kPabForItem);
      // Drops whatever the paragraph request left, so that the checks below see the copy alone.
      Status = 0;
      AlterRichText(kActionAppendRTItem, g->PABID, 0, 0, 0, const_cast<char*>(item_name), nullptr, nullptr, nullptr);
      // An Error set earlier is kept; only an empty one is filled.
      if (Status && !Error) Error = kStatusDependencyFailed;
      result = Status;
    }
    (void)CloseNoteAndDatabase(db, note);  // closing after the copy: the copy's status is the answer
    return result;
  });
}

uint16_t KavelRTChunk::AppendRTItem(const char* server, const char* path, const char* note_id, const char* item_name) {
  return Guarded(this, [&]() -> uint16_t {
    uint32_t id = 0;
    // A text that cannot be taken as an ID ends here, before any database is opened.
    if (!ParseNoteIdText(note_id, &id)) return kStatusNotFound;
    return AppendRTItem(server, path, id, item_name);
  });
}

uint16_t KavelRTChunk::AppendFormBody(const char* form_name) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendFormBody(form_name, 1);
  });
}
uint16_t KavelRTChunk::InsertFormBody(const char* form_name) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendFormBody(form_name, 0);
  });
}
uint16_t KavelRTChunk::AppendFormBody(const char* form_name, int append) {
  return Guarded(this, [&]() -> uint16_t {
    return SendBody(this, kActionAppendFormBody, form_name, 0, append);
  });
}

uint16_t KavelRTChunk::AppendPageBody(const char* page_name) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendPageBody(page_name, 1);
  });
}
uint16_t KavelRTChunk::InsertPageBody(const char* page_name) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendPageBody(page_name, 0);
  });
}
uint16_t KavelRTChunk::AppendPageBody(const char* page_name, int append) {
  return Guarded(this, [&]() -> uint16_t {
    return SendBody(this, kActionAppendPageBody, page_name, 0, append);
  });
}

uint16_t KavelRTChunk::AppendSubformBody(const char* subform_name) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendSubformBody(subform_name, 0, 1);
  });
}
uint16_t KavelRTChunk::InsertSubformBody(const char* subform_name) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendSubformBody(subform_name, 0, 0);
  });
}
// The option goes on to the request unchanged; the two public forms pass 0.
uint16_t KavelRTChunk::AppendSubformBody(const char* subform_name, int option, int append) {
  return Guarded(this, [&]() -> uint16_t {
    return SendBody(this, kActionAppendSubformBody, subform_name, uint32_t(option), append);
  });
}

uint16_t KavelRTChunk::AppendImportFile(const char* path, const char* filter_name) {
  return Guarded(this, [&]() -> uint16_t {
    // Read from the flag and not fixed at 1, because InsertImportFile comes through here too and
    // would otherwise append.
    const int append = AppendFlag ? 1 : 0;
    PreparePabId(this, kPabForCopy);
    return SendAppendRequest(this, append, kActionAppendImportFile, Session->Globals->PABID, 0, 0, 0, path,
                             filter_name);
  });
}

uint16_t KavelRTChunk::InsertImportFile(const char* path, const char* filter_name) {
  return Guarded(this, [&]() -> uint16_t {
    // Stays in force during the call below, which takes its direction from AppendFlag.
    const ChunkPlacement placement(this, 0);
    return AppendImportFile(path, filter_name);
  });
}

// Works in two requests, first the body of the form and then the rendering of the note with that
// form. The status returned is the second one's.
uint16_t KavelRTChunk::AppendRenderedNote(uint32_t note_handle, const char* form_name, const char*) {
  return Guarded(this, [&]() -> uint16_t {
    LinkKind = 0;
    SessionGlobals* g = Session->Globals;
    plat::DBHANDLE db = 0;
    if (note_handle) (void)plat::NoteGetHeader(note_handle, plat::NOTE_DB, &db);  // 0: the source is looked up in the current database
    // For the form body only the database is replaced; note and item name are lent back as they
    // stand.
    const LentSource source_database(g, db, g->lookup_note, g->source_item_name);
    // The name lives in a scratch text of the session, so nothing has to be freed here, but other
    // use of that scratch text would overwrite it.
    char* form = Session->ScratchText2;
    form[0] = '\0';
    if (form_name && *form_name) {
      std::strncpy(form, form_name, kScratchTextSize - 1);
      form[kScratchTextSize - 1] = '\0';
    } else {
      RenderedFormName(db, note_handle, form);
    }
    PreparePabId(this, kPabForBody);
    Status = 0;
    AlterRichText(kActionAppendFormBody, g->PABID, 0, 0, 0, form, nullptr, nullptr, this);
    // Now the note itself becomes the source, with the form's name in place of an item name. This
    // loan ends before the outer one.
    const LentSource source_note(g, db, note_handle, form);
    // Separates the rendering's status from the form body's.
    Status = 0;
    AlterRichText(kActionRenderNote, kActionAppendRenderedNote, note_handle, 0, 0, form, nullptr, nullptr, nullptr);
    return Status;
  });
}
