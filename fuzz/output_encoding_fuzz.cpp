// The output encoders, the line wrapper and the text converter on arbitrary
// text: the first byte picks the output format, the line length, the flavour
// and the character set; the rest is written into a renderer context in
// blocks and flushed, and converted as text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "RAZAviZiredod.h"
#include "html/parser/parser.h"
#include "render/render_parts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RAZAviZiredod owned;  // destroyed at exit, so that nothing it holds reads as lost
  static RAZAviZiredod* const session = &owned;
  static const char* const kFormats[] = {"ContentTransferEncoding=quoted-printable",
                                         "ContentTransferEncoding=base64",
                                         "JSON=Yes",
                                         "CSV=Yes",
                                         "FormulaLanguage=Yes",
                                         "ICS=Yes",
                                         "XML=Yes",
                                         ""};
  static bool entities = (InitEntityTable(), true);
  (void)entities;
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string options = kFormats[mode & 7];
  if (mode & 8) options += " MaxLineLength=40";
  if (mode & 16) options += " Translation=Yes CharsetNum=171 UseXMLEntities=Yes";
  render_info* c = AllocateRenderContext(session);
  if (!c) return 0;
  session->PreprocessXMLProperties(c, 0, 0, (mode & 32) ? "Plain Text" : "HTML", options.c_str(),
                                   static_cast<uint16_t>(options.size()), 0, nullptr);
  if (AttachMainBuffer(c, nullptr, 0) == 0) {
    // A character set that does not load leaves the default in place; the
    // entry looks for crashes, not for statuses.
    (void)plat::NlsLoad(c->CharsetNum, &c->OutputCharset);
    (void)plat::NlsLoad(plat::CS_UTF8, &c->OutputCharsetInfo);
    c->SymbolFont = static_cast<uint16_t>((mode >> 6) * 2);
    for (size_t at = 0; at < text.size(); at += 700) {
      const std::string piece = text.substr(at, 700);
      AppendTextAsHTML(c, piece.data(), static_cast<uint16_t>(piece.size()), nullptr, 0, 0, 0,
                       mode & 64, 0);
      WriteOutputBytes(c, kMainOutput, piece.data(), static_cast<uint32_t>(piece.size()));
      if (c->BlockSize && MainTextLength(c) > (c->BlockSize + 4) / 4 * 3) (void)RunFlushSteps(c, 0, 0);
    }
    (void)RunFlushSteps(c, 1, 1);
  }
  ReleaseRenderContext(c);
  return 0;
}
