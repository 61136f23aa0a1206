// Sending the main output block where the run's output goes: an EPUB
// package entry, the caller's file, a MIME part file, the host's ActOnText
// event, pass-through records of the item being written, or nowhere (the
// block is kept for the caller). Long output is wrapped into lines first.
#include <string>

#include "KavelCollection.h"
#include "KavelRTChunk.h"
#include "platform/status.h"
#include "render/line_wrapper.h"
#include "render/option_flags.h"
#include "render/output_block.h"
#include "render/output_buffers.h"
#include "render/output_encoders.h"
#include "render/output_flush.h"
#include "render/part_files.h"
#include "render/record_output.h"
#include "session/session.h"
#include "zip/zip.h"

using namespace genopt;

namespace {

enum class destination { package, output_file, part_file, event, keep };

destination DestinationOf(const render_info* c, int last_block) {
  if (c->EPubZip && c->EPubEntryName) return destination::package;
  if (c->OutputFile) return destination::output_file;
  if (c->PartFile) return destination::part_file;
  // The event needs an object to be raised on: a collection or a chunk.
  const bool event_object = c->CollectionBeingExported || c->RenderedChunk;
  if (event_object && (c->OptionFlagsA & OutputToEvent) &&
      (!last_block || (c->OptionFlagsC & OutputAllToEvent)))
    return destination::event;
  return destination::keep;
}

uint16_t RaiseOutputEvent(render_info* c, char* text, uint32_t length) {
  // The event carries a 16-bit length: a longer text goes in pieces.
  plat::NlsInfo* info = BlockCharset(c);
  while (length > 0) {
    uint32_t piece = length;
    if (piece > 0xFFFF) {
      piece = 0;
      while (piece < length) {
        const uint32_t n = BlockCharBytes(info, text + piece, length - piece);
        if (piece + n > 0xFFFF) break;
        piece += n;
      }
    }
    uint16_t answer = 0;
    if (c->CollectionBeingExported)
      answer = CollectionCalls().RaiseActOnText(c->CollectionBeingExported, text, static_cast<uint16_t>(piece));
    else if (c->RenderedChunk)
      answer = ItemCalls().RaiseActOnText(c->RenderedChunk, text, static_cast<uint16_t>(piece));
    if (answer) return answer;
    text += piece;
    length -= piece;
  }
  return 0;
}

uint16_t AddToPackage(render_info* c, const char* text, uint32_t length) {
  const int status =
      c->EPubZip->AddDataToZip(c->EPubEntryName, text, length, c->EPubFirstBlock ? 1 : 0, 0, 0);
  c->EPubFirstBlock = 0;
  if (status == 0) return 0;
  if (status > 0 && status <= 0xFFFF) return static_cast<uint16_t>(status);
  return static_cast<uint16_t>(plat::ERR_IO);
}

uint16_t Send(render_info* c, destination to, char* text, uint32_t length) {
  switch (to) {
    case destination::package: return AddToPackage(c, text, length);
    case destination::output_file:
      return WriteBlockToFile(c, c->OutputFile, text, length,
                              !(c->OutputFormat & QuotedPrintable), false);
    case destination::part_file:
      // A part file keeps CR LF line ends.
      return WriteBlockToFile(c, c->PartFile, text, length, true, true);
    case destination::event: return RaiseOutputEvent(c, text, length);
    case destination::keep: break;
  }
  return 0;
}

// Wrapped text that goes to a file or a package leaves in the platform's
// character set, unless it was translated into the output set already or
// its characters were written in UTF-8 by the renderer.
bool TranslateWrapped(const render_info* c, destination to) {
  if (to != destination::package && to != destination::output_file) return false;
  return !(c->OptionFlagsA & Translation) && c->CharsetNum != plat::CS_UTF8;
}

struct wrap_target {
  render_info* c;
  destination to;
  std::string kept;  // the wrapped text that stays for the caller
};

[[nodiscard]] uint16_t SendWrapped(void* target, const char* text, uint32_t length) {
  auto* t = static_cast<wrap_target*>(target);
  if (t->to == destination::keep) {
    t->kept.append(text, length);
    return 0;
  }
  if (TranslateWrapped(t->c, t->to)) {
    std::string translated = plat::LmbcsToUtf8(std::string_view(text, length));
    return Send(t->c, t->to, translated.data(), static_cast<uint32_t>(translated.size()));
  }
  return Send(t->c, t->to, const_cast<char*>(text), length);
}

bool CollectionHasHandler(const render_info* c) {
  return c->CollectionBeingExported && c->CollectionBeingExported->ActOnText;
}

// The closing quote of a CSV field or formula-language string on the run's
// last flush: after a value the encoder opened (also when its last block is
// empty), or after any text but an empty plain-text block.
void CloseDataValue(render_info* c, uint32_t total) {
  const bool quoted = ((c->OutputFormat & CSVOutput) && c->CollectionBeingExported) ||
                      (c->OutputFormat & FormulaLanguageOutput);
  if (!quoted || (c->DataOutput == 1 && total == 0)) return;
  if (!c->DataValueOpen && total == 0 && c->Flavour == FlavourPlain) return;
  c->DataValueOpen = 0;
  if (total + 1 >= c->BufferCapacity) {
    if (!c->WriteStatus) c->WriteStatus = kStatusOutOfMemory;
    return;
  }
  c->MainBuffer[total] = '"';
  c->MainBuffer[total + 1] = '\0';
  c->MainCursor = c->MainBuffer + total + 1;
}

uint16_t FileStatus(std::FILE* file) {
  return std::fflush(file) == 0 && !std::ferror(file) ? 0 : plat::ERR_IO;
}

}  // namespace

