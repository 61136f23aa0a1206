// The head's walks over the range: the highest paragraph-definition ID, the
// hide-when formulas, and one step per record that notes tables, sections
// and layers, builds the paragraph and cell-border classes, decides which
// paragraphs are hidden and counts the fonts of the text. Then the class
// lines are written into the style block, or the empty block is removed.
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "RAZAviZiredod.h"
#include "render/option_flags.h"
#include "render/output_buffers.h"
#include "render/paragraph_records.h"
#include "render/paragraphs.h"
#include "render/attribute_helpers.h"
#include "render/stream_internal.h"
#include "render/style_classes.h"
#include "render/text_formula.h"
#include "session/session.h"

using namespace pararec;

namespace {

constexpr char kStyleOpening[] = "<style type=\"text/css\">";
constexpr size_t kStyleOpeningLength = sizeof kStyleOpening - 1;
constexpr uint16_t kHiddenListMax = 511;
constexpr uint16_t kLayerSignature = kSigLayer;

template <typename F>
void WalkRange(render_info* c, F&& step) {
  for (cdrecord_info* r = c->CurrentRecord; r && InRange(c, r);) {
    PrefetchAhead(r);
    r = step(r);
  }
}

void NoteHideFormula(render_info* c, cdrecord_info* r) {
  const uint16_t length = Word(r, 2);
  if (length < 14 || r->record_length < length) return;
  const uint16_t id = TranslatePABID(c, Word(r, 4));
  const int hides = HideWhenFormulaHides(c, r->data + 14, static_cast<uint16_t>(length - 14));
  if (c->HideFormulaCount >= kHiddenListMax) return;
  c->HideFormulaIds[c->HideFormulaCount] = static_cast<int16_t>(id);
  c->HideFormulaResults[c->HideFormulaCount] = hides ? 1 : 0;
  ++c->HideFormulaCount;
}

void AppendHidden(render_info* c, uint16_t id) {
  if (c->HiddenParagraphCount < kHiddenListMax)
    c->HiddenParagraphIds[c->HiddenParagraphCount++] = static_cast<int16_t>(id);
}

uint32_t FormulaResultOf(render_info* c, uint16_t id) {
  uint16_t index = 0;
  return FindParagraphIDIndex(c, id, &index) ? c->HideFormulaResults[index] : 0;
}

bool HiddenByFlags(const render_info* c, const cdrecord_info* r) {
  const uint16_t flags = Word(r, kPabFlags), flags2 = Word(r, kPabFlags2);
  const bool preview = c->OptionFlagsC & genopt::PreviewMode;
  const bool web = c->OptionFlagsC & genopt::WebMode;
  return (!preview && (flags & kHideRead)) || (preview && (flags & kHidePrint)) ||
         (!web && (flags & kHideNotes)) || (web && (flags2 & kHideWeb));
}

// The records after a hidden definition that belong to its paragraphs.
cdrecord_info* SkipHiddenParagraphs(const render_info* c, cdrecord_info* definition) {
  const uint16_t raw = Word(definition, kPabId);
  cdrecord_info* r = definition->next;
  for (; r && InRange(c, r); r = r->next) {
    const uint16_t s = r->record_type;
    if (IsTableCellSignature(s) || IsTableEndSignature(s)) break;
    const bool text_group = BeginNames(r, kSigText) || BeginNames(r, kSigTextRtl) ||
                            EndNames(r, kSigText) || EndNames(r, kSigTextRtl);
    const bool belongs = IsTextSignature(s) || text_group || s == kSigTextCompanion ||
                         s == kSigLanguageEnd || s == kSigLanguageBegin ||
                         s == kSigTextRtlCompanion || s == kSigColourMarker ||
                         s == kSigParagraph || s == kSigIgnore ||
                         (s == kSigPabReference && Word(r, 2) == raw);
    if (!belongs) break;
  }
  return r;
}

// The formula references (188) of the record list by destination, in list
// order, so that each look-up is a search instead of a walk back to the
// head of the list. Those before the range are read first, those in the
// range as the head's first walk passes them; a look-up only asks for
// references before a definition of the range. Records stand in the list
// in the order of their record numbers, so a number says what stands before
// a definition.
class FormulaPairIndex {
 public:
  // The references from the head of the list up to `start`.
  void NoteBefore(render_info* c, const cdrecord_info* start) {
    if (!start) return;
    const cdrecord_info* head = start;
    while (head->prev) head = head->prev;
    for (const cdrecord_info* r = head; r != start; r = r->next) Note(c, r);
  }
  void Note(render_info* c, const cdrecord_info* r) {
    if (r->record_type == kSigPabFormulaPair) pairs_[TranslatePABID(c, Word(r, 4))].push_back({r->record_number, r});
  }
  // The last reference to the ID that stands before the definition; null
  // when there is none.
  const cdrecord_info* Before(const cdrecord_info* definition, uint16_t id) const {
    const auto pairs = pairs_.find(id);
    if (pairs == pairs_.end()) return nullptr;
    const std::vector<Pair>& list = pairs->second;
    const auto after = std::lower_bound(list.begin(), list.end(), definition->record_number,
                                        [](const Pair& p, uint32_t number) { return p.number < number; });
    return after == list.begin() ? nullptr : std::prev(after)->record;
  }

