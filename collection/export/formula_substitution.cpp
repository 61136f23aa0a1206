// Chunk-property calls and item references put into formula texts, and
// selection formulas read as true or false.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "collection/collection.h"
#include "collection/export/formula_substitution.h"
#include "collection/export/item_lists.h"
#include "format/statuses.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {

// Rewrites formula and template texts in place by putting chunk-property and item values where
// their calls stand, and evaluates selection formulas on a note. Both replacing loops work alike:
// they find a reference, fetch its raw value, let FittedValue escape or cut it to the room
// RoomForValue leaves, and have Splice move the tail and return where scanning resumes.
// EvaluateSelectionFormula substitutes first, then compiles and hands the computation to
// EvaluateCompiledSelection. GetViewFormula and the reserved-word test stand apart from that path.
constexpr uint16_t kPropertyNameMax = 63;
constexpr uint16_t kSelectionMax = 255;
// Larger than kSelectionMax so that values can outgrow the calls they replace: a formula of 255
// bytes may become a text of up to 510 bytes and its terminator.
constexpr uint16_t kSelectionCapacity = 511;

// Where an unescaped value may be cut at `limit` or before: between two
// characters, and not inside an entity ("&amp;") or a tag ("<p class=x>")
// that the cut would leave open.
size_t WholeValueLength(const std::string& value, size_t limit) {
  if (value.size() <= limit) return value.size();
  size_t n = plat::WholeCharacterLength(plat::NlsProcessInfo(), value, limit);
  const size_t amp = n ? value.rfind('&', n - 1) : std::string::npos;
  // The last "&" before the cut matters only if its ";" lies at or behind the cut. "a &amp; b"
  // with a limit of 4 finds "&" at 2 and ";" at 6, so the cut moves back to 2 and "a " remains.
  if (amp != std::string::npos) {
    size_t end = amp + 1;
    while (end < value.size() && (IsAsciiAlnum(value[end]) || value[end] == '#')) ++end;
    if (end >= n && end < value.size() && value[end] == ';') n = amp;
  }
  const size_t lt = n ? value.rfind('<', n - 1) : std::string::npos;
  // A "<" counts as a tag only before a letter, "/" or "!", so the one in "a < b" does not move
  // the cut. The search starts from the length the entity step left, so both corrections add up.
  if (lt != std::string::npos && lt + 1 < value.size()) {
    const char next = value[lt + 1];
    const bool tag = IsAsciiLetter(next) || next == '/' || next == '!';
    const size_t gt = value.find('>', lt);
    if (tag && gt != std::string::npos && gt >= n) n = lt;
  }
  return n;
}

std::string NullsAsLineFeeds(std::string value) {
  std::replace(value.begin(), value.end(), '\0', '\n');
  return value;
}

// The bytes a value may take in place of [at, at + removed) so that the
// text stays shorter than the capacity.
size_t RoomForValue(size_t length, size_t removed, uint16_t capacity) {
  // One byte is held back for the terminator. With capacity 511, length 100 and a call of 20
  // bytes, 80 bytes stay and the value may take 510 - 80 = 430.
  const size_t room = capacity > 0 ? capacity - 1u : 0;
  const size_t base = length - removed;
  return room > base ? room - base : 0;
}

// Replaces [at, at + removed) of the text by the value, which fits the room
// left (RoomForValue). The position after the value.
size_t Splice(char* text, size_t length, size_t at, size_t removed, const std::string& value) {
  const size_t rest = length - at - removed;
  // The tail moves before the value is written, as a longer value would overwrite it. Source and
  // target can overlap, hence memmove; the terminator is not part of the tail and is set
  // afterwards.
  std::memmove(text + at + value.size(), text + at + removed, rest);
  std::memcpy(text + at, value.data(), value.size());
  text[at + value.size() + rest] = '\0';
  return at + value.size();
}

// A value as it goes into the text, in at most `room` bytes: escaped (cut
// between escapes) or, for the plain and HTML text exports, unescaped with
// NULs as line feeds (cut between characters, entities and tags).
std::string FittedValue(const std::string& raw, bool escape, size_t room, int plain_text) {
  if (escape) return EscapedForTemplate(raw, room, plain_text);
  std::string value = NullsAsLineFeeds(raw);
  value.resize(WholeValueLength(value, room));
  return value;
}

