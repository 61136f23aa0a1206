// The sources of the copy engine by action code: another chunk, another
// item, the link-matched note, the chunk's own item (row copies), a design
// element's body or image data, and the form of a rendered note.
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "copy/copy_sources.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint16_t kTwips1Inch = 1440;
constexpr uint16_t kTwipsHalfInch = 720;
constexpr uint32_t kItemValueMost = 0xFFFF;  // an item's value, and so its text, is at most this long
constexpr uint16_t kDefaultFormQuery = plat::NOTE_CLASS_FORM | plat::NOTE_CLASS_DEFAULT;

struct DesignSource {
  uint16_t code;
  const char* pattern;
  const char* item_name;
};
constexpr DesignSource kDesignSources[] = {
    {kActionAppendResource, "+i", "$ImageData"},
    {kActionAppendFormBody, "-UW", "$Body"},
    {kActionAppendPageBody, "+W", "$Body"},
    {kActionAppendSubformBody, "+U", "$Body"},
};

const DesignSource* FindDesignSource(uint16_t code) {
  for (const DesignSource& d : kDesignSources)
    if (d.code == code) return &d;
  return nullptr;
}

bool Given(const char* text) { return text && *text; }

void SetOffset(rtaction_info* c, uint16_t base) { c->pab_id_offset = base ? uint16_t(base + 1) : 0; }

// The definition in force at the insertion point when the second number
// asks for it, else a fresh default.
void TakeDefaultParagraph(rtaction_info* c, bool keep_current) {
  if (keep_current) std::memcpy(c->found_pab, c->writer.current_pab, kPabRecordSize);
  else WriteFreshDefaultParagraph(c->found_pab);
}

[[nodiscard]] plat::STATUS MergeFonts(rtaction_info* c, plat::NOTEHANDLE source_note) {
  if (!source_note) return 0;
  return ItemCalls().MergeFontTables(c->chunk->Item, source_note);
}

[[nodiscard]] plat::STATUS FromOtherChunk(rtaction_info* c, uint16_t base, CopySource* s) {
  KavelRTChunk* other = c->other_chunk;
  if (!other || !other->Item) return kStatusBadArgument;
  s->database = other->Item->DatabaseHandle;
  s->note = other->Item->Handle;
  s->item_name = other->Item->FieldName;
  const plat::STATUS status = MergeFonts(c, s->note);
  const SessionGlobals* g = c->session->Globals;
  c->window_first = g->TargetFirstRecord;
  c->window_last = g->TargetLastRecord;
  SetOffset(c, base);
  TakeDefaultParagraph(c, c->number2 != 0);
  return status;
}

// AppendRTItem and link matching: the note the session lends.
[[nodiscard]] plat::STATUS FromLentNote(rtaction_info* c, uint16_t base, CopySource* s) {
  const SessionGlobals* g = c->session->Globals;
  s->database = g->lookup_db;
  s->note = g->lookup_note;
  s->item_name = Given(g->source_item_name) ? g->source_item_name : Given(c->text1) ? c->text1 : "Body";
  const plat::STATUS status = MergeFonts(c, s->note);
  c->window_first = 0;
  SetOffset(c, base);
  TakeDefaultParagraph(c, c->action_code == kActionAppendRTItem && c->number2 != 0);
  return status;
}

[[nodiscard]] plat::STATUS FromOwnItem(KavelRTChunk* chunk, CopySource* s) {
  if (!chunk || !chunk->Item) return kStatusBadArgument;
  s->database = chunk->Item->DatabaseHandle;
  s->note = chunk->Item->Handle;
  s->item_name = chunk->Item->FieldName;
  chunk->Status = 0;
  return 0;
}

