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
#include "session/guarded.h"

namespace {

constexpr size_t kMaxNameLength = 15;
constexpr uint32_t kActOnTextSegment = 16351;
constexpr char kActOnText[] = "ActOnText";

// A name longer than a segment's name field holds would never be found again
// once cut, so every call that makes or renames segments refuses it.
bool NameIsStorable(const char* name) {
  return name && std::strlen(name) <= kMaxNameLength;
}

bool HasName(const cachedstuff_info* segment, const char* name) {
  // The comparison is case-sensitive and covers the closing zero, so "Body" does not match
  // "BodyText".
  return std::strncmp(segment->name, name, sizeof segment->name) == 0;
}

void StoreName(cachedstuff_info* segment, const char* name) {
  // The whole field is cleared first, so that a rename to a shorter name leaves no remains of the
  // longer one behind it.
  std::memset(segment->name, 0, sizeof segment->name);
  std::memcpy(segment->name, name, std::min(std::strlen(name), kMaxNameLength));
}

uint32_t SegmentSizeFor(const char* name) {
  return std::strcmp(name, kActOnText) == 0 ? kActOnTextSegment : kSegmentSize;
}

// Bytes of a segment that readers may take (the host sets `used` itself).
uint32_t ReadableBytes(const cachedstuff_info* segment) {
  if (!segment->buffer) return 0;
  // `used` may have been set beyond the buffer, so it is capped: 500 used bytes in a segment of
  // 400 read as 400.
  return std::min<uint32_t>(uint32_t{segment->used}, uint32_t{segment->capacity});  // copies: the record is packed
}

uint32_t FreeBytes(const cachedstuff_info* segment) {
  // The comparison comes before the subtraction because the values are unsigned: a `used` above
  // the capacity would otherwise wrap to a huge amount of room.
  return segment->buffer && segment->used < segment->capacity
             ? segment->capacity - segment->used
             : 0;
}

uint32_t AppendInto(cachedstuff_info* segment, const char* bytes, uint32_t length) {
  // Takes only what fits and returns that count; the caller carries on with the rest in another
  // segment.
  const uint32_t n = std::min(FreeBytes(segment), length);
  std::memcpy(segment->buffer + segment->used, bytes, n);
  segment->used += n;
  return n;
}

cachedstuff_info* LastOpenSegment(cachedstuff_info* head, const char* name) {
  cachedstuff_info* last = nullptr;
  // The walk goes on to the end of the list, because new text has to follow everything the cache
  // already holds; stopping at the first open segment could put it in the middle.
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

// Bytes of the character that begins with the `avail` bytes at p, though
// fewer than that may be at hand: an append may have split it between two
// segments.
uint32_t WholeCharBytes(const plat::NlsInfo* info, const char* p, uint32_t avail) {
  char probe[8];
  // With fewer than eight bytes at hand, a padded copy is measured, so that the call never looks
  // past the end of the segment. A result greater than `avail` tells the caller that the character
  // continues in the next segment.
  if (avail >= sizeof probe) return plat::NlsCharBytes(info, p, avail);
  std::memset(probe, 'x', sizeof probe);
  std::memcpy(probe, p, avail);
  return plat::NlsCharBytes(info, probe, sizeof probe);
}

// Converts the segments of a cache from LMBCS as one text: a character that
// an append split between two segments is converted whole. Output that does
// not fit is cut at a character boundary, and the text ends there.
class SegmentTranslator {
 public:
  SegmentTranslator(plat::NlsInfo* source_info, plat::NlsInfo* converter, char* out,
                    uint32_t limit)
      : source_info_(source_info), converter_(converter), out_(out), limit_(limit) {}

  bool Full() const { return cut_ || written_ >= limit_; }
  uint32_t Written() const { return written_; }

  // Works in two steps: first it completes the character carried over from the segment before,
  // then it converts the rest except for an unfinished character at the end, which it carries on.
  // If a three-byte character has one byte in the last segment, two bytes are taken from this one,
  // converted with the carried byte, and the remaining text starts after them.
  void Add(const char* text, uint32_t length) {
    if (carry_length_) {
      const uint32_t missing = WholeCharBytes(source_info_, carry_, carry_length_) - carry_length_;
      const uint32_t take = std::min(missing, length);
      std::memcpy(carry_ + carry_length_, text, take);
      carry_length_ += take;
      text += take;
      length -= take;
      // The segment was too short to complete the character; all its bytes are now in the carry
      // and the next segment goes on from there.
      if (take < missing) return;
      Convert(carry_, carry_length_);
      carry_length_ = 0;
    }
    const uint32_t tail = UnfinishedTail(text, length);
    Convert(text, length - tail);
    std::memcpy(carry_, text + length - tail, tail);
    carry_length_ = tail;
  }

  void Finish() {
    // No more segments follow, so bytes still carried are converted as they are instead of being
    // dropped. An empty carry does nothing.
    Convert(carry_, carry_length_);
    carry_length_ = 0;
  }

 private:
  // Bytes at the end of the text that begin a character it does not finish.
  uint32_t UnfinishedTail(const char* text, uint32_t length) const {
    uint32_t start = 0;
    // The scan runs from the beginning, since the start of the last character is known only by
    // stepping over those before it. Each step is at least one byte, so the loop ends even if a
    // character is measured as 0 bytes.
    for (uint32_t at = 0; at < length;) {
      start = at;
      at += std::max<uint16_t>(plat::NlsCharBytes(source_info_, text + at, length - at), 1);
    }
    const uint32_t tail = length - start;
    // Only a tail of at most 7 bytes is held back, so it fits into the carry; a longer one is
    // converted with the rest of the text.
    return tail < sizeof carry_ && WholeCharBytes(source_info_, text + start, tail) > tail ? tail : 0;
  }

  void Convert(const char* text, uint32_t length) {
    if (Full() || length == 0) return;
    // `produced` goes in as the room left in the output and comes back as the number of bytes
    // written.
    uint32_t produced = limit_ - written_;
    const plat::STATUS status =
        plat::NlsTranslate(text, length, out_ + written_, &produced,
                           plat::XLATE_SOURCE_IS_LMBCS | plat::XLATE_NO_NULL_TERMINATE, converter_);
    // A cut makes Full() true even when a few bytes are free. With 1 byte left and a two-byte
    // character next, a later one-byte character would otherwise slip in after the gap.
    cut_ = status == plat::ERR_TRUNCATED;
    // Any other failure adds nothing to the count: the output so far stays, and the next text is
    // written from the same position.
    if (status == 0 || cut_) written_ += std::min(produced, limit_ - written_);
    // The closing zero is written only while there is room and is not counted. A completely filled
    // buffer has none, so callers must go by the returned length.
    if (written_ < limit_) out_[written_] = '\0';
  }

  plat::NlsInfo* source_info_;
  plat::NlsInfo* converter_;
  char* out_;
  uint32_t limit_;
  uint32_t written_ = 0;
  bool cut_ = false;
  char carry_[8] = {};
  uint32_t carry_length_ = 0;
};

// The segment records are packed: links are read and written by value,
// never through a pointer to a field.
void AppendSegment(SessionGlobals* globals, cachedstuff_info* segment) {
  if (!globals->caches) {
    globals->caches = segment;
    return;
  }
  // New segments go to the end, so list order is creation order; the readers put a cache's text
  // together in that order.
  cachedstuff_info* last = globals->caches;
  while (last->next) last = last->next;
  last->next = segment;
}

// Takes the segment (which follows `previous`, or heads the list) off the
// list and frees it with its buffer.
void FreeSegment(RAZAviZiredod* session, SessionGlobals* globals, cachedstuff_info* previous,
                 cachedstuff_info* segment) {
  // The link around the segment is made before it is freed, because its `next` is needed for it.
  // Pointers to the segment that a caller still holds are invalid afterwards.
  if (previous) {
    previous->next = segment->next;
  } else {
    globals->caches = segment->next;
  }
  // The buffer comes from the session's pool and the record from new, so each goes back its own
  // way. A segment whose buffer could not be allocated has only the record.
  if (segment->buffer) KavelDeallocate(session, __LINE__, __FILE__, segment->buffer);
  delete segment;
}

}  // namespace

cachedstuff_info* RAZAviZiredod::CreateCachedStuff(uint32_t capacity, const char* name) {
  return Guarded(this, [&]() -> cachedstuff_info* {
    if (!Globals || !NameIsStorable(name)) return nullptr;
    auto* segment = new (std::nothrow) cachedstuff_info{};
    if (!segment) return nullptr;
    StoreName(segment, name);
    // The segment joins the list before it has a buffer. If the allocation fails, it stays there
    // with its name and no readable bytes until a clean-up frees it.
    AppendSegment(Globals, segment);
    // A one-byte request would get the pool's shared constant text, which the
    // host must be free to write into here.
    segment->buffer = static_cast<char*>(
        KavelAllocate(this, __LINE__, name, std::max<uint32_t>(capacity, 2), 1));
    // Capacity 0 also returns null, but leaves a named, empty segment in the list, which
    // CachedStuffExists reports as present. The capacity is set only after this check, so such a
    // segment offers no room.
    if (!segment->buffer || capacity == 0) return nullptr;
    segment->capacity = capacity;
    return segment;
  }, nullptr);
}

uint32_t RAZAviZiredod::CopyToCachedStuff(uint32_t length, const char* name, const char* bytes,
                                          uint16_t replace_code) {
  return Guarded(this, [&]() -> uint32_t {
    if (!Globals || !NameIsStorable(name) || !bytes || length == 0) return 0;
    if (replace_code) {
      // The earlier segments stay readable before the new one: the MIME
      // writers interleave text with attachment references this way.
      for (cachedstuff_info* s = Globals->caches; s; s = s->next) {
        // Closed segments take no more appended text, so whatever comes later lands behind the new
        // segment. Appending "A", then "B" with a replace code, then "C" gives three segments that
        // read in that order.
        if (HasName(s, name)) s->closed = 1;
      }
      cachedstuff_info* segment =
          length < UINT32_MAX ? CreateCachedStuff(length + 1, name) : nullptr;
      if (segment) {
        std::memcpy(segment->buffer, bytes, length);
        segment->buffer[length] = '\0';
        // The closing zero counts as used, so "abc" reads as 4 bytes and no free room is left.
        segment->used = segment->capacity;
        segment->closed = 1;
        segment->replace_code = replace_code;
        return length;
      }
    }
    const uint32_t segment_size = SegmentSizeFor(name);
    // Only the last open segment is continued. Room left in earlier ones stays unused, as filling
    // it would put the new text before older text.
    cachedstuff_info* target = LastOpenSegment(Globals->caches, name);
    if (target && FreeBytes(target) == 0) target = nullptr;
    if (!target) target = CreateCachedStuff(segment_size, name);
    uint32_t stored = 0;
    for (cachedstuff_info* s = target; s && stored < length; s = s->next) {
      if (HasName(s, name) && !s->closed) stored += AppendInto(s, bytes + stored, length - stored);
    }
    // The rest is spread over as many new segments as it needs. 40,000 bytes for a new "ActOnText"
    // cache fill two segments of 16,351 bytes and put 7,298 into a third.
    while (stored < length) {
      cachedstuff_info* segment = CreateCachedStuff(segment_size, name);
      // When no segment can be made, the part already stored stays in the cache, and the returned
      // count is below `length`.
      if (!segment) break;
      stored += AppendInto(segment, bytes + stored, length - stored);
    }
    return stored;
  }, 0);
}

uint32_t RAZAviZiredod::CopyFromCachedStuff(uint32_t limit, const char* name, char* buffer) {
  return Guarded(this, [&]() -> uint32_t {
    // Reads from the beginning; the overload with a start position does the work.
    return CopyFromCachedStuff(limit, name, buffer, 0);
  }, 0);
}

uint32_t RAZAviZiredod::CopyFromCachedStuff(uint32_t limit, const char* name, char* buffer,
                                            uint32_t start) {
  return Guarded(this, [&]() -> uint32_t {
    if (!Globals || !name || !buffer || limit == 0) return 0;
    uint32_t copied = 0;
    uint32_t skip = start;
    for (cachedstuff_info* s = Globals->caches; s && copied < limit; s = s->next) {
      const uint32_t bytes = HasName(s, name) ? ReadableBytes(s) : 0;
      if (bytes == 0) continue;
      // `start` counts across all readable bytes of the cache, not within one segment. With
      // segments of 100 and 50 bytes and a start of 120, the first is passed over, 20 remain to
      // skip, and up to 30 bytes come from the second.
      if (skip >= bytes) {
        skip -= bytes;
        continue;
      }
      const uint32_t n = std::min(bytes - skip, limit - copied);
      std::memcpy(buffer + copied, s->buffer + skip, n);
      copied += n;
      skip = 0;
    }
    // No closing zero is added, so the caller must use the count. A start at or beyond the end
    // gives 0.
    return copied;
  }, 0);
}

uint32_t RAZAviZiredod::CopyFromCachedStuffToField(const char* name, uint32_t note_handle,
                                                   const char* item_name) {
  return Guarded(this, [&]() -> uint32_t {
    if (!Globals || !name || note_handle == 0 || !item_name) return 0;
    uint32_t total = 0;
    for (cachedstuff_info* s = Globals->caches; s; s = s->next) {
      const uint32_t bytes = HasName(s, name) ? ReadableBytes(s) : 0;
      if (bytes == 0) continue;
      // Each segment is handed over in its own call. One that fails is left out of the total and
      // the next is still tried, so a total below LengthOfCachedStuff shows that something was not
      // written.
      if (plat::ItemAppend(note_handle, 0, item_name, uint16_t(std::strlen(item_name)),
                           plat::TYPE_TEXT, s->buffer, bytes) == 0) {
        total += bytes;
      }
    }
    return total;
  }, 0);
}

// Gives a caller a segment with at least `room` free bytes in one piece. The caller writes behind
// `used` and raises it itself, which is why the readers cap that value.
cachedstuff_info* RAZAviZiredod::GetCacheBuffer(uint32_t room, const char* name) {
  return Guarded(this, [&]() -> cachedstuff_info* {
    // A segment never holds more than one segment's bytes: a larger room
    // cannot be given.
    if (!Globals || !NameIsStorable(name) || room == 0 || room > kSegmentSize) return nullptr;
    cachedstuff_info* found = nullptr;
    for (cachedstuff_info* s = Globals->caches; s; s = s->next) {
      // The last fitting segment wins, so that the bytes come as late in the cache as the free
      // room allows.
      if (HasName(s, name) && FreeBytes(s) >= room) found = s;
    }
    if (found) return found;
    // "ActOnText" normally gets its own segment size, but a room above 16,351 bytes would not fit
    // there and takes kSegmentSize, which is enough after the check above.
    const bool small = std::strcmp(name, kActOnText) == 0 && room <= kActOnTextSegment;
    return CreateCachedStuff(small ? kActOnTextSegment : kSegmentSize, name);
  }, nullptr);
}

// Steps through one cache: null starts at the head of the list, and a segment continues behind it.
// The given segment must still be in the list, so fetch the next one before freeing it.
cachedstuff_info* RAZAviZiredod::GetNextCache(const char* name, cachedstuff_info* segment) {
  return Guarded(this, [&]() -> cachedstuff_info* {
    if (!Globals || !name) return nullptr;
    for (cachedstuff_info* s = segment ? segment->next : Globals->caches; s; s = s->next) {
      if (HasName(s, name)) return s;
    }
    return nullptr;
  }, nullptr);
}

int RAZAviZiredod::CachedStuffExists(const char* name) {
  return Guarded(this, [&]() -> int {
    if (!name || !*name) return 0;
    // Asks only for a segment of that name, so a cache whose segments hold no bytes exists too,
    // although its length is 0.
    return GetNextCache(name, nullptr) ? 1 : 0;
  }, 0);
}

uint32_t RAZAviZiredod::LengthOfCachedStuff(const char* name) {
  return Guarded(this, [&]() -> uint32_t {
    uint32_t total = 0;
    for (cachedstuff_info* s = GetNextCache(name, nullptr); s; s = GetNextCache(name, s)) {
      // Uses the same capped counts as the copying methods, so the sum is the size
      // CopyFromCachedStuff needs for the whole cache, without room for a closing zero.
      total += ReadableBytes(s);
    }
    return total;
  }, 0);
}

int RAZAviZiredod::MultibyteCharactersInCachedStuff(const char* name, uint32_t flag) {
  return Guarded(this, [&]() -> int {
    if (!name || !*name) return 0;
    plat::NlsInfo* info = ProcessCharsetInfo(this);
    // The looked-at segments are one text: `owed` bytes of a character begun
    // in an earlier segment open the next one.
    uint32_t owed = 0;
    for (cachedstuff_info* s = GetNextCache(name, nullptr); s; s = GetNextCache(name, s)) {
      // Without the flag, segments stored with a replace code are left out; `owed` then carries
      // over to the next segment that is looked at.
      if (s->replace_code && !flag) continue;
      const uint32_t bytes = ReadableBytes(s);
      const auto* text = reinterpret_cast<const unsigned char*>(s->buffer);
      // Skips the bytes that finish a character from before. If a two-byte character had only its
      // first byte in the last segment, `owed` is 1 and the scan starts at the second byte. A
      // segment shorter than `owed` is skipped whole and the remainder stays owed.
      uint32_t at = std::min(owed, bytes);
      owed -= at;
      while (at < bytes) {
        const uint32_t n = std::max<uint32_t>(WholeCharBytes(info, s->buffer + at, bytes - at), 1);
        // Characters of several bytes that begin with a byte from 0 to 3, or with 20, do not
        // count; the first other one settles the answer.
        if (n > 1 && text[at] > 3 && text[at] != 20) return 1;
        if (n > bytes - at) owed = n - (bytes - at);
        at += std::min(n, bytes - at);
      }
    }
    return 0;
  }, 0);
}

void RAZAviZiredod::RenameCachedStuff(const char* old_name, const char* new_name) {
  Guarded(this, [&] {
    if (!Globals || !old_name || !*old_name || !new_name || !*new_name) return;
    if (!NameIsStorable(new_name)) return;
    for (cachedstuff_info* s = Globals->caches; s; s = s->next) {
      // Every segment of the old name is renamed where it stands. If the new name is already in
      // use, both caches become one, read in list order.
      if (HasName(s, old_name)) StoreName(s, new_name);
    }
  });
}

void RAZAviZiredod::ReplaceTrailingStringCachedStuff(const char* name, const char* old_text,
                                                     const char* new_text, uint32_t append) {
  Guarded(this, [&] {
    if (!Globals || !name || !*name || !old_text || !*old_text || !new_text || !*new_text) return;
    const size_t length = std::strlen(old_text);
    // Old and new text must have the same length, so the replacement overwrites the tail in place
    // and `used` stays right.
    if (std::strlen(new_text) != length) return;
    // Unlike the search for appending, this one includes closed segments, since the end of the
    // text may lie in one of them.
    cachedstuff_info* last = LastSegment(Globals->caches, name);
    // The old text must be shorter than what the segment holds, which keeps `tail` inside the
    // buffer. Only this segment is compared, so a text split between two segments is not
    // recognized.
    if (!last || !last->buffer || length >= last->capacity || length >= last->used) return;
    char* tail = last->buffer + ReadableBytes(last) - length;
    if (std::memcmp(tail, old_text, length) == 0) {
      std::memcpy(tail, new_text, length);
    } else if (append) {
      // Code 0 makes this a plain append, which opens a new segment when the last one is closed or
      // full.
      CopyToCachedStuff(uint32_t(length), name, new_text, 0);
    }
  });
}

uint32_t RAZAviZiredod::TranslateFromCachedStuff(uint32_t limit, const char* name, char* buffer,
                                                 uint16_t charset) {
  return Guarded(this, [&]() -> uint32_t {
    if (!Globals || !name || !buffer || limit == 0) return 0;
    plat::NlsInfo* converter = nullptr;
    if (plat::NlsLoad(charset, &converter) != 0 || !converter) return 0;
    SegmentTranslator translator(ProcessCharsetInfo(this), converter, buffer, limit);
    for (cachedstuff_info* s = GetNextCache(name, nullptr); s && !translator.Full();
         s = GetNextCache(name, s)) {
      // A replacing segment holds its whole text, however long.
      if (!s->capacity || !s->used || !s->buffer) continue;
      translator.Add(s->buffer, ReadableBytes(s));
    }
    // Has to come before the converter is unloaded, because a character still carried is converted
    // here.
    translator.Finish();
    plat::NlsUnload(converter);
    return translator.Written();
  }, 0);
}

void RAZAviZiredod::CleanUpCachedStuff(const char* name) {
  Guarded(this, [&] {
    if (!Globals) return;
    cachedstuff_info* previous = nullptr;
    for (cachedstuff_info* s = Globals->caches; s;) {
      // The successor is read first, as the segment may be gone after this step.
      cachedstuff_info* next = s->next;
      // A null name matches every segment and so empties the whole list.
      if (!name || HasName(s, name)) {
        FreeSegment(this, Globals, previous, s);
      } else {
        // `previous` moves only past segments that stay; after a removal the same one precedes the
        // next segment.
        previous = s;
      }
      s = next;
    }
  });
}

void RAZAviZiredod::CleanUpPartialCachedStuff(cachedstuff_info* segment) {
  Guarded(this, [&] {
    if (!Globals || !segment) return;
    cachedstuff_info* previous = nullptr;
    for (cachedstuff_info* s = Globals->caches; s; previous = s, s = s->next) {
      // The segment is found by its address alone. A pointer that is not in this session's list is
      // never followed, and nothing happens.
      if (s == segment) {
        FreeSegment(this, Globals, previous, s);
        return;
      }
    }
  });
}

char* RAZAviZiredod::GetOneSegBuffer() {
  return Guarded(this, [&]() -> char* {
    return Globals ? OneSegmentBuffer(Globals) : nullptr;
  }, nullptr);
}

int RAZAviZiredod::CopyFromOneSegBuffer(uint16_t count, char* destination) {
  return Guarded(this, [&]() -> int {
    // Accepts 1 to kSegmentSize - 2 bytes. Exactly `count` bytes are copied, without adding a
    // closing zero.
    if (!Globals || !destination || count == 0 || count >= kSegmentSize - 1) return 0;
    std::memcpy(destination, OneSegmentBuffer(Globals), count);
    return 1;
  }, 0);
}
