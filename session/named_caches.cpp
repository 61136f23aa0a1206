// Named caches: texts of any length that the library builds up piece by piece
// in the session, kept as a chain of segments in one list per session.
#include <algorithm>
#include <cstring>
#include <new>

#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/status.h"
#include "session/charsets.h"
#include "session/globals.h"
#include "session/pool.h"

namespace {

constexpr size_t kMaxNameLength = 15;
constexpr uint32_t kActOnTextSegment = 16351;
constexpr char kActOnText[] = "ActOnText";

// Names longer than a segment can hold would never be found again once cut,
// so every call that makes or renames segments refuses them.
bool NameIsStorable(const char* name) {
  return name && std::strlen(name) <= kMaxNameLength;
}

bool HasName(const cachedstuff_info* segment, const char* name) {
  return std::strcmp(segment->name, name) == 0;
}

void StoreName(cachedstuff_info* segment, const char* name) {
  std::memset(segment->name, 0, sizeof segment->name);
  std::memcpy(segment->name, name, std::min(std::strlen(name), kMaxNameLength));
}

uint32_t SegmentSizeFor(const char* name) {
  return std::strcmp(name, kActOnText) == 0 ? kActOnTextSegment : kSegmentSize;
}

// Bytes of a segment that readers may take (the host sets `used` itself).
uint32_t ReadableBytes(const cachedstuff_info* segment) {
  if (!segment->buffer) return 0;
  return std::min(segment->used, segment->capacity);
}

uint32_t FreeBytes(const cachedstuff_info* segment) {
  return segment->buffer && segment->used < segment->capacity
             ? segment->capacity - segment->used
             : 0;
}

uint32_t AppendInto(cachedstuff_info* segment, const char* bytes, uint32_t length) {
  const uint32_t n = std::min(FreeBytes(segment), length);
  std::memcpy(segment->buffer + segment->used, bytes, n);
  segment->used += n;
  return n;
}

cachedstuff_info* LastOpenSegment(cachedstuff_info* head, const char* name) {
  cachedstuff_info* last = nullptr;
  for (cachedstuff_info* s = head; s; s = s->next) {
    if (HasName(s, name) && !s->closed) last = s;
  }
  return last;
}

cachedstuff_info* LastSegment(cachedstuff_info* head, const char* name) {
  cachedstuff_info* last = nullptr;
  for (cachedstuff_info* s = head; s; s = s->next) {
    if (HasName(s, name)) last = s;
  }
  return last;
}

// A piece converted from LMBCS into `out` (room bytes); its length. *cut is
// set when the output did not fit (it is cut at a character boundary).
uint32_t ConvertPiece(const char* text, uint32_t length, char* out, uint32_t room,
                      plat::NlsInfo* converter, bool* cut) {
  uint32_t produced = room;
  const plat::STATUS status = plat::NlsTranslate(
      text, length, out, &produced, plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE,
      converter);
  *cut = status == plat::ERR_TRUNCATED;
  if (status != 0 && !*cut) return 0;
  return std::min(produced, room);
}

}  // namespace

cachedstuff_info* RAZAviZiredod::CreateCachedStuff(uint32_t capacity, const char* name) {
  if (!Globals || !NameIsStorable(name)) return nullptr;
  auto* segment = new (std::nothrow) cachedstuff_info{};
  if (!segment) return nullptr;
  StoreName(segment, name);
  cachedstuff_info** tail = &Globals->caches;
  while (*tail) tail = &(*tail)->next;
  *tail = segment;
  // A one-byte request would get the pool's shared constant text, which the
  // host must be free to write into here.
  segment->buffer = static_cast<char*>(
      KavelAllocate(this, __LINE__, name, std::max<uint32_t>(capacity, 2), 1));
  if (!segment->buffer || capacity == 0) return nullptr;
  segment->capacity = capacity;
  return segment;
}

