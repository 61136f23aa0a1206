// The iteration export's item-list reader and option decisions on any
// text: the first line is an item list, the rest an option string. Each
// format reads the list; the options are split and read as a run does.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/export.h"
#include "collection/export/iter_run.h"
#include "fuzz/support/fuzz_input.h"
#include "session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RAZAviZiredod session;
  static KavelCollection collection(&session);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t line = input.find('\n');
  const fuzzsupport::ExactText list(input.substr(0, line));
  const fuzzsupport::ExactText options(line == std::string::npos ? std::string() : input.substr(line + 1));

  static iter_itemlists lists;
  for (uint16_t format : {kExportCSV, kExportJSON, kExportXML, kExportHTMLView}) {
    std::memset(&lists, 0, sizeof lists);
    lists.session = &session;
    (void)ParseItemList(&session, format, list.get(), &lists.Main.count, lists.Main.items, &lists.system_fields);
    (void)FreeItemLists(&lists);

    auto run = std::make_unique<iter_run>();
    run->collection = &collection;
    run->session = &session;
    run->format = format;
    run->properties = options.get();
    run->properties_length = static_cast<uint16_t>(std::strlen(options.get()) > 0xFFFF ? 0xFFFF : std::strlen(options.get()));
    run->pairs = SplitOptions(options.get(), run->names, run->lengths, kIterPairMax);
    ReadRunSwitches(*run);
    ReadRelatedAndEvents(*run);
    ReadRecordSwitches(*run);
    ReadExclusions(*run);
    (void)RepeatItemCount(*run);
    if (BuildGenerationText(*run)) TARNO_FREE(&session, run->generation);
  }
  KavelFreeUpExcess(&session, 1, 0);
  return 0;
}
