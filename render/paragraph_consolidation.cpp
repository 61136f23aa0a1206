// Consolidation of paragraph definitions before an item is rendered: the
// definitions that would look the same in the output are grouped, each
// group's first definition stands for the group, and the references of the
// loaded records are rewritten to it, so that the renderer writes one style
// per group.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>
#include <vector>

#include "render/paragraph_consolidation.h"
#include "render/render_parts.h"
#include "richtext/construct/construct.h"
#include "format/record_layout.h"
#include "render/paragraph_records.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "session/session.h"

namespace {

constexpr uint32_t kListBlockSize = kSegmentSize;
constexpr uint16_t kListCapacity = std::min<uint32_t>(kListBlockSize / 8, 2048);
constexpr uint16_t kHiddenIdMax = 511;
constexpr uint16_t kListFlags = 0x0400 | 0x1000;
constexpr uint16_t kListStyleFlags2 = 0x3802;
constexpr uint16_t kHideFlags = 0xEA70;
constexpr uint16_t kRelativeLeft = 0x0100;   // flags 2: the left margin follows the list indent
constexpr uint16_t kRelativeFirst = 0x0200;  // flags 2: the first-line margin likewise
constexpr uint32_t kShortDefinition = 70;

// A definition read into a zeroed 90-byte area (never more than its record).
struct definition_view {
  CDPABDEFEXT pab{};
  uint32_t length = 0;
  explicit definition_view(const cdrecord_info* node) {
    length = node->record_length;
    std::memcpy(&pab, node->data, std::min<uint32_t>(length, sizeof pab));
  }
};

bool IsDefault(uint16_t margin) { return margin == 0 || margin == 1440; }

struct hidden_ids {
  uint16_t ids[kHiddenIdMax];
  uint16_t count = 0;
  bool overflowed = false;  // a hide formula's ID found no room
  bool Has(uint16_t id) const { return std::find(ids, ids + count, id) != ids + count; }
};

// Margins that differ, unless one side follows the list indent (`relative`)
// and the other stands at a default.
bool MarginsDiffer(uint16_t b_margin, uint16_t c_margin, uint16_t b_flags2, uint16_t c_flags2,
                   uint16_t relative) {
  if (b_margin == c_margin) return false;
  if ((c_flags2 & relative) && IsDefault(b_margin)) return false;
  if ((b_flags2 & relative) && IsDefault(c_margin)) return false;
  return true;
}

// Steps 8 and 9 of the equivalence test: a margin's offset and percent forms.
bool ExtendedMarginsDiffer(uint16_t b_offset, uint16_t b_percent, uint16_t c_offset,
                           uint16_t c_percent, uint16_t b_flags2, uint16_t c_flags2,
                           uint16_t offset_bit, uint16_t percent_bit, uint16_t relative) {
  const bool c_relative = c_flags2 & relative;
  const bool b_relative = b_flags2 & relative;
  if (c_flags2 & offset_bit) {
    if ((b_flags2 & offset_bit) && b_offset != c_offset &&
        !(c_relative && IsDefault(b_offset)) && !(b_relative && IsDefault(c_offset)))
      return true;
    if ((b_flags2 & percent_bit) && b_percent > 0 && !b_relative &&
        (IsDefault(c_offset) || c_relative))
      return true;
  } else if (c_flags2 & percent_bit) {
    if ((b_flags2 & percent_bit) && b_percent != c_percent && !(c_relative && b_percent == 0) &&
        !(b_relative && c_percent == 0))
      return true;
    if ((b_flags2 & offset_bit) && !IsDefault(b_offset) && !b_relative &&
        (c_percent == 0 || c_relative))
      return true;
  }
  return false;
}

bool Equivalent(const definition_view& bv, const definition_view& cv, const hidden_ids& hidden,
                bool respect_hidden) {
  const CDPABDEFEXT& b = bv.pab;
  const CDPABDEFEXT& c = cv.pab;
  if ((b.Flags & kListFlags) && (c.Flags & kListFlags)) return false;
  if (bv.length != cv.length || b.JustifyMode != c.JustifyMode || b.Tabs != c.Tabs) return false;
  if (b.Tabs != 0 && b.TabTypes != c.TabTypes) return false;
  if (b.LineSpacing != c.LineSpacing || b.ParagraphSpacingBefore != c.ParagraphSpacingBefore ||
      b.ParagraphSpacingAfter != c.ParagraphSpacingAfter)
    return false;
  if ((b.Flags | c.Flags) & kPabFlagHiddenByFormula) return false;
  if (hidden.Has(b.PABID) || hidden.Has(c.PABID)) return false;
  if (b.Flags != c.Flags || b.Flags2 != c.Flags2) {
    if ((b.Flags & kListFlags) != (c.Flags & kListFlags)) return false;
    if ((b.Flags2 & kListStyleFlags2) != (c.Flags2 & kListStyleFlags2)) return false;
    if (respect_hidden && (b.Flags & kHideFlags) != (c.Flags & kHideFlags)) return false;
    // Hidden from the web, and written right to left: either makes the
    // paragraph look otherwise (gone, or aligned to the other side).
    if (respect_hidden && ((b.Flags2 ^ c.Flags2) & pararec::kHideWeb)) return false;
    if ((b.Flags2 ^ c.Flags2) & pararec::kRightToLeft) return false;
  }
  if (MarginsDiffer(b.LeftMargin, c.LeftMargin, b.Flags2, c.Flags2, kRelativeLeft)) return false;
  if (MarginsDiffer(b.FirstLineLeftMargin, c.FirstLineLeftMargin, b.Flags2, c.Flags2,
                    kRelativeFirst))
    return false;
  if (b.RightMargin != c.RightMargin) return false;
  if (cv.length > kShortDefinition) {
    if (ExtendedMarginsDiffer(b.LeftMarginOffset, b.LeftMarginPercent, c.LeftMarginOffset,
                              c.LeftMarginPercent, b.Flags2, c.Flags2, kPabLeftOffset, kPabLeftPercent,
                              kRelativeLeft))
      return false;
    if (ExtendedMarginsDiffer(b.FirstLineLeftMarginOffset, b.FirstLineLeftMarginPercent,
                              c.FirstLineLeftMarginOffset, c.FirstLineLeftMarginPercent, b.Flags2,
                              c.Flags2, kPabFirstOffset, kPabFirstPercent, kRelativeFirst))
      return false;
    if (c.Flags2 & kPabRightOffset) {
      if (c.RightMarginOffset != b.RightMarginOffset &&
          !(c.RightMarginOffset == 0 && b.RightMarginOffset == 0))
        return false;
    } else if (c.Flags2 & kPabRightPercent) {
      const auto between = [](uint16_t p) { return p >= 1 && p <= 99; };
      if (c.RightMarginPercent != b.RightMarginPercent &&
          (between(c.RightMarginPercent) || between(b.RightMarginPercent)))
        return false;
    }
  }
  if ((b.Flags & kPabFlagPageBreak) != (c.Flags & kPabFlagPageBreak)) return false;
  return true;
}

uint16_t DefinitionId(const cdrecord_info* node) {
  return node->record_length >= kPabId + 2 ? ReadWord(node->data + kPabId) : 0;
}

// What one walk of the loaded list gathers: where the last paragraph
// reference naming each definition ID stands (its place counted from 1; 0:
// never referenced), every definition long enough to compare with its
// place, the definition IDs of the hide formulas, and the records that name
// a definition, for the rewrite that follows the grouping.
struct placed_definition {
  cdrecord_info* node;
  uint32_t place;
};

// The tables indexed by definition ID reach only as far as the highest ID
// the body uses, not over every ID there could be.
struct list_survey {
  std::vector<uint32_t> last_reference;
  std::vector<placed_definition> definitions;
  std::vector<cdrecord_info*> naming;
  void Referenced(uint16_t id, uint32_t place) {
    if (id >= last_reference.size()) last_reference.resize(size_t(id) + 1, 0);
    last_reference[id] = place;
  }
  uint32_t LastReference(uint16_t id) const { return id < last_reference.size() ? last_reference[id] : 0; }
};

// One record of the walk, at its place.
void NoteRecord(cdrecord_info* r, uint32_t place, hidden_ids* hidden, list_survey* survey) {
  switch (r->record_type) {
    case kSigPabReference:
      if (r->record_length >= kPabRefId + 2) survey->Referenced(ReadWord(r->data + kPabRefId), place);
      survey->naming.push_back(r);
      break;
    case kSigHideFormula:
      if (r->record_length >= kHideFormulaPabId + 2) {
        if (hidden->count < kHiddenIdMax)
          hidden->ids[hidden->count++] = ReadWord(r->data + kHideFormulaPabId);
        else
          hidden->overflowed = true;
      }
      survey->naming.push_back(r);
      break;
    case kSigPabFormulaPair:
    case kSigStyleName:
      survey->naming.push_back(r);
      break;
    case kSigPabDefinition:
      if (r->record_length >= kPabFixedLength) survey->definitions.push_back({r, place});
      break;
    default:
      break;
  }
}

}  // namespace