uint32_t RAZAviZiredod::CopyToCachedStuff(uint32_t length, const char* name, const char* bytes,
                                          uint16_t replace_code) {
  if (!Globals || !NameIsStorable(name) || !bytes || length == 0) return 0;
  if (replace_code) {
    // The earlier segments stay readable before the new one: the MIME
    // writers interleave text with attachment references this way.
    for (cachedstuff_info* s = Globals->caches; s; s = s->next) {
      if (HasName(s, name)) s->closed = 1;
    }
    cachedstuff_info* segment =
        length < UINT32_MAX ? CreateCachedStuff(length + 1, name) : nullptr;
    if (segment) {
      std::memcpy(segment->buffer, bytes, length);
      segment->buffer[length] = '\0';
      segment->used = segment->capacity;
      segment->closed = 1;
      segment->replace_code = replace_code;
      return length;
    }
  }
  const uint32_t segment_size = SegmentSizeFor(name);
  cachedstuff_info* target = LastOpenSegment(Globals->caches, name);
  if (target && FreeBytes(target) == 0) target = nullptr;
  if (!target) target = CreateCachedStuff(segment_size, name);
  uint32_t stored = 0;
  for (cachedstuff_info* s = target; s && stored < length; s = s->next) {
    if (HasName(s, name) && !s->closed) stored += AppendInto(s, bytes + stored, length - stored);
  }
  while (stored < length) {
    cachedstuff_info* segment = CreateCachedStuff(segment_size, name);
    if (!segment) break;
    stored += AppendInto(segment, bytes + stored, length - stored);
  }
  return stored;
}

uint32_t RAZAviZiredod::CopyFromCachedStuff(uint32_t limit, const char* name, char* buffer) {
  return CopyFromCachedStuff(limit, name, buffer, 0);
}

uint32_t RAZAviZiredod::CopyFromCachedStuff(uint32_t limit, const char* name, char* buffer,
                                            uint32_t start) {
  if (!Globals || !name || !buffer || limit == 0) return 0;
  uint32_t copied = 0;
  uint32_t skip = start;
  for (cachedstuff_info* s = Globals->caches; s && copied < limit; s = s->next) {
    const uint32_t bytes = HasName(s, name) ? ReadableBytes(s) : 0;
    if (bytes == 0) continue;
    if (skip >= bytes) {
      skip -= bytes;
      continue;
    }
    const uint32_t n = std::min(bytes - skip, limit - copied);
    std::memcpy(buffer + copied, s->buffer + skip, n);
    copied += n;
    skip = 0;
  }
  return copied;
}

uint32_t RAZAviZiredod::CopyFromCachedStuffToField(const char* name, uint32_t note_handle,
                                                   const char* item_name) {
  if (!Globals || !name || note_handle == 0 || !item_name) return 0;
  uint32_t total = 0;
  for (cachedstuff_info* s = Globals->caches; s; s = s->next) {
    const uint32_t bytes = HasName(s, name) ? ReadableBytes(s) : 0;
    if (bytes == 0) continue;
    if (plat::ItemAppend(note_handle, 0, item_name, uint16_t(std::strlen(item_name)),
                         plat::TYPE_TEXT, s->buffer, bytes) == 0) {
      total += bytes;
    }
  }
  return total;
}

cachedstuff_info* RAZAviZiredod::GetCacheBuffer(uint32_t room, const char* name) {
  // A segment never holds more than one segment's bytes: a larger room
  // cannot be given.
  if (!Globals || !NameIsStorable(name) || room == 0 || room > kSegmentSize) return nullptr;
  cachedstuff_info* found = nullptr;
  for (cachedstuff_info* s = Globals->caches; s; s = s->next) {
    if (HasName(s, name) && FreeBytes(s) >= room) found = s;
  }
  if (found) return found;
  const bool small = std::strcmp(name, kActOnText) == 0 && room <= kActOnTextSegment;
  return CreateCachedStuff(small ? kActOnTextSegment : kSegmentSize, name);
}

cachedstuff_info* RAZAviZiredod::GetNextCache(const char* name, cachedstuff_info* segment) {
  if (!Globals || !name) return nullptr;
  for (cachedstuff_info* s = segment ? segment->next : Globals->caches; s; s = s->next) {
    if (HasName(s, name)) return s;
  }
  return nullptr;
}

int RAZAviZiredod::CachedStuffExists(const char* name) {
  if (!name || !*name) return 0;
  return GetNextCache(name, nullptr) ? 1 : 0;
}

uint32_t RAZAviZiredod::LengthOfCachedStuff(const char* name) {
  uint32_t total = 0;
  for (cachedstuff_info* s = GetNextCache(name, nullptr); s; s = GetNextCache(name, s)) {
    total += ReadableBytes(s);
  }
  return total;
}

