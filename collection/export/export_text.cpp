// Small text helpers of the collection exports: named caches to the event,
// XML escaping, log time stamps and lists of document IDs.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/export/export_text.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/timedate.h"
#include "session/session.h"

// Walks the segments of the named cache by handing each one back to GetNextCache until it returns
// null. The result is 0 on every path, and sent is set to 1 but never cleared, so the caller must
// zero it first.
uint16_t SendCacheToActOnText(KavelCollection* collection, const char* cache_name, int* sent) {
  if (!collection || !collection->Session || !cache_name) return 0;
  for (cachedstuff_info* segment = collection->Session->GetNextCache(cache_name, nullptr); segment;
       segment = collection->Session->GetNextCache(cache_name, segment)) {
    // The host sets the used length itself: the event gets no more than the
    // segment's buffer holds.
    const uint32_t used = std::min<uint32_t>(uint32_t{segment->used}, uint32_t{segment->capacity});  // copies: the record is packed
    char* const buffer = segment->buffer;
    if (!buffer || used == 0) continue;
    // An event takes at most 65,535 bytes: a larger segment goes in blocks.
    for (uint32_t at = 0; at < used; at += 0xFFFF)
      (void)collection->RaiseActOnText(buffer + at, static_cast<uint16_t>(std::min<uint32_t>(used - at, 0xFFFF)));  // failures are in Status
    if (sent) *sent = 1;
  }
  return 0;
}

// Escapes in place; capacity counts the whole buffer with its terminator, and text that outgrows
// it is cut.
uint16_t EscapeXMLString(char* text, uint16_t capacity) {
  if (!text || !*text || capacity == 0) return 0;
  // Without this exit a capacity below 6 would make capacity - 6 negative, and the cast in the
  // loop would turn it into a huge limit.
  if (capacity <= 6) {
    text[0] = '\0';
    return 0;
  }
  // Entities are longer than the characters they replace, so writing straight into text would
  // overwrite input not yet read.
  std::unique_ptr<char[]> work(plat::AllocationAllowed() ? new (std::nothrow) char[capacity] : nullptr);
  if (!work) {
    text[0] = '\0';
    return kStatusOutOfMemory;
  }
  size_t used = 0;
  // Stopping here leaves room for the longest entity, six characters, plus the terminator, so no
  // entity is split. With capacity 10 the loop runs while used is below 4: a quote at used 3
  // brings it to 9, and the terminator takes the last byte.
  for (const char* p = text; *p && used < static_cast<size_t>(capacity - 6); ++p) {
    const char* entity = nullptr;
    switch (*p) {
      case '"': entity = "&quot;"; break;
      case '&': entity = "&amp;"; break;
      case '\'': entity = "&apos;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      default: break;
    }
    if (entity) {
      const size_t n = std::strlen(entity);
      std::memcpy(work.get() + used, entity, n);
      used += n;
    } else {
      work[used++] = IsXMLControl(*p) ? kXMLControlStandIn : *p;
    }
  }
  std::memcpy(text, work.get(), used);
  text[used] = '\0';
  return 0;
}

// Goes by length alone and does not stop at a terminator; the text keeps its size.
void ReplaceXMLControls(char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (IsXMLControl(text[i])) text[i] = kXMLControlStandIn;
}

// Needs room for 32 characters in text. Returns 1 when a stamp was written, or 0 with text left
// empty when there is no usable time.
int FormatLogTimeStamp(const plat::TIMEDATE* td, char* text) {
  if (!text) return 0;
  text[0] = '\0';
  if (!td) return 0;
  int zone = 0;
  bool dst = false;
  plat::TimeLocalZone(td, &zone, &dst);
  plat::TIMEDATE local{};
  plat::TimeFields fields{};
  // If the zone conversion fails, the stamp shows the time as it was given.
  if (plat::TimeToZone(td, zone, dst, &local) != 0) local = *td;
  if (plat::TimeToFields(&local, &fields) != 0) return 0;
  if (fields.date_only) fields.hour = 12, fields.minute = 0, fields.second = 0, fields.hundredth = 0;
  snprintf(text, 32, "%4d %02d:%02d:%02d.%02d", fields.year, fields.hour, fields.minute, fields.second,
           fields.hundredth);
  return 1;
}

// Capping before adding the terminator's byte keeps the size within kReturnAreaSize and keeps a
// maximum of 0xFFFFFFFF from wrapping to 0.
boundedtext_info ReturnAreaText(RAZAviZiredod* session, uint32_t maximum) {
  return BoundedText(session->ReturnArea, std::min<uint32_t>(maximum, kReturnAreaSize - 1) + 1, 0);
}

uint32_t AppendCut(boundedtext_info* out, const char* text, uint32_t length) {
  // Length must stay below size, or this unsigned subtraction wraps. With size 10 and length 4 the
  // room is 5, so a text of 8 is cut to 5.
  const uint32_t room = out->size - 1 - out->length;
  const uint32_t n = std::min(length, room);
  (void)AppendBounded(out, text, n);  // always fits: cut to the room
  return n;
}

// A result smaller than length tells the caller that the text was cut.
uint32_t PutReturnText(RAZAviZiredod* session, const char* text, uint32_t length, uint32_t maximum) {
  boundedtext_info out = ReturnAreaText(session, maximum);
  return AppendCut(&out, text, length);
}

// The list is a 16-bit count followed directly by the IDs, copied out with memcpy because they may
// be unaligned. Returns only the characters added here, since out may already hold text.
uint32_t FormatUNIDList(const void* list, boundedtext_info* out, const char* separator) {
  if (!out || !list) return 0;
  const char* sep = separator ? separator : ",";
  uint16_t count = 0;
  std::memcpy(&count, list, sizeof count);
  const auto* ids = static_cast<const uint8_t*>(list) + sizeof count;
  const uint32_t start = out->length;
  char piece[64];
  for (uint16_t i = 0; i < count; ++i) {
    plat::UNIVERSALNOTEID unid{};
    std::memcpy(&unid, ids + i * sizeof unid, sizeof unid);
    const int n = snprintf(piece, sizeof piece, "%s%08lX%08lX%08lX%08lX", i ? sep : "",
                           static_cast<unsigned long>(unid.File.Innards[1]),
                           static_cast<unsigned long>(unid.File.Innards[0]),
                           static_cast<unsigned long>(unid.Note.Innards[1]),
                           static_cast<unsigned long>(unid.Note.Innards[0]));
    // An ID takes 32 digits, so a separator over 31 characters overflows piece and ends the list
    // after the first ID.
    if (n < 0 || n >= static_cast<int>(sizeof piece) || !AppendBounded(out, piece, static_cast<uint32_t>(n))) break;
  }
  return out->length - start;
}

// Sets Error but leaves Status alone, so the caller can go on with the next document.
void ReportNotExported(KavelCollection* c, const std::string& unid, const std::string& reason) {
  const std::string message = "TARNO: Document " + unid + " not exported: " + reason;
  ShowStatusMessage(message.c_str());
  LogText(0, "%s", message.c_str());
  c->Error = kStatusDocumentsNotExported;
}