 private:
  struct Pair {
    uint32_t number;
    const cdrecord_info* record;
  };
  std::unordered_map<uint16_t, std::vector<Pair>> pairs_;
};

// The records the class walk acts on (ClassStep): the others it passes.
bool ClassWalkActsOn(uint16_t s) {
  return s == kSigPreTable || s == kSigHotspotBeginV4 || s == kSigSectionTitle || s == kSigBegin ||
         s == kSigEnd || s == kSigPabDefinition || IsTableBeginSignature(s) || IsTableEndSignature(s) ||
         IsTableCellSignature(s) || IsTextSignature(s);
}

// One walk over the range: its text records with their fonts, the highest
// paragraph definition ID, the results of the hide formulas, the
// definitions whose flags hide them by formula, the formula references and,
// in list order, the records the class walk acts on.
void NoteDefinitionsAndHideFormulas(render_info* c, FormulaPairIndex* formula_pairs,
                                    std::vector<text_font>* texts, std::vector<cdrecord_info*>* acted_on) {
  formula_pairs->NoteBefore(c, c->CurrentRecord);
  uint32_t companion_font = 0;
  WalkRange(c, [c, formula_pairs, texts, acted_on, &companion_font](cdrecord_info* r) {
    if (ClassWalkActsOn(r->record_type)) acted_on->push_back(r);
    if (r->record_type == kSigTextCompanion) {
      companion_font = Dword(r, 4);
    } else if (IsTextSignature(r->record_type) && r->record_length > 8) {
      if (texts) texts->push_back({r, companion_font ? companion_font : Dword(r, 4)});
      companion_font = 0;
    }
    if (r->record_type == kSigHideFormula) {
      NoteHideFormula(c, r);
    } else if (r->record_type == kSigPabDefinition) {
      if (Word(r, kPabId) > c->HighestParagraphDefId) c->HighestParagraphDefId = Word(r, kPabId);
      if ((Word(r, kPabFlags) & kFormulaHides) && c->FormulaFlagCount < kHiddenListMax)
        c->FormulaFlagIds[c->FormulaFlagCount++] = static_cast<int16_t>(TranslatePABID(c, Word(r, kPabId)));
    } else {
      formula_pairs->Note(c, r);
    }
    return r->next;
  });
}

// What the class walk carries besides the classes' own state.
struct ClassWalk {
  class_walk_state* classes;
  FormulaPairIndex formula_pairs;
};

// The formula reference (188) whose destination is the ID, looked for
// backwards from the third record after the definition.
cdrecord_info* FormulaReferenceTo(render_info* c, ClassWalk* walk, cdrecord_info* definition, uint16_t id) {
  cdrecord_info* from = definition;
  for (int i = 0; i < 3 && from->next; ++i) from = from->next;
  // The records from there back to the definition, then the index for
  // those before it.
  for (cdrecord_info* r = from; r; r = r->prev) {
    if (r->record_type == kSigPabFormulaPair && TranslatePABID(c, Word(r, 4)) == id) return r;
    if (r == definition) break;
  }
  return const_cast<cdrecord_info*>(walk->formula_pairs.Before(definition, id));
}

// Whether the definition gets a class; *resume is where the walk goes on.
bool GetsClass(render_info* c, ClassWalk* walk, cdrecord_info* definition, cdrecord_info** resume) {
  if (!(c->OptionFlagsB & genopt::RespectHiddenFormulas)) return true;
  const uint16_t id = TranslatePABID(c, Word(definition, kPabId));
  if (HiddenByFlags(c, definition)) {
    cdrecord_info* after = SkipHiddenParagraphs(c, definition);
    if (IsHiddenParagraphID(c, id) || c->HiddenParagraphCount > 510) return true;
    AppendHidden(c, id);
    *resume = after;
    return false;
  }
  if (IsHiddenParagraphID(c, id)) return false;
  uint16_t looked_at = id;
  if (cdrecord_info* reference = FormulaReferenceTo(c, walk, definition, id)) {
    looked_at = TranslatePABID(c, Word(reference, 2));
    if (HasHideFormulaFlag(c, id) && FormulaResultOf(c, looked_at) == 1) {
      AppendHidden(c, id);
      return false;
    }
  }
  if ((Word(definition, kPabFlags) & kFormulaHides) && FormulaResultOf(c, looked_at) == 1 &&
      c->HiddenParagraphCount < kHiddenListMax) {
    AppendHidden(c, looked_at);
    return false;
  }
  return true;
}

void AddParagraphClass(render_info* c, cdrecord_info* definition, class_walk_state* s) {
  if (IsListDefinition(definition)) AddToDefinitionSet(c, definition);
  const std::string text = ParagraphDeclarations(c, definition, s);
  if (c->ParagraphCSSCount >= kParagraphCSSSlots) return;
  c->ParagraphCSSIds[c->ParagraphCSSCount] = TranslatePABID(c, Word(definition, kPabId));
  c->ParagraphCSSTexts[c->ParagraphCSSCount] = const_cast<char*>(InternText(c, text.c_str()));
  ++c->ParagraphCSSCount;
}

// A paragraph definition that a named style stands for.
bool NamedStyleFollows(const render_info* c, const cdrecord_info* definition) {
  const cdrecord_info* next = definition->next;
  return (c->OptionFlagsE & genopt::RestoreCSSRefs) && next && next->record_type == kSigStyleName &&
         Byte(next, 8) != 0;
}

void CountFont(render_info* c, cdrecord_info* text) {
  uint32_t font = Dword(text, 4);
  const cdrecord_info* before = text->prev;
  if (before && before->record_type == kSigBegin) before = before->prev;
  if (before && before->record_type == kSigTextCompanion) font = Dword(before, 4);
  uint8_t* counts[3] = {&c->FaceCounts[font & 0xFF], &c->SizeCounts[(font >> 24) & 0xFF],
                        &c->ColourCounts[(font >> 16) & 0xFF]};
  for (uint8_t* count : counts)
    if (*count < 255) ++*count;
}

void NoteTableKind(render_info* c, const cdrecord_info* r) {
  switch (Byte(r, 18)) {
    case 8: c->HasCaptionTables = 1; break;
    case 1: c->HasClickTables = 1; break;
    case 4: c->HasTabbedTables = 1; break;
    case 5:
      if ((Dword(r, 4) & 0x80) || (c->OptionFlagsF & genopt::ExpandAll)) c->HasTabbedTables = 1;
      break;
    default: break;
  }
}

// One record of the class walk; where the walk goes on when that is not the
// next record (the records of a hidden definition's paragraphs are passed).
// The walk passes it only records ClassWalkActsOn names: a signature it
// acts on goes there too.
cdrecord_info* ClassStep(render_info* c, cdrecord_info* r, ClassWalk* walk) {
  class_walk_state* s = walk->classes;
  const uint16_t sig = r->record_type;
  if (sig == kSigPreTable) {
    NoteTableKind(c, r);
  } else if ((sig == kSigHotspotBeginV4 && (Word(r, 4) == 12 || Word(r, 4) == 13)) ||
             sig == kSigSectionTitle) {
    c->HasSections = 1;
  } else if (IsTableBeginSignature(sig)) {
    if (c->TableLevel < kTableLevels - 1) ++c->TableLevel;
    c->LevelCellSpacingH[c->TableLevel] = static_cast<int16_t>(Word(r, 8));
    c->LevelCellSpacingV[c->TableLevel] = static_cast<int16_t>(Word(r, 10));
    c->LevelFirstCell[c->TableLevel] = nullptr;
  } else if (IsTableEndSignature(sig)) {
    c->LevelFirstCell[c->TableLevel] = nullptr;
    if (c->TableLevel > 0) --c->TableLevel;
  } else if (BeginNames(r, kLayerSignature)) {
    ++c->LayerDepth;
  } else if (EndNames(r, kLayerSignature)) {
    if (c->LayerDepth > 0) --c->LayerDepth;
  } else if (IsTableCellSignature(sig) && (c->OptionFlagsA & genopt::CSSBorders)) {
    // The cells of this mode name their border class: the head writes its rule.
    AddCSSModeBorderClass(c, r);
  } else if (sig == kSigPabDefinition && NamedStyleFollows(c, r)) {
  } else if (sig == kSigPabDefinition) {
    cdrecord_info* resume = nullptr;
    if (GetsClass(c, walk, r, &resume)) AddParagraphClass(c, r, s);
    return resume;
  } else if (IsTableCellSignature(sig)) {
    AddBorderClass(c, r, s);
  } else if (IsTextSignature(sig) && r->record_length >= 9) {
    CountFont(c, r);
  }
  return nullptr;
}

// The first of the records from `at` on that stands at or after `resume`:
// those the list holds from `from` up to `resume` are passed.
size_t PassUpTo(const std::vector<cdrecord_info*>& records, size_t at, const cdrecord_info* from,
                const cdrecord_info* resume) {
  for (const cdrecord_info* r = from->next; r && r != resume && at < records.size(); r = r->next)
    if (records[at] == r) ++at;
  return at;
}

// The class walk: the records of the range it acts on, in list order.
void WalkClasses(render_info* c, ClassWalk* walk, const std::vector<cdrecord_info*>& records) {
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < records.size();) {
    if (i + kAhead < records.size()) __builtin_prefetch(records[i + kAhead]);
    cdrecord_info* r = records[i++];
    if (const cdrecord_info* resume = ClassStep(c, r, walk)) i = PassUpTo(records, i, r, resume);
  }
}

