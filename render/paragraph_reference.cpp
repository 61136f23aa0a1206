// Paragraph-definition references (131): the end of the previous paragraph's
// block and what opens the next one: a host style mapping, a list item or a
// block element.
#include <cstring>

#include "KavelRTItem.h"
#include "html/import/import.h"
#include "render/paragraph_defs.h"
#include "render/attribute_helpers.h"
#include "render/element_stack.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraph_internal.h"
#include "render/paragraphs.h"
#include "render/record_steps.h"
#include "render/run_style_mappings.h"
#include "render/stream_internal.h"
#include "render/tables_by_id.h"
#include "render/tag_writers.h"
#include "richtext/construct/construct.h"
#include "richtext/model/model.h"
#include "session/session.h"

using namespace pararec;

namespace {

// Handles a reference to a paragraph definition by ending the block of the previous paragraph and
// opening that of the next. ProcessXMLParagraphReference drives the helpers, which share a
// paragraph_ref. It skips hidden paragraphs, looks up the definition, restored style and style
// name, closes the old block, and then tries a style mapping, a list item and a plain block in
// that order. The look-ups come before the closing because the list and mapping code compares the
// new definition with what is open. Each way out leaves CurrentRecord where the run goes on. The
// last functions judge whether cells, texts and paragraphs are plain, blank or empty.
bool IsReference(const cdrecord_info* r) { return Sig(r) == kSigPabReference; }

// The record where hidden paragraphs end: the next other reference, or a
// paragraph, cell, table end, table begin or table BEGIN.
cdrecord_info* PastHiddenParagraph(cdrecord_info* reference) {
  for (cdrecord_info* r = reference->next; r; r = r->next) {
    PrefetchAhead(r);
    const uint16_t s = r->record_type;
    if (s == kSigPabReference || s == kSigParagraph || IsTableCellSignature(s) ||
        IsTableEndSignature(s) || s == kSigTableBegin || s == kSigPreTable ||
        BeginNames(r, kSigPreTable))
      return r;
  }
  return nullptr;
}

// Skips hidden paragraphs; false when the current record is no longer a
// visible reference.
bool SkipHidden(render_info* c, paragraph_ref& p) {
  if (!(c->OptionFlagsB & genopt::RespectHiddenFormulas) || c->HiddenParagraphCount == 0) return true;
  // The loop ends when the hidden run does, when the range ends, or when PastHiddenParagraph
  // returns null or a record that is no reference. The ID is read anew each time so that the next
  // test concerns the next paragraph.
  while (IsReference(c->CurrentRecord) && InRange(c, c->CurrentRecord) &&
         IsHiddenParagraphID(c, p.id)) {
    c->CurrentRecord = PastHiddenParagraph(c->CurrentRecord);
    if (IsReference(c->CurrentRecord)) p.id = TranslatePABID(c, Word(c->CurrentRecord, 2));
  }
  // After a false return the handler never gets to ClosePreviousBlock, so the block before the
  // hidden run has to be closed here.
  if (IsElementOpenBefore(c, 0, "</div>", "</p>", "</ol>", "</ul>"))
    CloseIfOpen(c, "</div>", 1);
  else if ((c->OptionFlagsD & genopt::UsePTags) && IsElementOpenBefore(c, 0, "</p>", "</div>", "</ol>", "</ul>"))
    CloseIfOpen(c, "</p>", 1);
  if (!IsReference(c->CurrentRecord) || !InRange(c, c->CurrentRecord)) return false;
  // The caller goes on with the reference that was reached, which may not be the one it started
  // from.
  p.reference = c->CurrentRecord;
  return true;
}

void NoteFirstCell(render_info* c, const cdrecord_info* reference) {
  const uint16_t level = c->TableLevel;
  // The cell is noted once for a level; later references at that level leave it alone. The range
  // test keeps the index inside the per-level arrays.
  if (level == 0 || level >= kTableLevels || c->LevelFirstCell[level]) return;
  for (cdrecord_info* r = reference->prev; r; r = r->prev) {
    if (IsTableCellSignature(r->record_type)) {
      c->LevelFirstCell[level] = r;
      return;
    }
    if (IsTableBeginSignature(r->record_type)) return;
  }
}

void FindDefinition(render_info* c, paragraph_ref& p) {
  const uint16_t slot = DefinitionSlotNaming(c, p.id, p.reference->record_number);
  // Slot 0 stands for no definition. ParagraphDefIndex then stays at the 0 set by the handler and
  // found stays false, which tells this case from a real match.
  if (slot == 0) return;
  c->ParagraphDefIndex = slot;
  p.found = true;
}

void TakeRestoredStyle(render_info* c, const paragraph_ref& p) {
  if (c->CurrentRestoredStyle) {
    const char* element = RestoredElement(c->CurrentRestoredStyle);
    if (*element) {
      // RestoredElement lets through names of at most 32 characters, so the closing tag with its
      // terminating zero needs 36 bytes at most.
      char closing[64];
      std::snprintf(closing, sizeof closing, "</%s>", element);
      CloseIfOpen(c, closing, 1);
    }
  }
  // Cleared before the search, so a paragraph without a rule does not inherit the style of the one
  // before it.
  c->CurrentRestoredStyle = nullptr;
  if (!c->RestoredStyles) return;
  for (css_rule* rule = c->RestoredStyles->element_rules; rule; rule = rule->next) {
    if (TranslatePABID(c, rule->paragraph_id) == p.id) {
      c->CurrentRestoredStyle = rule;
      return;
    }
  }
}

void FindStyleName(render_info* c, const paragraph_ref& p) {
  c->StyleNameIndex = StyleNameSlotBefore(c, p.id, p.reference->record_number);
}

bool FirstBackIsColumnZeroCell(const cdrecord_info* reference) {
  for (const cdrecord_info* r = reference->prev; r; r = r->prev) {
    // Another reference before the cell means that this is not the first paragraph of its cell.
    if (IsReference(r)) return false;
    if (IsTableCellSignature(r->record_type)) return Byte(r, 3) == 0;
  }
  return false;
}

bool LayerHoldsParagraph(const cdrecord_info* reference) {
  for (const cdrecord_info* r = reference->prev; r; r = r->prev) {
    const uint16_t s = r->record_type;
    if (s == kSigPabReference || IsTableEndSignature(s) || s == kSigBoxSize || s == kSigPosition ||
        s == kSigLayer)
      return s != kSigLayer;
  }
  return true;
}

bool KeepOpen(render_info* c, const paragraph_ref& p) {
  // The value stored with the open div marks it as one that later paragraphs may share; two of the
  // three reasons for keeping the block open depend on it.
  const bool div_with_value = GetOpenElementValue(c, 0, "</div>", 1) != 0;
  const uint16_t level = c->TableLevel < kTableLevels ? c->TableLevel : kTableLevels - 1;
  if ((c->OptionFlagsB & genopt::TabbedTablesInCSS) && c->LevelTabbedTable[level] && div_with_value &&
      IsElementOpen(c, 0, "</td>", 0) && FirstBackIsColumnZeroCell(p.reference))
    return true;
  if (c->LayerStartLevel != 0 && LayerHoldsParagraph(p.reference)) return true;
  return (c->OptionFlagsB & genopt::SectionsInCSS) && div_with_value;
}

// The paragraph before the reference held no text.
bool PreviousParagraphEmpty(const cdrecord_info* reference) {
  for (const cdrecord_info* r = reference->prev; r; r = r->prev) {
    const uint16_t s = r->record_type;
    if (s == kSigParagraph) return false;
    const bool passed = s == kSigIgnore || s == kSigPabDefinition || s == kSigStyleName ||
                        s == kSigPabFormulaPair || (IsTextSignature(s) && r->record_length == 8);
    if (!passed) break;
  }
  return true;
}

void CloseDivBlock(render_info* c, const paragraph_ref& p) {
  const bool empty = PreviousParagraphEmpty(p.reference);
  // A pending float uses up this turn: the flag is cleared, and neither the anchor is closed nor a
  // line break written.
  if (c->FloatPending) {
    c->FloatPending = 0;
  } else if (p.nested == kSigHotspotBeginV4) {
    // The anchor stands inside the div and is closed first to keep the nesting right.
    // ReopenHotspotAnchor opens it again in the new block.
    CloseIfOpen(c, "</a>", 1);
    WriteLineBreak(c, 0, 0);
  }
  CloseIfOpen(c, "</div>", 1);
  // The length test makes sure that the 11 characters of the empty div are the whole text, so
  // clearing the buffer loses nothing else.
  if (empty && MainTextLength(c) == 11 && std::strncmp(c->MainBuffer, "<div></div>", 11) == 0) {
    c->MainBuffer[0] = '\0';
    c->MainCursor = c->MainBuffer;
  }
}

// Closes the previous block; false when the list writer ended the handler.
bool ClosePreviousBlock(render_info* c, paragraph_ref& p) {
  if (IsElementOpenBefore(c, 0, "</div>", "</p>", "</ol>", "</ul>")) {
    CloseDivBlock(c, p);
    return true;
  }
  if ((c->OptionFlagsD & genopt::UsePTags) && IsElementOpenBefore(c, 0, "</p>", "</div>", "</ol>", "</ul>")) {
    CloseIfOpen(c, "</p>", 1);
    return true;
  }
  // The list writer returns true when it dropped the reference, which is the opposite of what this
  // function reports.
  return !CloseListsAtReference(p);
}

bool IsListParagraph(const cdrecord_info* d) {
  // Wider than IsListDefinition: the list style bits of the second flags count as well.
  return (Word(d, kPabFlags) & kAnyList) || (Word(d, kPabFlags2) & kListStyleBits);
}

void CloseStyleMapping(render_info* c, const paragraph_ref& p) {
  const cdrecord_info* previous =
      c->ParagraphDefs && c->PrevParagraphDefIndex ? c->ParagraphDefs[c->PrevParagraphDefIndex] : nullptr;
  const cdrecord_info* current = p.found ? p.definition() : nullptr;
  if (_StyleMapping_Info* m = c->CurrentStyleMapping) {
    if (m->class_name[0]) CloseIfOpen(c, m->class_name, 0);
    // The wrapper spans a run of list paragraphs, so it is closed when the run is left, while the
    // mapping's inner element above ends with each paragraph.
    if (previous && current && IsListParagraph(previous) && !IsListParagraph(current) && m->wrapper_close[0]) {
      CloseIfOpen(c, m->wrapper_close, 0);
      c->CurrentStyleMapping = nullptr;
    }
  }
  // The mapping is remembered only from one list paragraph to the next. ApplyStyleMapping then
  // sees the same mapping and does not open its wrapper twice.
  if (!previous || !current || !IsListParagraph(previous) || !IsListParagraph(current))
    c->CurrentStyleMapping = nullptr;
}

// The font of the paragraph's first text run, for font-bound mappings.
bool FirstFont(render_info* c, const paragraph_ref& p, uint32_t* font) {
  const uint16_t own = Word(p.definition(), kPabId);
  for (const cdrecord_info* r = p.reference->next; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigPabDefinition) return false;
    // A reference to the same paragraph may stand within it and is passed over; one to another
    // paragraph ends the search without a font.
    if (s == kSigPabReference && TranslatePABID(c, Word(r, 2)) != TranslatePABID(c, own)) return false;
    if (IsTextSignature(s) || s == kSigTextCompanion) {
      *font = Dword(r, 4);
      return true;
    }
  }
  return false;
}

