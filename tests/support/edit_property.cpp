/*
 * Checks that an edit leaves a stored rich text body intact. CheckEditProperty stores the values
 * as a note's "Body", runs one edit in a session of its own, then compares the stored values from
 * before and after. A changed body must come from a successful edit, load whole and hold the new
 * text the expected number of times. The first rule broken is described in the outcome's
 * violation, which stays empty otherwise.
 */
#include "tests/support/edit_property.h"

#include <algorithm>
#include <memory>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/fixtures.h"

namespace testsupport {
namespace {

struct EditPlan {
  const char* name;
  const char* definition;
  bool adds_text;
};

const EditPlan& PlanOf(PropertyEdit edit) {
  static const EditPlan kPlans[] = {
      {"AppendText on Everything", "Everything", true},
      {"AppendText on Text 1", "Text 1", true},
      {"AppendText on Table 1; Row 1; Column 1", "Table 1; Row 1; Column 1", true},
      {"InsertText on Everything", "Everything", true},
      {"AppendParagraph on Everything", "Everything", false},
  };
  // The enum's number picks the entry, so the table must follow the order of PropertyEdit. A
  // number past the end wraps round: 5 picks the first entry.
  return kPlans[size_t(edit) % std::size(kPlans)];
}

size_t CountText(const std::vector<Bytes>& values) {
  size_t count = 0;
  for (const Bytes& value : values) {
    auto at = value.begin();
    while ((at = std::search(at, value.end(), kPropertyText.begin(), kPropertyText.end())) != value.end()) {
      ++count;
      // Moves on by one byte, not by the whole text, so overlapping matches count too. Each value
      // is searched alone; a text split across two values is not counted.
      ++at;
    }
  }
  return count;
}

std::vector<Bytes> StoredBody(TestDatabase& db, plat::NOTEID id) {
  OpenNote note(db.handle(), id);
  return StoredValues(note.handle(), "Body");
}

// Runs the edit from a new session: its status (0 success); `found` tells
// whether the chunk had a target.
[[nodiscard]] uint16_t RunEdit(TestDatabase& db, plat::NOTEID id, const EditPlan& plan, PropertyEdit edit, bool* found) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  // Returning early leaves `found` untouched, so the caller must set it to false first.
  if (const uint16_t status = item.Connect("", db.path().c_str(), id, "Body", 0, "")) return status;
  KavelRTChunk* chunk = item.DefineChunk(plan.definition);
  // A missing chunk without an error code is reported as 1, since 0 would read as success.
  if (!chunk) return item.Error ? item.Error : uint16_t(1);
  *found = chunk->Exists() != 0;
  const auto length = uint16_t(kPropertyText.size());
  uint16_t status = 0;
  switch (edit) {
    case PropertyEdit::kInsertAtEverything: status = chunk->InsertText(kPropertyText.data(), length, nullptr); break;
    case PropertyEdit::kAppendParagraph:
      // This call returns nonzero on success, unlike the text calls, which return a status; the
      // result is turned round here, with 1 when the chunk gives no status.
      status = chunk->AppendParagraph("", nullptr, nullptr, 0) ? 0 : (chunk->Status ? chunk->Status : 1);
      break;
    default: status = chunk->AppendText(kPropertyText.data(), length, nullptr); break;
  }
  // Saves even after a failed edit, so that anything the edit altered reaches the stored body and
  // can be noticed. The edit's own status takes precedence over that of the save.
  const uint16_t saved = item.Save();
  return status ? status : saved;
}

// Whether the note's "Body" loads whole now.
bool LoadsWhole(TestDatabase& db, plat::NOTEID id) {
  OpenNote note(db.handle(), id);
  RAZAviZiredod session;
  KavelRTItem item(&session);
  if (item.ConnectBackend(note.handle(), "Body", 0) || !item.Backend) return false;
  rtbody_info* list = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
  // Worked out before the list is released, as it reads the list.
  const bool whole = list && !list->load_status && RecordListIsComplete(list);
  ReleaseRecordList(&session, list);
  return whole;
}

}  // namespace

const char* PropertyEditName(PropertyEdit edit) { return PlanOf(edit).name; }

PropertyOutcome CheckEditProperty(TestDatabase& db, const std::vector<Bytes>& values, PropertyEdit edit) {
  std::vector<ItemSpec> items;
  for (const Bytes& value : values) items.push_back({"Body", plat::TYPE_COMPOSITE, 0, value});
  const plat::NOTEID id = db.AddDocument(items);
  const EditPlan& plan = PlanOf(edit);
  // Read back from the database, not taken from `values`, so both sides of the comparison come
  // from storage.
  const std::vector<Bytes> before = StoredBody(db, id);

  PropertyOutcome outcome;
  bool found = false;
  outcome.status = RunEdit(db, id, plan, edit, &found);
  const std::vector<Bytes> after = StoredBody(db, id);
  outcome.changed = after != before;
  // An edit whose chunk has no target succeeds and may store the records it
  // copied again: they too must load whole, without the new text.
  const size_t added = plan.adds_text && found ? 1 : 0;
  // An edit that fails and changes nothing breaks no rule; the caller sees its status in the
  // outcome.
  if (outcome.changed) {
    if (outcome.status)
      outcome.violation = "the edit failed with status " + std::to_string(outcome.status) + " but changed the stored body";
    else if (!LoadsWhole(db, id))
      outcome.violation = "the stored body changed and no longer loads whole";
    else if (CountText(after) != CountText(before) + added)
      outcome.violation = "the stored body holds the new text " + std::to_string(CountText(after)) +
                          " times (before: " + std::to_string(CountText(before)) + ", target " +
                          (found ? "found" : "not found") + ")";
  }
  // The note is removed whatever the result, and a failure here does not replace an earlier
  // violation.
  if (plat::NoteDelete(db.handle(), id) && outcome.violation.empty()) outcome.violation = "the note could not be removed";
  return outcome;
}

std::vector<Bytes> SplitAtRecords(const Bytes& records, size_t count) {
  const auto spans = RecordSpans(records);
  // Keeps the count between 1 and the number of records; empty input gives a single empty value.
  count = std::max<size_t>(1, std::min(count, spans.size()));
  std::vector<Bytes> values;
  size_t start = 0;
  for (size_t part = 1; part < count; ++part) {
    // Spreads the records evenly and cuts only where one starts: 5 records in 3 parts are cut at
    // records 1 and 3, giving 1, 2 and 2.
    const size_t cut = spans[part * spans.size() / count].first;
    if (cut <= start) continue;
    values.emplace_back(records.begin() + long(start), records.begin() + long(cut));
    start = cut;
  }
  values.emplace_back(records.begin() + long(start), records.end());
  return values;
}

}  // namespace testsupport