bool EndsWith(const char* text, size_t length, const char* tail, size_t tail_length) {
  return length >= tail_length && std::memcmp(text + length - tail_length, tail, tail_length) == 0;
}

// Removes the style opening when it is the last text; true when it was.
bool RemoveEmptyOpening(render_info* c) {
  const uint32_t length = MainTextLength(c);
  if (!EndsWith(c->MainBuffer, length, kStyleOpening, kStyleOpeningLength)) return false;
  c->MainBuffer[length - kStyleOpeningLength] = '\0';
  c->MainCursor = c->MainBuffer + length - kStyleOpeningLength;
  return true;
}

// Only the cells of the CSS-border mode name border classes.
bool WritesBorderRules(const render_info* c) {
  return (c->OptionFlagsA & genopt::CSSBorders) && c->BorderClassCount > 0;
}

void WriteClassLines(render_info* c) {
  const bool plain = (c->OutputFormat & genopt::QuotedPrintable) || (c->OptionFlagsA & genopt::Fragment);
  if (!plain) AppendOutputString(c, kMainOutput, "\n");
  for (uint16_t i = 0; i < c->ParagraphCSSCount && i < kParagraphCSSSlots; ++i) {
    if (i % 100 == 0) ApplyFlushRule(c, true);
    const char* text = c->ParagraphCSSTexts[i];
    if (!text || !*text) continue;
    const uint16_t id = c->ParagraphCSSIds[i];
    const char* element = FindNumberedListDefinition(c, id)  ? "ol"
                          : FindBulletListDefinition(c, id) ? "ul"
                          : (c->OptionFlagsD & genopt::UsePTags) ? "p"
                                                                 : "div";
    AppendOutputFormat(c, kMainOutput, "%s.pabid%d {%s}", element, id, text);
    if (!plain) AppendOutputString(c, kMainOutput, "\n");
  }
  if (!WritesBorderRules(c)) return;
  // Header cells name the classes too.
  for (uint16_t i = 0; i < c->BorderClassCount && i < kBorderClassSlots; ++i) {
    AppendOutputFormat(c, kMainOutput, "th.brdr%s, %s}", c->BorderClassKeys[i], c->BorderClassTexts[i]);
    if (!plain) AppendOutputString(c, kMainOutput, "\n");
  }
}