bool MappingApplies(render_info* c, const paragraph_ref& p, const _StyleMapping_Info* m) {
  const uint16_t f = m->flags;
  // A mapping bound to a font alone is not a matter of the paragraph and does not apply here.
  if ((f & kStyleMappingFont) && !(f & kStyleMappingByParagraph)) return false;
  if (f & kStyleMappingByName) {
    const cdrecord_info* named = c->StyleNameIndex ? c->StyleNameRecords[c->StyleNameIndex] : nullptr;
    if (!named) {
      // Without a style name in effect, a mapping by name fits only if its own name is empty.
      if (m->paragraph_style[0]) return false;
    } else {
      const char* name = named->record_length > 8 ? reinterpret_cast<const char*>(named->data + 8) : "";
      const size_t room = named->record_length > 8 ? named->record_length - 8 : 0;
      // The name may fill the record without a terminating zero, so its length is bounded by the
      // bytes after the 8-byte header.
      const size_t length = strnlen(name, room);
      if (std::strlen(m->paragraph_style) != length || std::memcmp(m->paragraph_style, name, length) != 0)
        return false;
    }
  }
  if (f & kStyleMappingByParagraph) {
    if (!p.found || !p.definition()) return false;
    // The view fills what a short record lacks with zeros, so the structure can be copied whole
    // without reading past the record.
    const pab_view d(p.definition());
    CDPABDEFEXT definition, match;
    std::memcpy(&definition, d.b, sizeof definition);
    std::memcpy(&match, m->paragraph, sizeof match);
    if (!ParagraphDefinitionsMatch(&definition, &match, m->list_include, m->list_exclude, m->paragraph_markers))
      return false;
    if (f & kStyleMappingFont) {
      uint32_t font = 0;
      if (!FirstFont(c, p, &font) || !StyleMappingMatchesFont(m, font)) return false;
    }
  }
  return true;
}

