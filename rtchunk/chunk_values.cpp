// Values read from and set on a chunk: its text, statistics, digests, table
// and target properties, encoded graphics, HTML attributes and cell borders.
// Each is one engine request whose answer the session holds.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_levels.h"
#include "rtchunk/chunk_requests.h"
#include "session/session.h"

namespace {

// One byte of the return area is kept for the terminating zero.
constexpr uint32_t kTextValueMax = kReturnAreaSize - 1;  // 65,341
// Taken when the caller of GetEncodedValue gives 0 as the maximum.
constexpr uint16_t kDefaultEncodedSize = 4096;
constexpr uint16_t kSmallestEncodedSize = 128;
constexpr uint16_t kTableType = 1;
// The property IDs the value requests name as their method code.
constexpr uint32_t kTextProperty = 2332;
constexpr uint32_t kTextMD5Property = 2650;
constexpr uint32_t kRichTextMD5Property = 2651;

// Both parts must be reset: some methods hand out the area as text, others trust the length.
// Without this, a request that writes nothing would seem to give the previous answer.
void ClearAnswer(RAZAviZiredod* session) {
  session->ReturnArea[0] = '\0';
  session->ReturnLength = 0;
}

// Status is not cleared here, so a method that reports the status of its own request must clear it
// before the call.
void Send(KavelRTChunk* chunk, uint16_t action, uint32_t n1, uint32_t n2, const char* text1, const char* text2,
          const char* sub_definition) {
  chunk->AlterRichText(action, n1, n2, 0, 0, const_cast<char*>(text1), const_cast<char*>(text2), sub_definition,
                       nullptr);
}

// HTML attribute codes 1 to 6, 0 for any other name.
uint16_t AttributeCode(const char* name) {
  // The order is the code: CLASS stands at index 2 and gives 3. The loop's bound of 6 must follow
  // the number of names.
  static constexpr const char* kNames[] = {"NAME", "ID", "CLASS", "STYLE", "TITLE", "OTHER"};
  const size_t n = std::strlen(name);
  for (uint16_t i = 0; i < 6; ++i)
    if (EqualsNoCase(name, n, kNames[i], std::strlen(kNames[i]))) return uint16_t(i + 1);
  return 0;
}

// An attribute name the chunk does not know: nothing is read or written,
// and the chunk tells so rather than keep the status of its last request.
void RefuseAttributeName(KavelRTChunk* chunk) {
  chunk->Status = kStatusBadArgument;
  chunk->Error = kStatusMissingArgument;
}

// Case does not matter. A null or unknown target gives 0 and the request still goes out, whereas
// an unknown attribute name is refused.
uint16_t AttributeTarget(const char* target) {
  if (!target) return 0;
  const size_t n = std::strlen(target);
  if (EqualsNoCase(target, n, "Table", 5)) return 1;
  if (EqualsNoCase(target, n, "Cell", 4)) return 2;
  return 0;
}

// The answer of the return area: the bytes of its result length, terminated.
char* TerminatedAnswer(RAZAviZiredod* session) {
  // The cap keeps the terminator inside the area: a length of 65,342 or more puts the zero at
  // index 65,341. The pointer returned is the session's own buffer, so a caller must use or copy
  // the text before another request reuses it.
  const uint32_t length = session->ReturnLength < kReturnAreaSize ? session->ReturnLength : kTextValueMax;
  session->ReturnArea[length] = '\0';
  return session->ReturnArea;
}

}  // namespace

// Copies the answer into the caller's buffer and returns its length in bytes without the
// terminator. The size includes that terminator, so a size of 10 leaves room for at most 9 bytes
// of text.
uint32_t KavelRTChunk::GetTextValue(const char* sub_definition, char* buffer, uint32_t size, int mode,
                                    const char* options) {
  return Guarded(this, [&]() -> uint32_t {
    if (!buffer || !size) return 0;
    buffer[0] = '\0';
    ClearAnswer(Session);
    Session->ScratchText1[0] = '\0';
    Send(this, kActionTextRead, kTextProperty, uint32_t(mode), options, nullptr, sub_definition);
    uint32_t limit = size - 1;
    if (limit > kTextValueMax) limit = kTextValueMax;
    // A text longer than the buffer is cut between two characters.
    const uint32_t length = uint32_t(plat::WholeCharacterLength(
        plat::CS_LMBCS, std::string_view(Session->ReturnArea, Session->ReturnLength), limit));
    // The length is at most size - 1, so the zero written after the copy still fits the buffer.
    std::memcpy(buffer, Session->ReturnArea, length);
    buffer[length] = '\0';
    return length;
  }, 0);
}