// A survey taken by another walk of the whole list: valid for that list as
// long as no record node has been made or freed since the walk ended.
struct consolidation_survey {
  const rtbody_info* list = nullptr;
  uint64_t generation = 0;
  bool complete = false;
  uint32_t place = 0;
  hidden_ids hidden;
  list_survey survey;
  // The next record of the walk.
  void Note(cdrecord_info* r) {
    ++place;
    if (NotedBySurvey(r->record_type)) NoteRecord(r, place, &hidden, &survey);
  }
  // A record the walk notes, at its place.
  void NoteAt(cdrecord_info* r, uint32_t at) {
    assert(NotedBySurvey(r->record_type) && at > place && "noted records come in list order");
    place = at;
    NoteRecord(r, at, &hidden, &survey);
  }
};

namespace {

const consolidation_survey* ValidSurvey(const render_info* c, const rtbody_info* list) {
  const consolidation_survey* s = c->ConsolidationSurvey;
  return s && s->complete && list && s->list == list && s->generation == RecordsGeneration() ? s : nullptr;
}

// A set of definition IDs below a bound.
using id_set = std::vector<bool>;
id_set NoIds(size_t bound) { return id_set(bound, false); }

// Whether an ID is defined more than once: a later definition of an ID
// stands for it from there on.
bool AnIdIsDefinedAgain(const list_survey& survey, size_t id_bound) {
  id_set defined = NoIds(id_bound);
  for (const placed_definition& d : survey.definitions) {
    const uint16_t id = DefinitionId(d.node);
    if (defined[id]) return true;
    defined[id] = true;
  }
  return false;
}

// One more than the highest ID of the surveyed definitions.
size_t DefinitionIdBound(const list_survey& survey) {
  size_t bound = 1;
  for (const placed_definition& d : survey.definitions) bound = std::max<size_t>(bound, size_t(DefinitionId(d.node)) + 1);
  return bound;
}

void FreeDefinitionList(RAZAviZiredod* session, render_info* c) {
  TARNO_FREE(session, c->ConsolidatedDefs);
  c->ConsolidatedDefs = nullptr;
  c->ConsolidatedDefCount = 0;
}

// The list is read only up to its count.
cdrecord_info** TakeListBlock(RAZAviZiredod* session) {
  void* block = TARNO_ALLOC(session, kListBlockSize, 0);
  if (!block) {
    KavelFreeUpExcess(session, 1, 4096);
    block = TARNO_ALLOC(session, kListBlockSize, 0);
  }
  return static_cast<cdrecord_info**>(block);
}

// Enters a remap; `in_table` holds every ID the table names, as either side.
void Enter(render_info* c, uint16_t from, uint16_t to, id_set* in_table) {
  c->RemapFromIds[c->RemapCount] = from;
  c->RemapToIds[c->RemapCount] = to;
  ++c->RemapCount;
  (*in_table)[from] = (*in_table)[to] = true;
}

// Each listed definition not yet in the table stands for the later ones
// equivalent to it. The definitions are read once, not once per pair.
void Group(render_info* c, const hidden_ids& hidden, bool respect_hidden, size_t id_bound) {
  const uint16_t count = c->ConsolidatedDefCount;
  std::vector<uint16_t> ids(count);
  std::vector<definition_view> views;
  views.reserve(count);
  for (uint16_t i = 0; i < count; ++i) {
    ids[i] = DefinitionId(c->ConsolidatedDefs[i]);
    views.emplace_back(c->ConsolidatedDefs[i]);
  }
  id_set in_table = NoIds(id_bound);
  for (uint16_t i = 0; i < count; ++i) {
    const uint16_t id = ids[i];
    if (in_table[id]) continue;
    Enter(c, id, id, &in_table);
    for (uint16_t j = i + 1; j < count; ++j) {
      const uint16_t other = ids[j];
      if (other == id || in_table[other]) continue;
      if (Equivalent(views[i], views[j], hidden, respect_hidden)) Enter(c, other, id, &in_table);
    }
  }
}

// Room in the edit log for `more` edits besides those it holds; false when
// there is none (the rewrites then cannot be put back).
bool ReserveEdits(RAZAviZiredod* session, render_info* c, size_t more) {
  const size_t wanted = size_t(c->ConsolidationEditCount) + more;
  if (wanted <= c->ConsolidationEditCapacity) return true;
  if (wanted > UINT32_MAX / sizeof(record_word_edit)) return false;
  auto* log = static_cast<record_word_edit*>(TARNO_ALLOC(session, uint32_t(wanted * sizeof(record_word_edit)), 0));
  if (!log) return false;
  if (c->ConsolidationEditCount)
    std::memcpy(log, c->ConsolidationEdits, c->ConsolidationEditCount * sizeof(record_word_edit));
  TARNO_FREE(session, c->ConsolidationEdits);
  c->ConsolidationEdits = log;
  c->ConsolidationEditCapacity = uint32_t(wanted);
  return true;
}

void LogEdit(render_info* c, cdrecord_info* r, uint32_t offset, uint16_t original) {
  if (c->ConsolidationEditCount < c->ConsolidationEditCapacity)
    c->ConsolidationEdits[c->ConsolidationEditCount++] = {r, offset, original};
  else
    c->RecordsRewritten = 1;
}

// The ID word of a record that names a paragraph definition, and where it is.
void RemapWord(render_info* c, cdrecord_info* r, uint32_t offset) {
  if (r->record_length < offset + 2) return;
  const uint16_t id = ReadWord(r->data + offset);
  for (uint16_t i = 0; i < c->RemapCount; ++i) {
    if (c->RemapFromIds[i] != id) continue;
    if (c->RemapToIds[i] != id) {
      LogEdit(c, r, offset, id);
      WriteWord(r->data + offset, c->RemapToIds[i]);
    }
    return;
  }
}

void Remap(render_info* c, const std::vector<cdrecord_info*>& naming) {
  constexpr size_t kAhead = 16;
  for (size_t i = 0; i < naming.size(); ++i) {
    if (i + kAhead < naming.size()) __builtin_prefetch(naming[i + kAhead]);
    cdrecord_info* r = naming[i];
    switch (r->record_type) {
      case kSigPabReference: RemapWord(c, r, kPabRefId); break;
      case kSigHideFormula: RemapWord(c, r, kHideFormulaPabId); break;
      case kSigPabFormulaPair: RemapWord(c, r, 2); RemapWord(c, r, 4); break;
      case kSigStyleName: RemapWord(c, r, 6); break;
      default: break;
    }
  }
}

}  // namespace

