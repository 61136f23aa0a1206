// Records that the HTML import writes as they are: table labels, the value
// record of table cells, and text runs as pass-through HTML.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "richtext/construct/construction.h"
#include "richtext/construct/table_records.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kValueRecordLength = 18;
constexpr uint16_t kValueWord1 = 2;
constexpr uint16_t kValueWord2 = 131;

}  // namespace

[[nodiscard]] plat::STATUS AppendNameRecord(uint16_t kind, const char* label, uint16_t length, cdwriter_info* writer) {
  return WriteRowLabelRecord(label, length, kind, writer);
}

[[nodiscard]] plat::STATUS AppendCDValueRecord(uint8_t signature, uint32_t first, uint32_t second, cdwriter_info* writer) {
  uint8_t record[kValueRecordLength] = {signature, uint8_t(kValueRecordLength)};
  WriteWord(record + 2, kValueWord1);
  WriteWord(record + 4, kValueWord2);
  WriteDword(record + 10, first);
  WriteDword(record + 14, second);
  return AppendCDRecord(record, signature, sizeof record, writer);
}

[[nodiscard]] plat::STATUS AppendPassthruHTMLText(const char* text, uint16_t length, rtaction_info* c) {
  if (!c || !c->chunk || !c->chunk->Item || !c->chunk->Item->Backend) return kStatusBadInput;
  if (!text) text = "";
  cdwriter_info* w = &c->writer;
  const bool opens = !w->ffcc_group_open;
  if (opens) {
    if (plat::STATUS status = WriteTextGroupMarker(kSigPassthruBegin, w)) return status;
    w->ffcc_group_open = 1;
  }
  if (!length) length = ShortTextLength(text);
  plat::STATUS status = AppendCDText(text, length, c->chunk->Item->Backend->TextTemplate, w);
  if (!opens) return status;
  if (!status) status = WriteTextGroupMarker(kSigPassthruEnd, w);
  // The flag is left as it was found, also after a failure.
  w->ffcc_group_open = 0;
  return status;
}
