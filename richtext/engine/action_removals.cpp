// The removal actions on the records of a target: Remove deletes the
// content; RemoveHotspots, RemoveLinks and RemoveSections delete the
// structures of hotspots, links and sections and keep the text inside them.
// The records of a structure ahead of the walk get the removal mark, and the
// walk drops them when it reaches them.
#include <cstring>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "format/record_layout.h"
#include "richtext/records/records.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunktype.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

inline constexpr uint16_t kResourceDatabase = 5;

bool Live(const cdrecord_info* n) { return n && n->record_length; }
void Mark(cdrecord_info* n) { n->flags = uint16_t(n->flags | kNodeMarked); }
uint16_t Type(const cdrecord_info* n) { return RecordWord(n->data, n->record_length, kHotspotKind); }
uint16_t Named(const cdrecord_info* n) { return BegunSignature(n->data, n->record_length); }
bool IsBegin(const cdrecord_info* n) { return n->record_type == kSigBegin; }
bool IsEnd(const cdrecord_info* n) { return n->record_type == kSigEnd; }

bool IsResource(uint16_t s) {
  return s == kSigResource || s == kSigResourceFF5A || s == kSigResourceFF71 || s == kSigResourceFF78;
}
bool IsDoclink(uint16_t s) { return s == kSigDocLinkIndexed || s == kSigDocLinkInline; }
bool LivesInHotspotGroup(uint16_t s) {
  return s == kSigHtmlAttributes || s == kSigCellHtmlAttributes || s == kSigTargetFrame;
}
bool NamesHotspot(const cdrecord_info* n) {
  return (IsBegin(n) || IsEnd(n)) && (IsHotspotBeginSignature(Named(n)) || IsHotspotEndSignature(Named(n)));
}
bool IsSectionBegin(const cdrecord_info* n) {
  return Live(n) && IsHotspotBeginSignature(n->record_type) &&
         (Type(n) == hotspot_begin::kSection || Type(n) == hotspot_begin::kSectionKind13);
}

cdrecord_info* FirstHotspotBegin(cdrecord_info* from) {
  for (cdrecord_info* n = from; Live(n); n = n->next)
    if (IsHotspotBeginSignature(n->record_type)) return n;
  return nullptr;
}

cdrecord_info* NextHotspotEnd(cdrecord_info* from) {
  for (cdrecord_info* n = from; Live(n); n = n->next)
    if (IsHotspotEndSignature(n->record_type)) return n;
  return nullptr;
}

// The END closing the group that the BEGIN `begin` opens (groups nest).
cdrecord_info* MatchingEnd(cdrecord_info* begin) {
  int depth = 0;
  for (cdrecord_info* n = begin; Live(n); n = n->next) {
    if (IsBegin(n)) ++depth;
    if (IsEnd(n) && --depth == 0) return n;
  }
  return nullptr;
}

// The END of a document link's or title bar's group: the END closing the
// group, when it names that element too; null when the group has none.
cdrecord_info* OwnEnd(cdrecord_info* begin) {
  cdrecord_info* end = MatchingEnd(begin);
  if (!end) return nullptr;
  const uint16_t opened = Named(begin);
  const uint16_t closed = Named(end);
  return closed == opened || (IsDoclink(opened) && IsDoclink(closed)) ? end : nullptr;
}

// Marks the records after the BEGIN through its group's own END; the END,
// or null when the group has none. Without an END nothing is marked: the
// element's own records go by their own rule, and the text after them,
// which no group holds, stays.
cdrecord_info* MarkGroup(cdrecord_info* begin) {
  cdrecord_info* end = OwnEnd(begin);
  if (!end) return nullptr;
  for (cdrecord_info* n = begin->next; n != end->next; n = n->next) Mark(n);
  return end;
}

// The innermost BEGIN still open before the node.
const cdrecord_info* OpenBeginBefore(const cdrecord_info* node) {
  int closed = 0;
  for (const cdrecord_info* n = node ? node->prev : nullptr; n; n = n->prev) {
    if (IsEnd(n)) ++closed;
    if (IsBegin(n) && closed-- == 0) return n;
  }
  return nullptr;
}

int WriterLevel(const rtaction_info* c) {
  const int level = c->writer.table_level;
  return level < 0 ? 0 : level >= kWriterLevels ? kWriterLevels - 1 : level;
}

bool IsMemberOfInsideLevel(const rtaction_info* c, uint16_t signature) {
  const chunkdef_info* level = c->first_level;
  if (!level || level->relation != CHUNK_REL_INSIDE) return false;
  const chunk_type_info* row = ChunkTypeRow(level->type);
  if (!row) return false;
  for (uint16_t member : row->member_sigs)
    if (member && member == signature) return true;
  return false;
}