uint16_t FlushOutputBuffer(render_info* c, int last_block) {
  if (!c || !c->MainBuffer) return 0;
  if ((c->OutputFormat & Base64Output) && Base64OutputFile(c)) {
    // The encoder wrote the block into the file already.
    EmptyMainBlock(c);
    return FileStatus(Base64OutputFile(c));
  }
  uint32_t total = MainTextLength(c);
  c->BufferLength = static_cast<uint16_t>(total > 0xFFFF ? 0 : total);
  if (c->RecordOutput && total > 0 && c->ActionContext) {
    if (uint16_t status = WritePassthroughRecords(c, c->MainBuffer, total)) return status;
    EmptyMainBlock(c);
    return 0;
  }
  if (last_block) {
    CloseDataValue(c, total);
    total = MainTextLength(c);
  }
  if (c->MimeOutput && !CollectionHasHandler(c) && !c->PartFile && !last_block && !c->OutputFile &&
      !(c->OptionFlagsF & RenderBegin))
    OpenPartFile(c);
  const destination to = DestinationOf(c, last_block);
  const pending_text text = PendingText(c);
  uint16_t status = 0;
  if (c->MaxLineLength == 0) {
    if (to == destination::keep) {
      c->KeptLength = total;
      c->BufferLength = static_cast<uint16_t>(total > 0xFFFF ? 0 : total);
      return 0;
    }
    status = Send(c, to, text.start, text.length);
  } else {
    char* work = WorkBlock(c);
    if (!work) return kStatusOutOfMemory;
    wrap_target target{c, to, {}};
    status = WrapLines(WrapSettingsOf(c), text.start, text.length, work, kMainBufferSize,
                       SendWrapped, &target);
    work[0] = '\0';
    if (to == destination::keep) {
      if (status) return status;  // the block keeps its unwrapped text
      ReplacePendingText(c, target.kept.data(), static_cast<uint32_t>(target.kept.size()));
      c->KeptLength = MainTextLength(c);
      return 0;
    }
  }
  EmptyMainBlock(c);
  return status;
}