// True only for a number or number range whose first number is not 0; errors, texts and results
// too short to hold a double count as false. The value starts with a two-byte type word, so a
// plain number lies at offset 2.
bool ResultIsTrue(const plat::FormulaResult& result) {
  if (result.is_error || !result.value) return false;
  const auto* bytes = static_cast<const uint8_t*>(plat::MemLock(result.value));
  bool truth = false;
  if (bytes && result.length >= 2 + sizeof(double)) {
    double number = 0;
    if (result.type == plat::TYPE_NUMBER) std::memcpy(&number, bytes + 2, sizeof number);
    if (result.type == plat::TYPE_NUMBER_RANGE && result.length >= 2 + 4 + sizeof(double))
      std::memcpy(&number, bytes + 2 + 4, sizeof number);  // list count and range count first
    truth = (result.type == plat::TYPE_NUMBER || result.type == plat::TYPE_NUMBER_RANGE) && number != 0;
  }
  plat::MemUnlock(result.value);
  return truth;
}

}  // namespace

std::string EscapedForTemplate(const std::string& value, size_t room, int plain_text) {
  const plat::NlsInfo* set = plat::NlsProcessInfo();
  std::string out;
  for (size_t at = 0; at < value.size();) {
    // The character's byte count comes first, so that a trailing byte of a multi-byte character
    // that equals a quote or backslash is not escaped on its own.
    const size_t bytes = plat::NlsCharBytes(set, value.data() + at, static_cast<uint32_t>(value.size() - at));
    const char c = value[at];
    std::string piece;
    if (bytes > 1) piece = value.substr(at, bytes);
    else if (c == '\0' || c == '\n') piece = plain_text ? "\\\\n" : "<br>";
    else if (c == '\t') piece = "\\\\t";
    else if ((c >= 1 && c <= 8) || c == 12 || c == 13) piece.clear();
    else if (c == '"' || c == '/' || c == '\\') piece = std::string("\\") + c;
    else piece = std::string(1, c);
    // Advances by at least one byte, or a count of 0 would keep the loop at the same place.
    at += std::max<size_t>(bytes, 1);
    // Stops at the first piece that does not fit instead of trying shorter ones behind it. With
    // room 2, a value of a, quote, b yields only "a", since the escaped quote needs two bytes.
    if (out.size() + piece.size() > room) break;
    out += piece;
  }
  return out;
}

uint16_t ReplaceChunkFunctions(RAZAviZiredod* session, KavelRTChunk* chunk, plat::NOTEHANDLE note, char* text,
                               uint16_t capacity, uint16_t format, int plain_text) {
  if (!text) return 0;
  size_t length = strnlen(text, capacity);
  // A text with no terminator inside the capacity is left untouched, as is any text when there is
  // no note or chunk to read from.
  if (length >= capacity || !note || !chunk) return static_cast<uint16_t>(length);
  size_t at = 0;
  // The ten characters up to the parenthesis need at least one more behind them, so a bare
  // "@ChunkStr(" at the very end stays as it is.
  while (at + 11 <= length && length < capacity) {
    const bool is_text = EqualNoCase(text + at, "@ChunkStr(", 10);
    const bool is_number = !is_text && EqualNoCase(text + at, "@ChunkNum(", 10);
    if (!is_text && !is_number) {
      ++at;
      continue;
    }
    size_t name_end = at + 10;
    while (name_end < length && text[name_end] != ')') ++name_end;
    std::string name(text + at + 10, std::min<size_t>(name_end - at - 10, kPropertyNameMax));
    // The closing parenthesis goes with the call. Without one, everything to the end of the text
    // is taken as the call.
    const size_t removed = (name_end < length ? name_end + 1 : length) - at;
    std::string value;
    if (is_number) {
      if (!name.empty() && FindChunkProperty(name.c_str())) {  // a property the chunk does not have inserts nothing
        char number[40];
        snprintf(number, sizeof number, "%g", chunk->GetPropertyNumber(name.c_str(), nullptr));
        value = number;
      }
    } else {
      // Room for the longest text a property answers: the value is cut to
      // the formula's room below, between whole characters.
      std::string raw(UINT16_MAX, '\0');
      if (!name.empty()) (void)chunk->GetPropertyText(name.c_str(), raw.data(), UINT16_MAX, nullptr, nullptr,  // a property that cannot be read gives an empty value
                                                     static_cast<const char*>(nullptr));
      raw.resize(std::strlen(raw.c_str()));
      // The quotes always fit: the call they replace is longer.
      const size_t room = RoomForValue(length, removed, capacity);
      // Two bytes of the room are reserved for the quotes added next, so an unreadable or empty
      // property still leaves an empty string literal in the formula. Bits 4 and 8 of the format
      // switch escaping off.
      value = FittedValue(raw, !(format & 12), room >= 2 ? room - 2 : 0, plain_text);
      value.insert(0, 1, '"').push_back('"');
    }
    if (value.size() > RoomForValue(length, removed, capacity)) value.clear();  // a number that does not fit whole
    // Scanning goes on behind the inserted value, so a value that itself contains "@ChunkStr(" is
    // not expanded again.
    at = Splice(text, length, at, removed, value);
    length = std::strlen(text);
  }
  (void)session;
  return static_cast<uint16_t>(length);
}

