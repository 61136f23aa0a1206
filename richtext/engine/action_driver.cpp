// The action driver: one chunk operation from the gateway to the records.
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_driver_steps.h"
#include "richtext/engine/append_resume.h"
#include "richtext/engine/action_render.h"
#include "richtext/engine/action_values.h"
#include "richtext/engine/action_prepare.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/locate_position.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

static_assert(sizeof(FontSpec) <= sizeof(chunkdef_info::font_spec));
static_assert(sizeof(FontSpecGiven) <= sizeof(chunkdef_info::font_mask));

namespace {

// Links the levels inner to outer in text order (the sub-definition's after
// the chunk's) and clears their matcher state.
void ChainLevels(chunkdef_info* levels, chunkdef_info* sub_definition) {
  chunkdef_info* previous = nullptr;
  for (chunkdef_info* level = levels; level; level = level->next) {
    level->outer = previous;
    level->inner = nullptr;
    level->target_count = level->in_target = level->inside_started = level->start_mark = level->awaiting_end = 0;
    if (previous) previous->inner = level;
    previous = level;
  }
  for (chunkdef_info* level = sub_definition; level; level = level->next) {
    level->outer = previous;
    level->inner = nullptr;
    level->target_count = level->awaiting_end = 0;
    if (previous) previous->inner = level;
    previous = level;
  }
}

void ParseLevelFonts(rtaction_info* c, chunkdef_info* first) {
  for (chunkdef_info* level = first; level; level = level->inner) {
    const bool font = level->qualifier_kind == CHUNK_QUAL_FONT || level->qualifier_kind == CHUNK_QUAL_NOTFONT;
    if (!font || !level->qualifier_text || !level->qualifier_text[0]) continue;
    const FontFaceList faces = ItemFontFaces(c->chunk->Item);
    ParseFontSpec(level->qualifier_text, nullptr, &faces, c->fonts, c->font_masks);
    std::memcpy(level->font_spec, &c->fonts[0], sizeof(FontSpec));
    std::memcpy(level->font_mask, &c->font_masks[0], sizeof(FontSpecGiven));
    c->font_masks[0] = FontSpecGiven{};
  }
}

void TakeWikiDelimiters(rtaction_info* c) {
  const char* options = c->session->Globals->GlobalProperties;
  char value[8] = {};
  if (!options || GetOptionValueN(options, "WikiDelimiters=", value, sizeof value - 1) <= 0) return;
  if (std::strlen(value) != 4) return;
  std::memcpy(c->wiki_left, value, 2);
  std::memcpy(c->wiki_right, value + 2, 2);
}

// The walk reaches the builders of construction, some of which hold their
// texts in standard strings. A lack of memory there must not leave the
// exported method as an exception: it ends the walk with "out of memory"
// (263), and the write-back that follows keeps the stored item as it was.
[[nodiscard]] plat::STATUS WalkRecordsCatchingLackOfMemory(rtaction_info* c, LocateWalk* locate, AppendResume* appends,
                                                           bool resumed) {
  try {
    return resumed ? WalkOn(c, nullptr, appends) : WalkRecords(c, locate, appends);
  } catch (const std::bad_alloc&) {
    return kStatusOutOfMemory;
  }
}

void SetDefaultParagraph(rtaction_info* c) {
  DefaultParagraphDefinition(c->writer.current_pab);
  const uint8_t reference[kPabRefLength] = {uint8_t(kSigPabReference), kPabRefLength, 1, 0};
  std::memcpy(c->writer.current_pab_ref, reference, sizeof reference);
  c->pab_seen = 1;
  const bool copies = c->action_code == kActionAppendRTChunk || c->action_code == kActionAppendRTItem;
  c->writer.cell_margin_mode = copies ? 0 : 1;
}

void SetUpContext(rtaction_info* c, KavelRTChunk* chunk, plat::NOTEHANDLE note, uint16_t code,
                  int32_t n1, int32_t n2, int32_t n3, int32_t n4, char* text1, char* text2,
                  KavelRTChunk* other) {
  KavelRTItem* item = chunk->Item;
  c->session = chunk->Session;
  c->writer.session = chunk->Session;
  c->writer.item = item;
  c->writer.note_handle = note;
  // The item's database and note, where actions look up attachments and
  // image resources.
  c->database_handle = item->DatabaseHandle;
  c->note_handle = item->Handle;
  c->chunk = chunk;
  c->wildcards = chunk->TextWildcards;
  c->implied_properties = chunk->SetImpliedProperties;
  c->writer.item_name = item->FieldName;
  c->writer.last_pab_id = 1;
  c->action_code = code;
  c->action_family = ActionFamilyOf(code);
  c->number1 = n1;
  c->number2 = n2;
  c->number3 = n3;
  c->number4 = n4;
  c->text1 = text1;
  c->text2 = text2;
  c->other_chunk = other;
  c->paragraph_record[0] = uint8_t(kSigParagraph);
  c->paragraph_record[1] = 2;
  SetTextTemplateFont(item->Backend, 1, 0, 0, 10);
  SetClientPreference(item->Session, item->Backend->client_preference);
  TakeWikiDelimiters(c);
  SetDefaultParagraph(c);
}

bool HasWildcard(const char* text) { return text && (std::strchr(text, '*') || std::strchr(text, '?')); }

// Operations whose record writer is never started (they do not modify the
// item) and whose bodies never read the writer's cell paragraph slots.
bool LeavesCellSlotsUnread(uint16_t code, int32_t number1) {
  return IsTargetTest(code, number1) || code == kActionGenerateXML;
}

// The context of one operation, zeroed. A target test or a rendering, which
// writes no record, leaves the record writer's cell paragraph slots as they
// are: they are most of the context, a target test asks for many contexts in
// a row, and a rendering of a small body would spend more on them than on
// its records.
rtaction_info* NewActionContext(RAZAviZiredod* session, uint16_t code, int32_t number1) {
  if (!LeavesCellSlotsUnread(code, number1))
    return static_cast<rtaction_info*>(TARNO_ALLOC(session, sizeof(rtaction_info), 1));
  assert(!ActionModifies(code, number1) && "the slots are left only where no writer starts");
  auto* c = static_cast<rtaction_info*>(TARNO_ALLOC(session, sizeof(rtaction_info), 0));
  if (!c) return nullptr;
  auto* bytes = reinterpret_cast<uint8_t*>(c);
  const size_t slots = size_t(reinterpret_cast<uint8_t*>(&c->writer.cell_pabs) - bytes);
  const size_t after = slots + sizeof c->writer.cell_pabs;
  std::memset(bytes, 0, slots);
  std::memset(bytes + after, 0, sizeof(rtaction_info) - after);
  return c;
}

// From the preparation to the write-back and the chunk's answer. What the
// action's copies carry into the note (files, OLE objects) stays only when
// the whole action succeeds.
[[nodiscard]] plat::STATUS PrepareWalkAndWriteBack(rtaction_info* c, chunkdef_info* sub_definition) {
  const uint16_t code = c->action_code;
  RAZAviZiredod* session = c->session;
  CarryingScope carrying(c);
  if (code == kActionGenerateXML) PrepareRenderRun(c, sub_definition != nullptr);
  plat::STATUS status = PrepareAction(c);
  // An append at the end may go on from where the chunk's last one left its
  // walk, over the records written since; otherwise the walk starts at the
  // first record.
  const std::unique_ptr<AppendResume> appends = AppendResume::For(c, sub_definition);
  const bool resumed = !status && appends && appends->Resume(c);
  if (!status && !resumed && c->modifies) status = StartOutput(c);
  if (!status && !resumed) status = LoadForWalk(c);
  if (!status && code == kActionGenerateXML) GiveRendererRecordTables(c);
  const std::unique_ptr<LocateWalk> locate = LocateWalk::For(c, sub_definition);
  if (!status) status = WalkRecordsCatchingLackOfMemory(c, locate.get(), appends.get(), resumed);
  if (locate && status == kStatusNotFound && session->Globals->TargetFirstRecord) locate->Found(c);
  if (appends) appends->WalkEnded(c, status);
  FinishWalk(c, &status);
  if (!status && code == kActionGenerateXML) status = FinishRenderRun(c);
  if (!status && code == kActionMergeCells && !c->done) status = kStatusBadInput;
  WriteBack(c, &status);
  SettleGraphicStorage(c, status);
  // A modifying action may have changed records of the loaded list in place.
  if (c->modifies) MarkRecordsChanged();
  if (appends) appends->Finish(c, status);
  FinishAction(c, &status);
  // The copies may have gone through and the action failed after them (its
  // write-back short of memory, say): no record names what they carried.
  if (status) carrying.Undo(c->writer.note_handle);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS ProcessRichTextAction(KavelRTChunk* chunk, plat::NOTEHANDLE note_handle, const char*,
                                   uint16_t code, int32_t number1, int32_t number2, int32_t number3,
                                   int32_t number4, char* text1, char* text2, [[maybe_unused]] void* reserved,
                                   chunkdef_info* sub_definition, KavelRTChunk* other_chunk,
                                   ActionAnswer* answer) {
  assert(!reserved && "the gateway passes no reserved argument");
  if (!chunk) return kStatusBadArgument;
  chunk->Error = 0;
  RAZAviZiredod* session = chunk->Session;
  KavelRTItem* item = chunk->Item;
  if (!session || !session->Globals || !item || !item->Backend) return kStatusBadArgument;
  chunkdef_info* levels = chunk->Context ? chunk->Context->Levels : nullptr;
  ChainLevels(levels, sub_definition);
  chunkdef_info* first = levels ? levels : sub_definition;

  session->Globals->pending_colour = 0;
  rtaction_info* c = NewActionContext(session, code, number1);
  if (!c) return kStatusOutOfMemory;
  SetUpContext(c, chunk, note_handle, code, number1, number2, number3, number4, text1, text2, other_chunk);
  ActionAnswer unwanted;
  c->answer = answer ? answer : &unwanted;
  ParseLevelFonts(c, first);
  c->first_level = c->next_level = first;

  plat::STATUS status = 0;
  if (code == kActionPrepareAppend) {
    status = FindAppendParagraphId(c);
    TARNO_FREE(session, c);
    return status;
  }
  if ((code == kActionSort || code == kActionSortByRow) && (status = TakeSortEntries(c))) {
    TARNO_FREE(session, c);
    return status;
  }
  ClearSavedParagraphList(session);
  chunk->LinkState = 0;
  chunk->EventRetShort2 = 0;
  c->modifies = ActionModifies(code, number1);
  const bool text_search = code == kActionHighlightText || code == kActionReplaceText ||
                           code == kActionUserActOnText || code == kActionUserReplaceText;
  if (text_search && c->wildcards && !HasWildcard(text2)) c->wildcards = 0;

  status = PrepareWalkAndWriteBack(c, sub_definition);
  ClearSavedParagraphList(session);
  ReleaseSortEntries(c);
  TARNO_FREE(session, c);
  return status;
}