bool ApplyStyleMapping(render_info* c, const paragraph_ref& p) {
  KavelRTItem* item = c->RenderedItem;
  if (!item || !item->Backend) return false;
  // The first mapping that applies wins, so the order of the list matters.
  for (_StyleMapping_Info* m = item->Backend->StyleMappings; m; m = m->next) {
    if (!MappingApplies(c, p, m)) continue;
    CatchUpMainCursor(c);
    if (m != c->CurrentStyleMapping && m->wrapper_open[0]) {
      AppendOutputString(c, kMainOutput, m->wrapper_open);
      PushOpenElement(c, 0, m->wrapper_close);
    }
    // Going by its use, style_name holds the opening markup, and class_name the closing tag pushed
    // for it.
    AppendOutputString(c, kMainOutput, m->style_name);
    PushOpenElement(c, 0, m->class_name);
    c->CurrentStyleMapping = m;
    return true;
  }
  return false;
}

// The record before the reference, stepped back over the definition, the
// paragraph record and the ignore marker that may stand there.
const cdrecord_info* RecordBeforeParagraph(const cdrecord_info* reference) {
  const cdrecord_info* r = reference->prev;
  if (Sig(r) == kSigPabDefinition && r->prev) r = r->prev;
  if (Sig(r) == kSigParagraph) r = r->prev;
  if (Sig(r) == kSigIgnore) r = r->prev;
  return r;
}

