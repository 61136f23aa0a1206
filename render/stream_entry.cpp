// Level-0 entry of the record stream driver.
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "render/option_flags.h"
#include "render/option_run.h"
#include "render/output_buffers.h"
#include "render/record_steps.h"
#include "render/stream_internal.h"
#include "render/tables_by_id.h"
#include "session/session.h"

namespace {

// Prepares the context for a level-0 run before records are walked. It settles which note is
// rendered, reloads both character sets, derives DocumentUniqueId and reopens a table the last run
// closed. The ID comes from an option value, then a formula, then the note's own UNID, and the
// first source that yields a usable one wins.
constexpr size_t kFormulaResultMax = 256;

// Handles still held from an earlier entry are unloaded first, so repeated entries do not leak
// them. A failed load leaves null, which ReleaseCharsets skips.
void LoadCharsets(render_info* c) {
  if (c->OutputCharset) plat::NlsUnload(c->OutputCharset);
  if (c->OutputCharsetInfo) plat::NlsUnload(c->OutputCharsetInfo);
  c->OutputCharset = nullptr;
  c->OutputCharsetInfo = nullptr;
  if (plat::NlsLoad(c->CharsetNum, &c->OutputCharset) != 0) c->OutputCharset = nullptr;
  if (plat::NlsLoad(plat::CS_UTF8, &c->OutputCharsetInfo) != 0) c->OutputCharsetInfo = nullptr;
}

// The text after the last backslash or, without one, after the last slash;
// the whole text when nothing follows that character.
const char* LastPathPart(const char* text) {
  // Backslash is tried first: "a/b\c" gives "c", but "a\b/c" gives "b/c", which IsPlainName then
  // rejects.
  for (char separator : {'\\', '/'}) {
    const char* at = std::strrchr(text, separator);
    if (at) return at[1] ? at + 1 : text;
  }
  return text;
}

// A name that later steps may make file and folder names of: no separator,
// no drive or stream colon, no wildcard or control character, not "." or "..".
bool IsPlainName(const char* name) {
  if (!*name || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  for (const char* p = name; *p; ++p) {
    // Unsigned, so that bytes above 0x7F do not compare as negative and get refused as control
    // characters.
    const auto b = static_cast<unsigned char>(*p);
    if (b < 0x20 || std::strchr("\\/:*?\"<>|", b)) return false;
  }
  return true;
}

// Takes the last path part of a value when it is a plain name.
bool TakeUniqueId(render_info* c, const char* value) {
  if (!value || !*value) return false;
  const char* part = LastPathPart(value);
  char name[kDocumentUniqueIdSize] = {};
  CopyCut(name, sizeof name, part);
  // The check runs on the cut copy, so exactly the checked text is stored; a refusal leaves
  // DocumentUniqueId untouched for the next source.
  if (!IsPlainName(name)) return false;
  std::memcpy(c->DocumentUniqueId, name, sizeof name);
  return true;
}

bool UniqueIdFromOption(render_info* c) {
  char scratch[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  if (!GetPairValue(p.names, p.lengths, p.count, "UniqueIDCalculated=", scratch)) return false;
  return TakeUniqueId(c, scratch);
}

bool UniqueIdFromFormula(render_info* c) {
  char formula[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  if (!GetPairValue(p.names, p.lengths, p.count, "UniqueIDFormula=", formula) || !*formula)
    return false;
  char result[kFormulaResultMax + 1] = {};
  uint16_t type = 0;
  const plat::STATUS status =
      EvaluateFormulaToText(c->Session, RenderingNote(c), formula,
                            static_cast<uint16_t>(std::strlen(formula)), 0, &type, result,
                            sizeof result, 0, 0, 0);
  return status == 0 && TakeUniqueId(c, result);
}

// Without a note or a readable header the ID stays all zeros, as ComputeDocumentUniqueId cleared
// it.
void UniqueIdFromNote(render_info* c) {
  plat::ORIGINATORID oid{};
  const plat::NOTEHANDLE note = RenderingNote(c);
  if (!note || plat::NoteGetHeader(note, plat::NOTE_OID, &oid) != 0) return;
  plat::UNIVERSALNOTEID unid{oid.File, oid.Note};
  FormatUNID(&unid, c->DocumentUniqueId);
}

void ResumeOpenTable(render_info* c) {
  if (!c->TableOpenAcrossRuns || !c->MainBuffer) return;
  const size_t length = strnlen(c->MainBuffer, c->BufferCapacity);
  if (length <= 8 || std::strcmp(c->MainBuffer + length - 8, "</table>") != 0) return;
  // Cuts the closing tag so that new rows continue the same table: with 20 characters, the
  // terminator and the cursor both go to index 12.
  c->MainBuffer[length - 8] = '\0';
  c->MainCursor = c->MainBuffer + length - 8;
}

}  // namespace

void ComputeDocumentUniqueId(render_info* c) {
  std::memset(c->DocumentUniqueId, 0, sizeof c->DocumentUniqueId);
  if (c->AttachmentHandling == genopt::HandlingDisk && c->Session &&
      (UniqueIdFromOption(c) || UniqueIdFromFormula(c)))
    return;
  UniqueIdFromNote(c);
}

void EnterDocumentRun(render_info* c) {
  KavelRTItem* item = c->RenderedItem;
  // Must precede the ID step, whose formula and UNID look-ups go through RenderingNote. A handle
  // already set is kept.
  if (item && !item->EvalNoteHandle) item->EvalNoteHandle = item->Handle;
  c->PaperColourNote = 0;
  OrderRecordTablesById(c);
  LoadCharsets(c);
  ComputeDocumentUniqueId(c);
  if (c->OptionFlagsE & genopt::RestoreCSSRefs) BuildNamedStyleSheet(c);
  c->AtBlockStart = 1;
  ResumeOpenTable(c);
}
