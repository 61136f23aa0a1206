// What the JSON and XML writers of the iteration export share: the name an
// entry is written under and the closing of a record's open group.
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/iter_run.h"
#include "render/render.h"

std::string EntryName(iter_run& run, const iter_item& item) {
  const char* name = ItemOutputName(item);
  const size_t length = std::strlen(name);
  std::string out(length * 10 + 16, '\0');
  EscapeTextForHTML(run.session, run.charset, name, static_cast<uint16_t>(std::min<size_t>(length, 0xFFFF)), out.data(),
                    static_cast<uint32_t>(out.size()), 0, 0, 0, 0, 0);
  out.resize(std::strlen(out.c_str()));
  return out;
}

void CloseOpenGroup(iter_run& run) {
  if (run.open_group.empty()) return;
  if (run.format & kExportJSON) {
    Append(run, "}");
    run.separator_pending = true;
  } else if (run.format & kExportXML) {
    AppendFormat(run, "</%s>\n", run.open_group.c_str());
  }
  run.open_group.clear();
}
