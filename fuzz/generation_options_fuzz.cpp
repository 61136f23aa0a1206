// Generation option strings: the first byte picks the flavour and the
// destination, the rest is the option string given to the option procedure
// of a fresh renderer context, which is then released.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RAZAviZiredod.h"
#include "render/render_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RAZAviZiredod owned;  // destroyed at exit, so that nothing it holds reads as lost
  static RAZAviZiredod* const session = &owned;
  static const char* const kFlavours[] = {"HTML", "XHTML", "Plain Text", "Passthrough"};
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string options(reinterpret_cast<const char*>(data + 1), size - 1);
  render_info* context = AllocateRenderContext(session);
  if (!context) return 0;
  session->PreprocessXMLProperties(context, 0, mode & 4, kFlavours[mode & 3], options.c_str(),
                                   static_cast<uint16_t>(options.size()), mode & 8,
                                   (mode & 16) ? "C:\\out\\doc.eml" : "/srv/out/page.htm");
  ReleaseRenderContext(context);
  return 0;
}