[[nodiscard]] plat::STATUS Remove(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                    ReemitRecord* out) {
  if (signature == kSigPabDefinition) {
    // Kept aside for the paragraphs after the target that may refer to it.
    plat::STATUS status = 0;
    if (SaveParagraphCopy(c, record, length, &status) < 0) return status;
  }
  if (IsMemberOfInsideLevel(c, signature)) return 0;
  const int level = WriterLevel(c);
  cdwriter_info& w = c->writer;
  if (signature == kSigPabDefinition && w.in_table[level] && w.cell_pab_pending[level] &&
      w.cell_column[level] < kCellPabColumns)
    std::memcpy(w.cell_pabs[level].pab[w.cell_column[level]], record, length < kPabRecordSize ? length : kPabRecordSize);
  out->length = 0;
  return 0;
}

[[nodiscard]] plat::STATUS RemoveHotspots(uint16_t signature, rtaction_info* c, ReemitRecord* out) {
  cdrecord_info* node = c->node;
  bool drop = IsHotspotSignature(signature) || IsDoclink(signature) || signature == kSigButton ||
              signature == kSigSectionTitle;
  if (IsResource(signature)) {
    const uint16_t kind = RecordWord(node->data, node->record_length, resource_ref::kType);
    drop = kind == resource_ref::kTypeURL || kind == resource_ref::kTypeNoteLink || kind == kResourceDatabase;
  } else if (IsBegin(node)) {
    const uint16_t named = Named(node);
    drop = IsHotspotBeginSignature(named);
    if (named == kSigSectionTitle || IsDoclink(named)) {
      drop = true;
      MarkGroup(node);
    }
  } else if (IsEnd(node)) {
    const uint16_t named = Named(node);
    drop = IsHotspotSignature(named) || IsDoclink(named);
  } else if (LivesInHotspotGroup(signature)) {
    const cdrecord_info* begin = OpenBeginBefore(node);
    drop = begin && (IsHotspotBeginSignature(Named(begin)) || IsDoclink(Named(begin)));
  }
  if (drop) out->length = 0;
  return 0;
}

// Whether the hotspot group from `from` (through its first hotspot end) is
// a link that RemoveLinks takes out.
bool IsRemovableLink(cdrecord_info* from, bool exclude_urls) {
  for (cdrecord_info* n = from; Live(n); n = n->next) {
    const uint16_t s = n->record_type;
    if (IsHotspotBeginSignature(s)) {
      const uint16_t type = Type(n);
      const bool url = RecordDword(n->data, n->record_length, kHotspotFlags) & hotspot_begin::kDataIsURL;
      if (type == hotspot_begin::kURL && url && exclude_urls) return false;
      if (type != hotspot_begin::kURL && type != hotspot_begin::kLinkHotspot) return false;
    } else if (IsResource(s)) {
      const uint16_t kind = RecordWord(n->data, n->record_length, resource_ref::kType);
      if (kind == resource_ref::kTypeURL && exclude_urls) return false;
      if (kind != resource_ref::kTypeURL && kind != resource_ref::kTypeNoteLink) return false;
    } else if (IsHotspotEndSignature(s)) {
      return true;
    }
  }
  return false;  // a link without its end is left as it is
}

// Marks the structure of the link that starts at the current record: its
// hotspot records, resources, document links and the records that live in
// the group; the text and other groups inside stay.
void MarkLink(rtaction_info* c, cdrecord_info* begin) {
  cdrecord_info* current = c->node;
  for (cdrecord_info* n = current; Live(n) && n != begin->next; n = n->next) Mark(n);
  bool end_seen = false;
  for (cdrecord_info* n = current->next; Live(n);) {
    const uint16_t s = n->record_type;
    if (end_seen) {
      if (NamesHotspot(n) && IsEnd(n)) {
        Mark(n);
        return;
      }
    } else if (IsHotspotEndSignature(s)) {
      Mark(n);
      if (!IsBegin(current)) return;
      end_seen = true;
    } else if (IsBegin(n)) {
      const bool doclink = IsDoclink(Named(n));
      if (doclink) Mark(n);
      cdrecord_info* end = doclink ? MarkGroup(n) : MatchingEnd(n);
      // A group without its END is not passed over: its records are
      // taken one by one, so the link's own end is still found.
      n = end ? end->next : n->next;
      continue;
    } else if (IsHotspotBeginSignature(s) || IsResource(s) || IsDoclink(s) || LivesInHotspotGroup(s)) {
      Mark(n);
    }
    n = n->next;
  }
}