int SkipIt(render_info* c, const paragraph_ref& p) {
  if (c->OptionFlagsA & genopt::ForceParagraphs) return 0;
  const cdrecord_info* r = RecordBeforeParagraph(p.reference);
  // With nothing before it the paragraph needs no block element of its own. A record other than a
  // table cell makes one necessary.
  if (!r) return 1;
  if (!IsTableCellSignature(r->record_type)) return 0;
  return (c->OptionFlagsA & genopt::StandardFontTags) ||
                 IsPlainCellParagraph(c, const_cast<cdrecord_info*>(r)) || (Byte(r, 11) & 0x0C)
             ? 1
             : 0;
}

uint16_t CssIndexOf(const render_info* c, uint16_t id) {
  for (uint16_t i = 0; i < c->ParagraphCSSCount && i < kParagraphCSSSlots; ++i)
    if (c->ParagraphCSSIds[i] == id) return i;
  return 0;
}

void StepPast(render_info* c, cdrecord_info* reference) { c->CurrentRecord = reference->next; }

// Inside a hotspot whose anchor closing the previous block closed, the new
// block opens the anchor again, so that the rest of the hotspot stays a link.
void ReopenHotspotAnchor(render_info* c) {
  // An anchor still open, or a hotspot without anchor text, needs nothing; a second anchor would
  // nest links.
  if (!c->HotspotAnchorTag || !*c->HotspotAnchorTag || IsElementOpen(c, 0, "</a>", 0)) return;
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, c->HotspotAnchorTag);
  PushOpenElement(c, 0, "</a>");
}

}  // namespace

