// The pictures of a book's page, written into its package under the names
// the page gives them.
#include <algorithm>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "export/export.h"
#include "session/session.h"

// One chunk is moved from graphic to graphic by GetNextTarget; each pass reads its format and
// place, builds the entry name and tells `added` at once whether AddImageToZip returned 0.
void AddEpubPagePictures(KavelRTItem* item, zipstorage* package, const std::string& folder, const std::string& unid,
                         size_t longest, const std::function<void(const std::string& name, bool written)>& added) {
  KavelRTChunk* graphic = item->DefineChunk("Graphic 1");
  if (!graphic) return;
  char format[32] = {}, offset[64] = {};
  for (int more = graphic->Exists(); more; more = graphic->GetNextTarget()) {
    graphic->GetPropertyText("GraphicFormat", format, sizeof format);
    const char* ext = CompareAsciiNoCase(format, "JPEG") == 0 ? ".jpg"
                      : CompareAsciiNoCase(format, "GIF") == 0 ? ".gif"
                      : CompareAsciiNoCase(format, "PNG") == 0 ? ".png"
                                                               : nullptr;
    // Other formats are passed over before naming, so `added` never hears of them.
    if (!ext) continue;
    graphic->GetPropertyText("GraphicOffset", offset, sizeof offset);
    std::string name = folder + unid + "-" + item->FieldName + offset;
    // Runs before the extension goes on, which keeps its dot: a GIF at place 1.20 ends in
    // 1_20.gif.
    for (char& ch : name)
      if (ch == '.') ch = '_';
    name += ext;
    // The cut takes from the end, extension first; npos leaves the name whole.
    name.resize(std::min(name.size(), longest));
    added(name, graphic->AddImageToZip(package, name.c_str()) == 0);
  }
}