uint16_t KavelRTChunk::SetTextValue(const char* sub_definition, const char* text, uint16_t length,
                                    const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    // The method acts on a sub-definition only; without one nothing changes,
    // and the caller is told so.
    if (!sub_definition || !*sub_definition) {
      Status = kStatusMissingArgument;
      return Status;
    }
    // A null text counts as an empty one: the request is still sent, with 0 bytes.
    if (!text) text = "";
    const uint32_t own = uint32_t(std::strlen(text));
    uint32_t bytes = own;
    // The given length counts characters, the request wants bytes. A length of 0 skips the
    // conversion and means the whole text; a failed conversion falls back to the same, undoing
    // whatever it left in bytes.
    if (length && plat::NlsStringBytes(ProcessCharsetInfo(Session), text, own, length, &bytes)) bytes = own;
    Status = 0;
    Send(this, kActionSetText, kTextProperty, bytes, text, options, sub_definition);
    return Status;
  });
}

// The number comes back in TargetFirstRecord, the counter that locate requests also use. It is
// cleared first, so a request that sets nothing answers 0, and any located record number held
// there is lost.
int32_t KavelRTChunk::GetRichTextStat(uint16_t kind) {
  return Guarded(this, [&]() -> int32_t {
    SessionGlobals* g = Session->Globals;
    g->TargetFirstRecord = 0;
    Send(this, kActionTextStatistics, kind, 0, nullptr, nullptr, nullptr);
    return int32_t(g->TargetFirstRecord);
  }, 0);
}

// Returns a status, not the digest, and ignores its argument.
uint16_t KavelRTChunk::GetTextMD5(const char*) {
  return Guarded(this, [&]() -> uint16_t {
    ClearAnswer(Session);
    Send(this, kActionTextMD5, kTextMD5Property, 0, nullptr, nullptr, nullptr);
    // Only running out of memory is reported. Every other status becomes 0, so a return of 0 does
    // not prove that a digest was made.
    Status = Status == kStatusOutOfMemory ? kStatusOutOfMemory : 0;
    return Status;
  });
}

uint16_t KavelRTChunk::GetRichTextMD5(const char*) {
  return Guarded(this, [&]() -> uint16_t {
    ClearAnswer(Session);
    Send(this, kActionRichTextMD5, kRichTextMD5Property, 0, nullptr, nullptr, nullptr);
    Status = Status == kStatusOutOfMemory ? kStatusOutOfMemory : 0;
    return Status;
  });
}

char* KavelRTChunk::GetTableProperties(uint16_t index, int flag, const char* sub_definition) {
  return Guarded(this, [&]() -> char* {
    ClearAnswer(Session);
    // The scratch texts are emptied along with the answer, so nothing from earlier calls is in
    // them when the request runs.
    Session->ScratchText1[0] = Session->ScratchText2[0] = Session->ScratchText3[0] = '\0';
    Send(this, kActionGetTableProperties, index, uint32_t(flag), nullptr, nullptr, sub_definition);
    return TerminatedAnswer(Session);
  }, nullptr);
}

char* KavelRTChunk::GetTableProperties(const char* property_name) {
  return Guarded(this, [&]() -> char* {
    // The name is turned into an index among the table properties, and the other overload does the
    // rest with no flag and no sub-definition.
    return GetTableProperties(FindPropertyValueIndex(kTableType, property_name), 0, nullptr);
  }, nullptr);
}

