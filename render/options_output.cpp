// Numbers of the output: line length, paragraph newlines, character set,
// line-end keys and the flush block size.
#include <cstdlib>

#include "render/option_flags.h"
#include "render/option_run.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint32_t kMimeBlock = 8192;
constexpr uint32_t kDataBlock = 16351;    // JSON and formula-language strings
constexpr uint32_t kCSVBlock = 32667;
constexpr uint32_t kEventBlockMax = 64382;
constexpr uint32_t kPlainBlock = 64894;

bool DataString(const render_info* c) {
  return c->OutputFormat & (JSONOutput | FormulaLanguageOutput);
}

// Block size for plain text output. MIME is tested first here but last among the formats in
// DefaultBlock: CSV inside MIME gets 8192 from this method and 32667 from that one.
uint32_t PlainTextBlock(const render_info* c) {
  if (c->MimeOutput) return kMimeBlock;
  if (DataString(c)) return kDataBlock;
  if (c->OutputFormat & CSVOutput) return kCSVBlock;
  return kPlainBlock;
}

// Turns the number of OutputToEvent= into a block size. The small range is tested first, so 50
// becomes 80 even for JSON. JSON and formula output otherwise ignore the number; size-limited CSV
// turns 40000 into 32667, and other output turns 70000 into 64382.
uint32_t EventBlock(const render_info* c, uint32_t n) {
  if (n >= 1 && n <= 79) return 80;
  if (DataString(c)) return kDataBlock;
  if ((c->OutputFormat & CSVOutput) && (c->OutputFormat & CSVFieldSizeLimit) && n > kCSVBlock)
    return kCSVBlock;
  return n > kEventBlockMax ? kEventBlockMax : n;
}

uint32_t DefaultBlock(const render_info* c) {
  if (DataString(c)) return kDataBlock;
  if (c->OutputFormat & CSVOutput) return kCSVBlock;
  if (c->MimeOutput) return kMimeBlock;
  return kDataBlock;
}

}  // namespace

void ReadLineLength(option_run& r) {
  render_info* c = r.c;
  if (const char* value = r.Text("MaxLineLength=")) {
    const long n = WholeNumber(value);
    // The word "zero" is the way to ask for no limit, because numbers below 20 fall back to 72:
    // "0" and "15" both give 72, while "100" stays 100.
    if (EqualsNoCase(value, "zero"))
      c->MaxLineLength = 0;
    else
      c->MaxLineLength = n > 19 ? static_cast<uint16_t>(n) : 72;
  } else if (c->MimeOutput) {
    c->MaxLineLength = (c->OutputFormat & (QuotedPrintable | Base64Output)) ? 72 : 512;
  } else {
    c->MaxLineLength = 0;
  }
  // The cap applies to lengths from the key as well, so 100 becomes 76 for encoded output. The
  // encoding bits come from ReadOutputFormat, which must run before this.
  if (c->OutputFormat & (QuotedPrintable | Base64Output)) {
    if (c->MaxLineLength > 76) c->MaxLineLength = 76;
    c->NewlineOnParagraph = 1;
  } else if (c->Flavour != FlavourPlain) {
    c->NewlineOnParagraph = r.YesNo("NewlineOnParagraph=", 0);
  } else {
    c->NewlineOnParagraph = 1;
  }
}

void ReadCharset(option_run& r) {
  render_info* c = r.c;
  c->CharsetNum = plat::CS_LATIN1;
  // CharsetNum= wins over Charset=. If it is present but gives 0, the result is Latin-1 and the
  // name is still not consulted.
  if (const char* number = r.Text("CharsetNum=")) {
    c->CharsetNum = static_cast<uint16_t>(WholeNumber(number));
    if (c->CharsetNum == 0) c->CharsetNum = plat::CS_LATIN1;
  } else if (const char* name = r.Text("Charset=")) {
    c->CharsetNum = CharsetNameToID(name, plat::CS_LATIN1);
  }
}

void ReadNewlines(option_run& r) {
  render_info* c = r.c;
  r.Switch("ForceParagraphs=", c->OptionFlagsA, ForceParagraphs);
  const char* value = r.Text("AddNewlines=");
  if (!value) return;
  if (EqualsNoCase(value, "Yes") || EqualsNoCase(value, "NL")) {
    c->OptionFlagsA |= NewlineNL;
  } else if (EqualsNoCase(value, "CRLF")) {
    c->OptionFlagsA |= NewlineCRLF;
  } else {
    // "No" also removes the line limit, and any other unknown word changes nothing. Both return
    // before the last line, which would put 72 back. This method edits MaxLineLength, so it must
    // run after ReadLineLength.
    if (EqualsNoCase(value, "No")) {
      c->MaxLineLength = 0;
      c->OptionFlagsA &= ~(NewlineNL | NewlineCRLF);
    }
    return;
  }
  if (c->MaxLineLength == 0) c->MaxLineLength = 72;
}

void ReadBlockSize(option_run& r) {
  render_info* c = r.c;
  // Zero marks a size not chosen yet, which DefaultBlock fills in below only when OutputToEvent=
  // is absent. An explicit "No" therefore keeps 0. The sizes depend on the format bits, so
  // ReadOutputFormat has to come first.
  c->BlockSize = c->Flavour == FlavourPlain ? PlainTextBlock(c) : 0;
  const char* value = r.Text("OutputToEvent=");
  if (value) {
    if (EqualsNoCase(value, "Yes")) {
      c->BlockSize = kMimeBlock;
      c->OptionFlagsA |= OutputToEvent;
    } else if (EqualsNoCase(value, "No")) {
      c->BlockSize = 0;
    } else {
      c->BlockSize = EventBlock(c, static_cast<uint32_t>(WholeNumber(value)));
      c->OptionFlagsA |= OutputToEvent;
    }
    r.Switch("OutputAllToEvent=", c->OptionFlagsC, OutputAllToEvent);
  } else if (c->BlockSize == 0) {
    c->BlockSize = DefaultBlock(c);
  }
}