uint16_t ProcessXMLParagraphReference(render_info* c, uint16_t nested, uint16_t /*level*/,
                                      int* skip_it, int* after) {
  if (after) *after = kStepGoOn;
  cdrecord_info* reference = c->CurrentRecord;
  // Outside tables, a reference in the middle of a running paragraph starts no new block and is
  // just stepped over.
  if (!c->ParagraphPending && !c->AtBlockStart && c->TableLevel == 0) {
    StepPast(c, reference);
    return 0;
  }
  c->AtBlockStart = 0;
  c->ParagraphPending = 0;
  // Saved before the reset, because CloseStyleMapping compares the previous definition with the
  // new one.
  c->PrevParagraphDefIndex = c->ParagraphDefIndex;
  c->ParagraphDefIndex = 0;
  paragraph_ref p{c, reference, nested};
  p.id = TranslatePABID(c, Word(reference, 2));
  if (!SkipHidden(c, p)) return 0;
  NoteFirstCell(c, p.reference);
  FindDefinition(c, p);
  TakeRestoredStyle(c, p);
  FindStyleName(c, p);
  p.keep_open = KeepOpen(c, p);
  p.css_index = CssIndexOf(c, p.id);
  // A dropped reference ends here: the list writer has already moved CurrentRecord, and
  // LastParagraphID keeps the paragraph before.
  if (!p.keep_open && !ClosePreviousBlock(c, p)) return 0;
  const cdrecord_info* definition = p.definition();
  // The found flag is needed, as definition() would otherwise give the entry in slot 0.
  c->ParagraphRTL = p.found && (Word(definition, kPabFlags2) & kRightToLeft) ? 1 : 0;
  CloseStyleMapping(c, p);
  if (!ApplyStyleMapping(c, p)) {
    if (c->OptionFlagsA & genopt::ForceParagraphs) CloseIfOpen(c, "</p>", 0);
    int local_skip = SkipIt(c, p);
    if (skip_it) *skip_it = local_skip;
    // Numbers are asked for first, so a definition found as both kinds becomes a numbered item.
    p.list_kind = FindNumberedListDefinition(c, p.id) ? 1 : FindBulletListDefinition(c, p.id) ? 2 : 0;
    if (p.list_kind)
      OpenListParagraph(p);
    else if (!local_skip)
      OpenParagraphBlock(p);
  }
  // Comes after the new block is opened, so that the anchor stands inside it.
  ReopenHotspotAnchor(c);
  // Set last, since CloseListsAtReference has to see the previous paragraph's ID to tell a change.
  c->LastParagraphID = p.id;
  CatchUpMainCursor(c);
  StepPast(c, p.reference);
  return 0;
}

int IsPlainCellParagraph(render_info* c, cdrecord_info* cell) {
  if (!c || !cell || !IsTableCellSignature(cell->record_type)) return 0;
  const cdrecord_info* definition = nullptr;
  // Whichever comes first after the cell counts: a definition is taken directly, a reference is
  // resolved by walking back to the definition it names.
  for (const cdrecord_info* r = cell->next; r && !definition; r = r->next) {
    if (r->record_type == kSigPabDefinition) {
      definition = r;
    } else if (IsReference(r)) {
      const uint16_t id = TranslatePABID(c, Word(r, 2));
      for (const cdrecord_info* d = r->prev; d; d = d->prev)
        if (d->record_type == kSigPabDefinition && Word(d, kPabId) == id) {
          definition = d;
          break;
        }
      break;
    }
  }
  // A cell for which no definition turns up is treated as plain.
  if (!definition) return 1;
  const pab_view d(definition);
  const uint16_t f2 = d.flags2();
  if ((d.flags() & kAnyList) || d.W(kJustify) != 0 || !(f2 & kRightDefault)) return 0;
  // A left offset of 20 counts as none; 21 does so only with the default flag. If this test fails,
  // the percentage gets its turn.
  if ((f2 & kLeftByOffset) && (d.W(kLeftOffset) < 21 || (f2 & kMarginDefault))) return 1;
  if ((f2 & kLeftByPercent) && (d.W(kLeftPercent) == 0 || (f2 & kMarginDefault))) return 1;
  return 0;
}

int IsBlankText(const char* text, uint16_t length) {
  for (uint16_t i = 0; i < length; ++i)
    if (!text || (text[i] != ' ' && text[i] != '\t')) return 0;
  return 1;
}

int IsEmptyParagraph(cdrecord_info* record) {
  if (!record) return 1;
  // The reference itself is skipped, because a reference in the loop below marks the end of the
  // paragraph.
  const cdrecord_info* r = IsReference(record) ? record->next : record;
  for (; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (s == kSigPabDefinition || s == kSigPabReference || s == kSigParagraph ||
        s == kSigHideFormula || s == kSigPabFormulaPair)
      return 1;
    if (IsTextSignature(s)) {
      // The characters follow an 8-byte header, so a record of 8 bytes or fewer has none and
      // counts as blank.
      const uint32_t length = r->record_length > 8 ? r->record_length - 8 : 0;
      if (!IsBlankText(reinterpret_cast<const char*>(r->data + 8),
                       static_cast<uint16_t>(std::min<uint32_t>(length, 0xFFFF))))
        return 0;
      continue;
    }
    const bool passes = s == kSigLanguageEnd || s == kSigLanguageBegin || s == kSigColourMarker ||
                        s == kSigTextCompanion || s == kSigTextRtlCompanion ||
                        BeginNames(r, kSigText) || BeginNames(r, kSigTextRtl) ||
                        EndNames(r, kSigText) || EndNames(r, kSigTextRtl);
    // A record that neither ends the paragraph nor is passed over, such as a graphic, is content.
    if (!passes) return 0;
  }
  return 1;
}
