// Reading and rewriting record headers.
#include "richtext/records/record_header.h"

#include "session/session.h"

// Decodes and rewrites record headers in three forms, which HeaderFormOf tells from the first
// word: a four-byte or two-byte length at offset 2, or a single length byte at offset 1. This
// function returns the raw field, while the ReadRecordHeader pair also rejects zeros and cuts
// overlong records.
uint32_t RecordHeaderLength(const void* record, uint32_t available) {
  if (available < 2) return 0;
  const auto* p = static_cast<const uint8_t*>(record);
  const HeaderForm form = HeaderFormOf(ReadWord(p));
  if (available < HeaderSizeOf(form)) return 0;
  switch (form) {
    case HeaderForm::kLong: return ReadDword(p + 2);
    case HeaderForm::kWord: return ReadWord(p + 2);
    case HeaderForm::kByte: break;
  }
  return p[1];
}

// Level 0 silences the levelled traces only; the truncation message is still logged.
[[nodiscard]] plat::STATUS ReadRecordHeader(const void* record, uint32_t available, uint32_t* length,
                              uint16_t* signature) {
  return ReadRecordHeaderTraced(record, available, length, signature, 0);
}

[[nodiscard]] plat::STATUS ReadRecordHeaderTraced(const void* record, uint32_t available, uint32_t* length,
                                                  uint16_t* signature, uint16_t trace_level) {
  if (!record || available < 2) return kStatusNotFound;
  const auto* p = static_cast<const uint8_t*>(record);
  const uint16_t first = ReadWord(p);
  const HeaderForm form = HeaderFormOf(first);
  // In the byte form the upper half of the word is the length: bytes 0x83 0x04 give signature 131
  // and length 4.
  const uint16_t sig = form == HeaderForm::kByte ? uint16_t(first & 0xFF) : first;
  uint32_t len = 0;
  // A cut-off header leaves len at 0 and so fails below. The length itself is not compared with
  // `available`.
  if (available >= HeaderSizeOf(form))
    len = form == HeaderForm::kLong ? ReadDword(p + 2) : form == HeaderForm::kWord ? ReadWord(p + 2) : p[1];
  if (len == 0 || sig == 0) {
    if (trace_level > 2) LogText(0, "GSBR - Error: record_length=%ld record_type=%ld", long(len), long(sig));
    return kStatusNotFound;
  }
  // A length of 65,000 passes whole with status 0; 70,000 comes back as 64,894.
  if (len > kTruncatedLength) {
    if (trace_level > 1) LogText(0, "GSBR - Error: record_length=%ld record_type=%ld", long(len), long(sig));
    if (len > kLongestRecord) {
      LogText(0, "Truncating record of type %ld greater than 64K in size to %ld bytes ",
              long(sig), long(kTruncatedLength));
      *length = kTruncatedLength;
      *signature = sig;
      return kStatusTruncated;
    }
  }
  *length = len;
  *signature = sig;
  return 0;
}

// The length has to fit the form: a byte header would store 300 as 44.
void WriteRecordHeaderLength(void* record, uint32_t length) {
  auto* p = static_cast<uint8_t*>(record);
  switch (HeaderFormOf(ReadWord(p))) {
    case HeaderForm::kLong: WriteDword(p + 2, length); break;
    case HeaderForm::kWord: WriteWord(p + 2, uint16_t(length)); break;
    case HeaderForm::kByte: p[1] = uint8_t(length); break;
  }
}