uint16_t ReplaceItemReferences(RAZAviZiredod* session, plat::NOTEHANDLE note, char* text, uint16_t capacity,
                               uint16_t format, int plain_text) {
  if (!text) return 0;
  size_t length = strnlen(text, capacity);
  if (length >= capacity || !note) return static_cast<uint16_t>(length);
  size_t at = 0;
  while (at + 2 < length && length < capacity) {
    if (!(text[at] == '$' && text[at + 1] == '$' && IsAsciiAlnum(text[at + 2]))) {
      ++at;
      continue;
    }
    // The name ends at the first byte that is no ASCII letter or digit, or when the reference
    // reaches 63 bytes, its two dollar signs included.
    size_t end = at + 2;
    while (end < length && end - at < 63 && IsAsciiAlnum(text[end])) ++end;
    const std::string reference(text + at, end - at);
    // The session's return area serves as scratch space here, so whatever it held before the call
    // is overwritten; the value is copied out before the splice.
    char* area = session->ReturnArea;
    uint16_t got = plat::ItemGetText(note, reference.c_str(), area, kItemValueMax + 1 > 65535 ? 65535 : kItemValueMax + 1);
    bool escape = false;
    // An item named with the dollar signs wins and goes in unescaped. Only if it gives no text is
    // the name without them converted, with ";" between list values, and then escaped. If both are
    // empty, the reference vanishes.
    if (got == 0) {
      got = static_cast<uint16_t>(plat::ItemConvertToText(note, reference.c_str() + 2, area, kItemValueMax + 1, ";"));
      escape = true;
    }
    const std::string value =
        FittedValue(std::string(area, got), escape && !(format & 12), RoomForValue(length, end - at, capacity), plain_text);
    at = Splice(text, length, at, end - at, value);
    length = std::strlen(text);
  }
  return static_cast<uint16_t>(length);
}

int EvaluateSelectionFormula(RAZAviZiredod* session, KavelRTChunk* chunk, plat::NOTEHANDLE note,
                             const char* formula, uint16_t format, int plain_text, uint16_t) {
  if (!chunk || !note) return 0;
  // No formula means no restriction, so the note is selected; a formula that substitution leaves
  // empty is treated the same way below. One that does not compile or start selects nothing.
  if (!formula || !*formula) return 1;
  char text[kSelectionCapacity + 1] = {};
  std::memcpy(text, formula, strnlen(formula, kSelectionMax));
  const uint16_t length = ReplaceChunkFunctions(session, chunk, note, text, kSelectionCapacity, format, plain_text);
  if (length == 0) return 1;
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  if (plat::FormulaCompile(text, length, &compiled, &compiled_length) != 0) return 0;
  plat::FORMULAHANDLE compute = 0;
  const plat::STATUS started = plat::FormulaComputeStart(plat::MemLock(compiled), compiled_length, &compute);
  // The compiled block is released before the start status is tested, so the failing path gives it
  // back too.
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  if (started != 0) return 0;
  const int truth = EvaluateCompiledSelection(session, note, compute);
  (void)plat::FormulaComputeEnd(compute);  // a release
  return truth;
}