uint16_t ConsolidateParagraphDefinitions(rtaction_info* action, render_info* c) {
  if (!action || !c || !ActionSession(action)) return kStatusBadArgument;
  RAZAviZiredod* session = ActionSession(action);
  KavelRTChunk* chunk = ActionChunk(action);
  KavelRTItem* item = chunk ? chunk->Item : nullptr;
  rtbody_info* list = item && item->Backend ? item->Backend->records : nullptr;
  cdrecord_info* first = list ? list->first_record : nullptr;

  FreeDefinitionList(session, c);
  c->ConsolidatedDefs = TakeListBlock(session);
  if (!c->ConsolidatedDefs) return kStatusOutOfMemory;
  c->RemapCount = 0;
  consolidation_survey own;
  const consolidation_survey* taken = ValidSurvey(c, list);
  if (!taken) {
    for (cdrecord_info* r = first; r; r = r->next) {
      PrefetchAhead(r);
      own.Note(r);
    }
    taken = &own;
  }
  const hidden_ids& hidden = taken->hidden;
  const list_survey& survey = taken->survey;

  // The definitions referenced after them, in list order, until the list is
  // full; one of each ID.
  const size_t id_bound = DefinitionIdBound(survey);
  id_set listed = NoIds(id_bound);
  for (const placed_definition& d : survey.definitions) {
    if (c->ConsolidatedDefCount >= kListCapacity) break;
    const uint16_t id = DefinitionId(d.node);
    if (survey.LastReference(id) <= d.place || listed[id]) continue;
    listed[id] = true;
    c->ConsolidatedDefs[c->ConsolidatedDefCount++] = d.node;
  }
  // A definition hidden by a formula the list could not hold would be
  // taken for a visible one, and a reference rewritten to an ID defined
  // again would take whichever of its definitions stands before it:
  // nothing is grouped then.
  if (c->ConsolidatedDefCount < 2 || hidden.overflowed || AnIdIsDefinedAgain(survey, id_bound)) {
    FreeDefinitionList(session, c);
    return 0;
  }

  TARNO_FREE(session, c->RemapFromIds);
  TARNO_FREE(session, c->RemapToIds);
  const uint32_t bytes = 2u * c->ConsolidatedDefCount;
  // read only up to RemapCount
  c->RemapFromIds = static_cast<uint16_t*>(TARNO_ALLOC(session, bytes, 0));
  c->RemapToIds = static_cast<uint16_t*>(TARNO_ALLOC(session, bytes, 0));
  if (!c->RemapFromIds || !c->RemapToIds) {
    TARNO_FREE(session, c->RemapFromIds);
    TARNO_FREE(session, c->RemapToIds);
    c->RemapFromIds = c->RemapToIds = nullptr;
    FreeDefinitionList(session, c);
    return kStatusOutOfMemory;
  }
  Group(c, hidden, (c->OptionFlagsB & genopt::RespectHiddenFormulas) != 0, id_bound);
  // Without room to log the edits the records are rewritten all the same,
  // and the run lets the item load them again.
  (void)ReserveEdits(session, c, 2 * survey.naming.size());
  Remap(c, survey.naming);
  return 0;
}