[[nodiscard]] plat::STATUS RemoveLinks(uint16_t signature, rtaction_info* c, ReemitRecord* out) {
  cdrecord_info* node = c->node;
  const bool exclude_urls = c->number1 != 0;
  if (IsHotspotBeginSignature(signature) || (IsBegin(node) && IsHotspotBeginSignature(Named(node)))) {
    cdrecord_info* begin = FirstHotspotBegin(node);
    if (!begin || !IsRemovableLink(node, exclude_urls)) return 0;
    MarkLink(c, begin);
    out->length = 0;
    return 0;
  }
  if (IsBegin(node) && IsDoclink(Named(node))) {
    MarkGroup(node);
    out->length = 0;
    return 0;
  }
  if (IsDoclink(signature)) out->length = 0;
  return 0;
}

// After a section's begin (the current record, or the hotspot begin that
// `opening` names after a current BEGIN): marks every section begin and end
// up to the end that closes it, pairing nested sections with their ends,
// and the title bars and group records of those sections; other hotspots
// and the content stay.
void MarkSection(rtaction_info* c, cdrecord_info* opening) {
  int depth = 1;
  for (cdrecord_info* n = c->node->next; Live(n);) {
    const uint16_t s = n->record_type;
    if (n == opening) {  // NOLINT(bugprone-branch-clone): the order of the tests decides
      Mark(n);
    } else if (IsHotspotEndSignature(s)) {
      Mark(n);
      if (--depth <= 0) {
        if (Live(n->next) && IsEnd(n->next) && NamesHotspot(n->next)) Mark(n->next);
        return;
      }
    } else if (IsHotspotBeginSignature(s)) {
      if (IsSectionBegin(n)) {
        Mark(n);
        ++depth;
      } else {
        cdrecord_info* end = NextHotspotEnd(n->next);
        n = end ? end->next : nullptr;
        continue;
      }
    } else if (IsBegin(n) && IsHotspotBeginSignature(Named(n))) {
      if (IsSectionBegin(n->next)) {
        Mark(n);
        Mark(n->next);
        ++depth;
        n = n->next->next;
        continue;
      }
      cdrecord_info* end = NextHotspotEnd(n->next);
      if (end && Live(end->next) && IsEnd(end->next) && NamesHotspot(end->next)) end = end->next;
      n = end ? end->next : nullptr;
      continue;
    } else if (IsEnd(n) && NamesHotspot(n)) {
      Mark(n);
    } else if (s == kSigSectionTitle) {
      Mark(n);
    } else if (IsBegin(n) && Named(n) == kSigSectionTitle) {
      Mark(n);
      cdrecord_info* end = MarkGroup(n);
      n = end ? end->next : n->next;
      continue;
    }
    n = n->next;
  }
}

[[nodiscard]] plat::STATUS RemoveSections(uint16_t signature, rtaction_info* c, ReemitRecord* out) {
  cdrecord_info* node = c->node;
  const bool begin_group = IsBegin(node) && IsHotspotBeginSignature(Named(node));
  if (IsHotspotBeginSignature(signature) || begin_group) {
    cdrecord_info* begin = FirstHotspotBegin(node);
    if (!IsSectionBegin(begin)) return 0;
    MarkSection(c, begin_group ? begin : nullptr);
    out->length = 0;
    return 0;
  }
  if (signature == kSigSectionTitle || (IsEnd(node) && Named(node) == kSigSectionTitle)) {
    out->length = 0;
  } else if (IsBegin(node) && Named(node) == kSigSectionTitle) {
    MarkGroup(node);
    out->length = 0;
  }
  return 0;
}

}  // namespace

bool UsesRemovalMarks(uint16_t code) {
  return code == kActionRemoveHotspots || code == kActionRemoveLinks || code == kActionRemoveSections ||
         code == kActionRemoveFields;
}

void ClearRemovalMarks(rtbody_info* list) {
  for (cdrecord_info* n = list ? list->first_record : nullptr; n; n = n->next)
    n->flags = uint16_t(n->flags & ~kNodeMarked);
}

[[nodiscard]] plat::STATUS PerformRemoval(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                            ReemitRecord* out) {
  if (c->action_code == kActionRemove) return Remove(record, signature, length, c, out);
  if (!c->node) return 0;
  if (c->node->flags & kNodeMarked) {
    out->length = 0;
    return 0;
  }
  switch (c->action_code) {
    case kActionRemoveHotspots: return RemoveHotspots(signature, c, out);
    case kActionRemoveLinks: return RemoveLinks(signature, c, out);
    default: return RemoveSections(signature, c, out);
  }
}