void EndStyleBlock(render_info* c) {
  CatchUpMainCursor(c);
  char scratch[kOptionValueMax + 1];
  const option_pairs_info& p = c->OptionPairs;
  if (GetPairValue(p.names, p.lengths, p.count, "AddStyleSheetInfo=", scratch) && *scratch)
    AppendOutputString(c, kMainOutput, scratch);
  const bool standard = c->OptionFlagsA & genopt::StandardFontTags;
  const bool inline_styles = c->OptionFlagsB & genopt::MoveStylesInline;
  if (!standard || (c->OptionFlagsD & genopt::HybridFontTags)) {
    if ((standard || (c->ParagraphCSSCount == 0 && !WritesBorderRules(c))) && RemoveEmptyOpening(c)) return;
    if (inline_styles) return;
    WriteClassLines(c);
    // The block opened is closed also when only added text stands in it.
    AppendOutputString(c, kMainOutput, "</style>");
    return;
  }
  if (!RemoveEmptyOpening(c) && !inline_styles) AppendOutputString(c, kMainOutput, "</style>");
}

}  // namespace

void WriteStyleClasses(render_info* c, std::vector<text_font>* texts) {
  if (!c || !c->Session) return;
  c->HasTabbedTables = c->HasClickTables = c->HasCaptionTables = c->HasSections = 0;
  if (texts) texts->clear();
  class_walk_state state;
  ClassWalk walk{&state, {}};
  std::vector<cdrecord_info*> acted_on;
  NoteDefinitionsAndHideFormulas(c, &walk.formula_pairs, texts, &acted_on);
  c->FaceCounts[1] = 50;
  c->SizeCounts[10] = 50;
  c->ColourCounts[0] = 50;
  WalkClasses(c, &walk, acted_on);
  EndStyleBlock(c);
}