// Asks for the properties of the given element type. With a property name, the answer is then cut
// down in place to that property's value; without one, the whole property text is returned.
char* KavelRTChunk::GetTargetProperties(const char* element_type, const char* property_name) {
  return Guarded(this, [&]() -> char* {
    ClearAnswer(Session);
    Session->ScratchText1[0] = '\0';
    if (!element_type) return Session->ReturnArea;
    const int16_t type = ChunkTypeFromPrefix(element_type);
    // An unknown element type sends no request. The area was cleared above, so the caller gets an
    // empty text and not null.
    if (type < 0) return Session->ReturnArea;
    const uint16_t index = FindPropertyValueIndex(type, property_name);
    Send(this, kActionGetTargetProperties, index, uint16_t(type), nullptr, nullptr, nullptr);
    char* answer = TerminatedAnswer(Session);
    if (!property_name || !*property_name) return answer;
    char* key = Session->ScratchText2;
    // The equals sign is part of the key: for the property WIDTH the search is for "WIDTH=".
    std::snprintf(key, kScratchTextSize, "%s=", property_name);
    // The value may be as long as the property text (a long HTML style),
    // longer than an option value of a caller's option string.
    const uint16_t room = uint16_t(std::strlen(answer));
    // The value is built in a buffer of its own because the answer is both the source and the
    // destination. It holds as many bytes as the answer plus a zero, so the value can be copied
    // back over the answer.
    std::string value(size_t(room) + 1, '\0');
    GetOptionValueN(answer, key, value.data(), room);
    const size_t length = std::strlen(value.c_str());
    std::memcpy(answer, value.c_str(), length + 1);
    // The length must follow the shortened text: an answer "WIDTH=120" cut to "120" leaves 3, not
    // 9.
    Session->ReturnLength = uint16_t(length);
    return answer;
  }, nullptr);
}

// Returns null both for a maximum that is too small and for an answer of no length, unlike the
// methods above that return an empty text.
char* KavelRTChunk::GetEncodedValue(uint16_t approximate_maximum, uint16_t object_to_encode, uint16_t encoding) {
  return Guarded(this, [&]() -> char* {
    ClearAnswer(Session);
    Error = 0;
    uint32_t size = approximate_maximum ? approximate_maximum : kDefaultEncodedSize;
    // With the default and this cap, 0 becomes 4096 and 65,535 becomes 65,341. A maximum of 100 is
    // below the smallest size and ends the call before any request.
    if (size > kTextValueMax) size = kTextValueMax;
    if (size < kSmallestEncodedSize) return nullptr;
    // Values outside the known choices are not refused: the object falls back to 0 here, and the
    // encoding does so below.
    if (object_to_encode != 1) object_to_encode = 0;
    if (encoding != 1 && encoding != 2) encoding = 0;
    AlterRichText(kActionGetEncodedValue, size, object_to_encode, encoding, 0, nullptr, nullptr, nullptr, nullptr);
    return Session->ReturnLength > 0 ? TerminatedAnswer(Session) : nullptr;
  }, nullptr);
}

char* KavelRTChunk::GetHTMLValue(const char* tag_name, const char* target) {
  return Guarded(this, [&]() -> char* {
    ClearAnswer(Session);
    Error = 0;
    const uint16_t code = tag_name ? AttributeCode(tag_name) : 0;
    // Code 0 covers a null name as well as an unknown one. The caller gets an empty text, so only
    // Status and Error tell this from an attribute without a value.
    if (!code) {
      RefuseAttributeName(this);
      return Session->ReturnArea;
    }
    Send(this, kActionGetHTMLValue, code, AttributeTarget(target), tag_name, nullptr, nullptr);
    return TerminatedAnswer(Session);
  }, nullptr);
}

void KavelRTChunk::SetHTMLValue(const char* tag_name, const char* value, const char* target) {
  Guarded(this, [&] {
    ClearAnswer(Session);
    Error = 0;
    const uint16_t code = tag_name ? AttributeCode(tag_name) : 0;
    if (!code) {
      RefuseAttributeName(this);
      return;
    }
    // A null value is sent as an empty text, so the engine is never given a null value here.
    Send(this, kActionSetHTMLValue, code, AttributeTarget(target), tag_name, value ? value : "", nullptr);
  });
}

char* KavelRTChunk::GetCellBorder(const char* edge) {
  return Guarded(this, [&]() -> char* {
    ClearAnswer(Session);
    Error = 0;
    uint16_t side = 0;
    // Only the first letter counts, in either case, so "Left" and "l" both give 1. A null, empty
    // or unknown edge leaves side 0, and the request is sent all the same.
    switch (edge ? AsciiLower(edge[0]) : 0) {
      case 'l': side = 1; break;
      case 'r': side = 2; break;
      case 't': side = 3; break;
      case 'b': side = 4; break;
      default: break;
    }
    Send(this, kActionGetCellBorder, side, 0, nullptr, nullptr, nullptr);
    return TerminatedAnswer(Session);
  }, nullptr);
}