void BeginConsolidationSurvey(render_info* c, const rtbody_info* list) {
  FreeConsolidationSurvey(c);
  if (!list) return;
  c->ConsolidationSurvey = new (std::nothrow) consolidation_survey;
  if (c->ConsolidationSurvey) c->ConsolidationSurvey->list = list;
}

void SurveyForConsolidation(render_info* c, cdrecord_info* r, uint32_t place) {
  consolidation_survey* s = c->ConsolidationSurvey;
  if (!s || s->complete) return;
  try {
    s->NoteAt(r, place);
  } catch (const std::bad_alloc&) {
    FreeConsolidationSurvey(c);  // consolidation walks the list itself
  }
}

void EndConsolidationSurvey(render_info* c) {
  consolidation_survey* s = c->ConsolidationSurvey;
  if (!s) return;
  s->complete = true;
  s->generation = RecordsGeneration();
}

void FreeConsolidationSurvey(render_info* c) {
  delete c->ConsolidationSurvey;
  c->ConsolidationSurvey = nullptr;
}

void RestoreConsolidatedRecords(render_info* c) {
  if (!c || c->RecordsRewritten) return;
  for (uint32_t i = c->ConsolidationEditCount; i-- > 0;) {
    const record_word_edit& edit = c->ConsolidationEdits[i];
    assert(edit.record && edit.record->record_length >= edit.offset + 2);
    WriteWord(edit.record->data + edit.offset, edit.original);
  }
  c->ConsolidationEditCount = 0;
}