int RAZAviZiredod::MultibyteCharactersInCachedStuff(const char* name, uint32_t flag) {
  if (!name || !*name) return 0;
  plat::NlsInfo* info = ProcessCharsetInfo(this);
  for (cachedstuff_info* s = GetNextCache(name, nullptr); s; s = GetNextCache(name, s)) {
    if (s->replace_code && !flag) continue;
    const uint32_t bytes = ReadableBytes(s);
    const auto* text = reinterpret_cast<const unsigned char*>(s->buffer);
    for (uint32_t at = 0; at < bytes;) {
      uint16_t n = plat::NlsCharBytes(info, s->buffer + at, bytes - at);
      if (n == 0) n = 1;
      if (n > 1 && text[at] > 3 && text[at] != 20) return 1;
      at += n;
    }
  }
  return 0;
}

void RAZAviZiredod::RenameCachedStuff(const char* old_name, const char* new_name) {
  if (!Globals || !old_name || !*old_name || !new_name || !*new_name) return;
  if (!NameIsStorable(new_name)) return;
  for (cachedstuff_info* s = Globals->caches; s; s = s->next) {
    if (HasName(s, old_name)) StoreName(s, new_name);
  }
}

void RAZAviZiredod::ReplaceTrailingStringCachedStuff(const char* name, const char* old_text,
                                                     const char* new_text, uint32_t append) {
  if (!Globals || !name || !*name || !old_text || !*old_text || !new_text || !*new_text) return;
  const size_t length = std::strlen(old_text);
  if (std::strlen(new_text) != length) return;
  cachedstuff_info* last = LastSegment(Globals->caches, name);
  if (!last || !last->buffer || length >= last->capacity || length >= last->used) return;
  char* tail = last->buffer + ReadableBytes(last) - length;
  if (std::memcmp(tail, old_text, length) == 0) {
    std::memcpy(tail, new_text, length);
  } else if (append) {
    CopyToCachedStuff(uint32_t(length), name, new_text, 0);
  }
}

uint32_t RAZAviZiredod::TranslateFromCachedStuff(uint32_t limit, const char* name, char* buffer,
                                                 uint16_t charset) {
  if (!Globals || !name || !buffer || limit == 0) return 0;
  plat::NlsInfo* converter = nullptr;
  if (plat::NlsLoad(charset, &converter) != 0 || !converter) return 0;
  uint32_t written = 0;
  bool cut = false;
  for (cachedstuff_info* s = GetNextCache(name, nullptr); s && written < limit && !cut;
       s = GetNextCache(name, s)) {
    if (!s->capacity || !s->used || s->capacity > kSegmentSize || s->used > kSegmentSize ||
        !s->buffer) {
      continue;
    }
    // Output that does not fit is cut at a character boundary, and the text
    // ends there (later segments would leave a gap in it).
    written += ConvertPiece(s->buffer, ReadableBytes(s), buffer + written, limit - written,
                            converter, &cut);
    if (written < limit) buffer[written] = '\0';
  }
  plat::NlsUnload(converter);
  return written;
}

void RAZAviZiredod::CleanUpCachedStuff(const char* name) {
  if (!Globals) return;
  cachedstuff_info** link = &Globals->caches;
  while (*link) {
    cachedstuff_info* s = *link;
    if (name && !HasName(s, name)) {
      link = &s->next;
      continue;
    }
    *link = s->next;
    if (s->buffer) KavelDeallocate(this, __LINE__, __FILE__, s->buffer);
    delete s;
  }
}

void RAZAviZiredod::CleanUpPartialCachedStuff(cachedstuff_info* segment) {
  if (!Globals || !segment) return;
  for (cachedstuff_info** link = &Globals->caches; *link; link = &(*link)->next) {
    if (*link != segment) continue;
    *link = segment->next;
    if (segment->buffer) KavelDeallocate(this, __LINE__, __FILE__, segment->buffer);
    delete segment;
    return;
  }
}

char* RAZAviZiredod::GetOneSegBuffer() { return Globals ? Globals->one_segment : nullptr; }

int RAZAviZiredod::CopyFromOneSegBuffer(uint16_t count, char* destination) {
  if (!Globals || !destination || count == 0 || count >= kSegmentSize - 1) return 0;
  std::memcpy(destination, Globals->one_segment, count);
  return 1;
}
