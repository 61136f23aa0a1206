// The lines of a text file written as paragraphs of text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr int32_t kLongestLine = 32000;

// The paragraph record and the current paragraph-definition reference.
[[nodiscard]] plat::STATUS WriteLineBreak(rtaction_info* c) {
  if (plat::STATUS status = AppendCDRecord(c->paragraph_record, kSigParagraph, sizeof c->paragraph_record, &c->writer))
    return status;
  return AppendCDRecord(c->writer.current_pab_ref, kSigPabReference, sizeof c->writer.current_pab_ref, &c->writer);
}

}  // namespace

[[nodiscard]] plat::STATUS AppendTextFileLines(const char* path, int32_t line_length, rtaction_info* c) {
  if (!c || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend) return kStatusBadInput;
  std::FILE* file = path ? std::fopen(path, "r") : nullptr;
  if (!file) {
    c->chunk->Error = kStatusTextFileUnreadable;
    return kStatusNoNote;
  }
  const int size = int(std::clamp(line_length, int32_t{2}, kLongestLine));
  const auto buffer = std::make_unique_for_overwrite<char[]>(size_t(size));
  char* line = buffer.get();
  const uint8_t* font = c->chunk->Item->Backend->TextTemplate;
  plat::STATUS status = 0;
  while (!status && std::fgets(line, size, file)) {
    const size_t length = std::strcspn(line, "\r\n");
    status = AppendCDText(line, uint16_t(length), font, &c->writer);
    if (!status && !std::feof(file)) status = WriteLineBreak(c);
  }
  std::fclose(file);
  return status;
}
