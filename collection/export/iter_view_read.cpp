// Where the HTML view table takes its documents: over a view with an item
// list, from the view itself in view order (only one category of it with
// RestrictToCategory=), else from the collection's nodes; and the view's
// selection formula, which every document of the loop passes through.
#include <cstdint>
#include <cstring>
#include <vector>

#include "KavelCollection.h"
#include "collection/collection.h"
#include "collection/export/formula_substitution.h"
#include "collection/export/iter_run.h"
#include "platform/formula.h"
#include "session/session.h"

namespace {

constexpr uint16_t kCategoryKeyMax = 63;
// Room for a view's compiled selection formula: the largest value an item
// holds, so that no formula is left out.
constexpr uint16_t kSelectionSize = UINT16_MAX;

bool HasViewName(const iter_run& run) { return run.view_name && run.view_name[0]; }

}  // namespace

void OpenViewRead(iter_run& run) {
  if (!(run.format & kExportHTMLView) || !HasViewName(run)) return;
  run.view_read = view_iterator{};
  run.view_backed = true;
  char key[kCategoryKeyMax + 1] = {};
  if (!PairText(run, "RestrictToCategory=", key, kCategoryKeyMax)) key[0] = '\0';
  // A view that cannot be opened, or a category it does not hold, leaves
  // the read empty: the table gets no rows.
  (void)OpenViewForExport(run.session, &run.view_read, run.run_db, run.view_name, key, run.collection->MaxToAdd);
}

kavel_collection* FirstLoopNode(iter_run& run) {
  if (run.view_backed) return ReadNextViewEntry(run.session, &run.view_read, run.collection);
  return kavel_collection::GetNext(run.collection->FirstNode, 1, 1);
}

kavel_collection* NextLoopNode(iter_run& run, kavel_collection* node) {
  if (run.view_backed) return ReadNextViewEntry(run.session, &run.view_read, run.collection);
  return kavel_collection::GetNext(node, 0, 1);
}

void StartViewSelection(iter_run& run) {
  if (!(run.format & kExportHTMLView) || !HasViewName(run) || !run.run_db) return;
  std::vector<char> compiled(kSelectionSize, '\0');
  if (GetViewFormula(run.session, run.run_db, run.view_name, compiled.data(), kSelectionSize, 0) != 0) return;
  plat::FORMULAHANDLE compute = 0;
  if (plat::FormulaComputeStart(compiled.data(), kSelectionSize, &compute) == 0) run.view_selection = compute;
}

bool PassesViewSelection(iter_run& run) {
  return !run.view_selection || EvaluateCompiledSelection(run.session, run.note, run.view_selection) != 0;
}

void CloseViewRead(iter_run& run) {
  if (run.view_selection) (void)plat::FormulaComputeEnd(run.view_selection);  // a release
  run.view_selection = 0;
  if (run.view_backed) (void)CloseViewCollection(&run.view_read);  // a release
  run.view_backed = false;
}
