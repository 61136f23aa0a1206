// Before PassthruHTML is read or set, empty text records, stray text groups
// and unpaired pass-through markers (0xFFCC, 0xFFCD) are removed from the
// loaded list.
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_driver_steps.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// These tests accept null, so callers can pass a neighbour at either end of the list unchecked.
bool IsEmptyText(const cdrecord_info* n) { return n && n->record_type == kSigText && n->record_length == kTextChars; }
bool IsText(const cdrecord_info* n) { return n && n->record_type == kSigText; }
bool IsTextBegin(const cdrecord_info* n) {
  return n && IsBeginRecord(n->record_type) && BegunSignature(n->data, n->record_length) == kSigText;
}
bool IsTextEnd(const cdrecord_info* n) {
  return n && IsEndRecord(n->record_type) && BegunSignature(n->data, n->record_length) == kSigText;
}
const cdrecord_info* Ahead(const cdrecord_info* n, int steps) {
  while (n && steps--) n = n->next;
  return n;
}

struct Tidy {
  RAZAviZiredod* session;
  rtbody_info* list;
  // True between a kSigPassthruBegin that was kept and the next kSigPassthruEnd; it lets Step tell
  // a paired end from a stray one.
  bool group_open = false;

  // Removes the node and returns its successor.
  cdrecord_info* Remove(cdrecord_info* node) {
    // The list's ends must move off the node before it is freed. For a sole node both become null.
    if (list->first_record == node) list->first_record = node->next;
    if (list->last_record == node) list->last_record = node->prev;
    return FreeRecordNode(session, node);
  }

  // Only a group that ends and holds no text goes: what it holds up to its
  // END goes with it.
  static bool EndsWithoutText(const cdrecord_info* begin) {
    // The first END of whatever kind closes the search, the same one at which RemoveThroughEnd
    // stops. Without an END the answer is false, so removal can't run on to the end of the list.
    for (const cdrecord_info* n = begin->next; n; n = n->next) {
      if (IsEndRecord(n->record_type)) return true;
      if (IsText(n) && !IsEmptyText(n)) return false;
    }
    return false;
  }

  bool StrayTextGroup(const cdrecord_info* begin, bool merge_text) const {
    const cdrecord_info* next = begin->next;
    if (!merge_text || !IsTextBegin(begin) || !IsEmptyText(next) || !next->next || IsText(next->next))
      return false;
    const cdrecord_info* before = begin->prev;
    // In a group of BEGIN, empty text, one more record and END, four steps from BEGIN lead to the
    // record after the group. The group goes only if text or a text group adjoins it on one side.
    const cdrecord_info* fourth = Ahead(begin, 4);
    return (IsText(before) || IsTextEnd(before) || IsText(fourth) || IsTextBegin(fourth)) && EndsWithoutText(begin);
  }

  cdrecord_info* RemoveThroughEnd(cdrecord_info* node) {
    while (node) {
      // Read before Remove, which frees the node.
      const bool end = IsEndRecord(node->record_type);
      node = Remove(node);
      if (end) break;
    }
    return node;
  }

  // One step at the node; returns the node to go on at.
  cdrecord_info* Step(cdrecord_info* node, bool merge_text) {
    cdrecord_info* next = node->next;
    if (StrayTextGroup(node, merge_text)) return RemoveThroughEnd(node);
    if (IsText(node) && IsText(next)) {
      // Of two neighbouring text records an empty one goes; an empty one with no text after it is
      // not removed by this step.
      if (IsEmptyText(node)) return Remove(node);
      if (IsEmptyText(next)) Remove(next);
      // The old next may just have been freed, so the successor is read from the node again.
      return node->next;
    }
    if (node->record_type == kSigPassthruBegin) return PassthruBegin(node, next);
    if (node->record_type == kSigPassthruEnd) {
      const bool stray = !group_open;
      group_open = false;
      return stray ? Remove(node) : next;
    }
    return next;
  }

  cdrecord_info* PassthruBegin(cdrecord_info* node, cdrecord_info* next) {
    // A begin marker inside an open group, or with nothing after it, can't start a pair.
    if (group_open || !next) return Remove(node);
    if (next->record_type == kSigPassthruEnd) {
      Remove(node);
      return Remove(next);
    }
    if (IsEmptyText(next)) {
      if (!next->next) return Remove(node);
      // Begin, empty text, end: both markers go and the text stays. Removing the begin marker last
      // returns that text, so Step looks at it again beside its new neighbour.
      if (next->next->record_type == kSigPassthruEnd) {
        Remove(next->next);
        return Remove(node);
      }
      return next;
    }
    group_open = true;
    return next;
  }
};

}  // namespace

void TidyPassthruRecords(rtaction_info* c) {
  KavelRTItem* item = c->chunk->Item;
  rtbody_info* list = item->Backend->records;
  if (!list) return;
  Tidy tidy{c->session, list};
  c->writer.ffcc_group_open = 0;
  const bool merge_text = item->AutoMergeText != 0;
  // The loop has no advance of its own: Step may free the node it is given, so only the node it
  // returns is valid to go on from.
  for (cdrecord_info* node = list->first_record; node;) node = tidy.Step(node, merge_text);
  c->writer.ffcc_group_open = 0;
}