// Opens the design note into the source; the look-up's status goes to the
// chunk's status word, and the fonts are merged only when it was found.
[[nodiscard]] plat::STATUS OpenDesignNote(KavelRTChunk* chunk, rtaction_info* c, plat::DBHANDLE db, plat::NOTEID note_id,
                            const char* name, const char* pattern, uint16_t base, CopySource* s) {
  KavelRTItem* item = chunk->Item;
  plat::NOTEHANDLE note = 0;
  OpenFailureText open_failure;
  plat::STATUS status = FindNoteOrDesignElement(c->session, db, note_id, name, pattern, nullptr, &note, 0,
                                                item->AutoDecrypt, reinterpret_cast<char*>(item->AttachmentKey),
                                                &open_failure);
  AnswerOpenFailure(c, open_failure);
  chunk->Status = status;
  if (!status && note) {
    s->database = db;
    s->note = note;
    s->close_note = 1;
    status = MergeFonts(c, note);
  }
  c->window_first = 0;
  SetOffset(c, base);
  WriteFreshDefaultParagraph(c->found_pab);
  return status;
}

[[nodiscard]] plat::STATUS FromDesignElement(KavelRTChunk* chunk, rtaction_info* c, const DesignSource& d, uint16_t base,
                               CopySource* s) {
  if (!chunk || !chunk->Item) return kStatusBadArgument;
  s->item_name = d.item_name;
  return OpenDesignNote(chunk, c, chunk->Item->DatabaseHandle, chunk->Item->NoteID, c->text1, d.pattern, base, s);
}

// The rendered note's form: the lent name, else the note's "Form" item,
// else (by note ID) the database's default form.
[[nodiscard]] plat::STATUS FromRenderedNote(KavelRTChunk* chunk, rtaction_info* c, uint16_t base, CopySource* s) {
  if (!chunk || !chunk->Item) return kStatusBadArgument;
  const SessionGlobals* g = c->session->Globals;
  // The name is looked up whole: cut short, it could name another form.
  std::string name;
  plat::NOTEID form_id = 0;
  if (Given(g->source_item_name)) {
    name = g->source_item_name;
  } else if (g->lookup_note) {
    name.assign(kItemValueMost + 1, '\0');
    name.resize(plat::ItemConvertToText(g->lookup_note, "Form", name.data(), uint32_t(name.size()), ";"));
    if (name.empty() && plat::DbGetSpecialNoteID(g->lookup_db, kDefaultFormQuery, &form_id)) form_id = 0;
  }
  s->item_name = "$Body";
  return OpenDesignNote(chunk, c, g->lookup_db, form_id, name.empty() ? nullptr : name.c_str(), "-UW", base, s);
}

}  // namespace

void WriteFreshDefaultParagraph(uint8_t* pab) {
  WriteWord(pab, kSigPabDefinition);
  WriteWord(pab + kRecordLengthField, uint16_t(kPabFixedLength));
  WriteWord(pab + kPabId, 1);
  for (uint32_t at = 6; at < kPabLeftMargin; at += 2) WriteWord(pab + at, 0);
  WriteWord(pab + kPabLeftMargin, kTwips1Inch);
  WriteWord(pab + kPabRightMargin, 0);
  WriteWord(pab + kPabFirstLineMargin, kTwips1Inch);
  WriteWord(pab + kPabFirstLineMargin + 2, 0);  // tab count
  WriteWord(pab + kPabFirstTab, kTwipsHalfInch);
  WriteWord(pab + kPabFlags, 0);
  WriteWord(pab + kPabFlags2, 0);
}

[[nodiscard]] plat::STATUS PrepareCopySource(KavelRTChunk* chunk, rtaction_info* c, uint16_t base, CopySource* s) {
  *s = CopySource{};
  const uint16_t code = c->action_code;
  s->copies = 1;
  switch (code) {
    case kActionAppendRTChunk: return FromOtherChunk(c, base, s);
    case kActionAppendRTItem: case kActionLinkMatching: return FromLentNote(c, base, s);
    case kActionAppendRow: case kActionSort: return FromOwnItem(chunk, s);
    case kActionAppendRenderedNote: return FromRenderedNote(chunk, c, base, s);
    default: break;
  }
  if (const DesignSource* d = FindDesignSource(code)) return FromDesignElement(chunk, c, *d, base, s);
  s->copies = 0;
  return chunk ? 0 : kStatusBadArgument;
}