// The computation stays open and belongs to the caller, which can evaluate it on further notes
// before ending it. Only the result's memory is freed here, and a failing evaluation counts as
// false.
int EvaluateCompiledSelection(RAZAviZiredod*, plat::NOTEHANDLE note, plat::FORMULAHANDLE compute) {
  if (!note || !compute) return 0;
  plat::FormulaResult result{};
  if (plat::FormulaComputeEvaluate(compute, note, &result) != 0) return 0;
  const bool truth = ResultIsTrue(result);
  if (result.value) plat::MemFree(result.value);
  return truth ? 1 : 0;
}

plat::STATUS GetViewFormula(RAZAviZiredod* /*session*/, plat::DBHANDLE db, const char* view_name, char* buffer,
                            uint16_t size, int as_text) {
  if (!db || !view_name || !*view_name || !buffer) return kStatusBadInput;
  plat::NOTEID id = 0;
  plat::STATUS status = LookUpViewNote(db, view_name, &id);
  if (status == plat::ERR_NOTE_NOT_FOUND) return kStatusBadInput;  // no such view
  if (status) return status;
  plat::NOTEHANDLE note = 0;
  status = plat::NoteOpen(db, id, 0, &note);
  if (status) return status;
  plat::ItemRef item{};
  status = plat::ItemFind(note, "$Formula", 8, &item);
  if (status == 0 && item.type != plat::TYPE_FORMULA) status = kStatusWrongItemType;
  // The item length includes the two-byte type word, which is not copied. A compiled formula may
  // fill the buffer to its last byte.
  if (status == 0 && item.length - 2 > size) status = kStatusValueTooLarge;
  if (status == 0) {
    std::memset(buffer, 0, size);
    const auto* value = static_cast<const char*>(plat::LockBlock(item.value)) + 2;
    if (!as_text) {
      std::memcpy(buffer, value, item.length - 2);
    } else {
      plat::DHANDLE decompiled = 0;
      uint32_t text_length = 0;
      status = plat::FormulaDecompile(value, item.length - 2, &decompiled, &text_length);
      if (status == 0) {
        // Strictly shorter than the buffer, so that at least one of the zeros set above remains as
        // the terminator.
        if (text_length < size) std::memcpy(buffer, plat::MemLock(decompiled), text_length);
        plat::MemUnlock(decompiled);
        plat::MemFree(decompiled);
      }
    }
    plat::UnlockBlock(item.value);
  }
  plat::NoteClose(note);
  return status;
}

bool IsJavaScriptReservedWord(const char* name) {
  static const char* const kWords[] = {
      "Infinity", "NaN", "abstract", "arguments", "boolean", "break", "byte", "case", "catch", "char",
      "class", "const", "continue", "debugger", "default", "delete", "do", "double", "else", "enum",
      "eval", "export", "extends", "false", "final", "finally", "float", "for", "function", "goto",
      "if", "implements", "import", "in", "instanceof", "int", "interface", "let", "long", "native",
      "new", "null", "package", "private", "protected", "public", "return", "short", "static", "super",
      "switch", "synchronized", "this", "throw", "throws", "transient", "true", "try", "typeof", "var",
      "void", "volatile", "while", "with", "yield"};
  if (!name) return false;
  // The list must stay in strcmp order, capitals first, because the search gives up at the first
  // word greater than the name: "cat" passes "case" and ends at "catch". A word added out of order
  // could be missed. Case counts.
  for (const char* word : kWords) {
    const int order = std::strcmp(word, name);
    if (order == 0) return true;
    if (order > 0) return false;
  }
  return false;
}
