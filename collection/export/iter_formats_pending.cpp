// Record parts of the iteration export that are not built yet. Each does
// the least that lets the run go on and answers a failure.
#include "collection/export/iter_run.h"
#include "format/statuses.h"

uint16_t WriteViewTableStart(iter_run&) {
  // not built yet: the HTML view table's page head, columns and header row; writes nothing
  return kStatusBadInput;
}

uint16_t WriteViewRow(iter_run&) {
  // not built yet: one row of the HTML view table; writes nothing
  return kStatusBadInput;
}
