// What the table, graphic, attachment and field value tests share: asking
// and setting through the chunk's gateway, and the records they build.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "platform/formula.h"
#include "platform/memory.h"
#include "richtext/engine/action_values.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {

using testsupport::ByteWriter;
using testsupport::HeaderForm;

// A second byte of 0xFF marks a two-byte signature, so 8A FF gives 0xFF8A. Otherwise the first
// byte alone is the signature, and 99 followed by anything else gives 153. The record must hold at
// least two bytes.
inline uint16_t SigOf(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
// Low byte first, so 34 12 reads as 0x1234. Reading past the end throws instead of giving 0.
inline uint16_t WordAt(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }
inline uint32_t DwordAt(const Bytes& r, size_t at) { return WordAt(r, at) | uint32_t(WordAt(r, at + 2)) << 16; }

// Returns copies in stream order, so the result outlives the input; it is empty when nothing
// matches.
inline std::vector<Bytes> OfSignature(const std::vector<Bytes>& records, uint16_t signature) {
  std::vector<Bytes> out;
  for (const Bytes& r : records)
    if (SigOf(r) == signature) out.push_back(r);
  return out;
}

inline std::string CompiledFormula(const char* formula) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  EXPECT_EQ(plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &handle, &length), 0);
  // Copied by length while the memory is locked, as compiled bytes may contain zeros. The string
  // then owns its data and the handle can be unlocked and freed.
  std::string out(static_cast<const char*>(plat::MemLock(handle)), length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return out;
}

// A graphic (153): destination width and height, resize word, flags.
inline Bytes Graphic(uint16_t width, uint16_t height, bool resized, uint8_t flags = 0) {
  ByteWriter w;
  // With the six-byte long header in front, the width lands at byte 6, the height at 8, the resize
  // word at 22 and the flags at 25.
  w.U16(width).U16(height).Zeros(12).U16(resized ? 1 : 0).U8(2).U8(flags).U16(0);
  return testsupport::Record(153, w.Take(), HeaderForm::Long);
}

// An image header (125): type, width, height, data size, segment count.
inline Bytes ImageHeader(uint16_t type, uint16_t width, uint16_t height, uint32_t size, uint32_t segments) {
  ByteWriter w;
  // Size and segment count are written as given, so the caller must keep them in step with the
  // segments it adds.
  w.U16(type).U16(width).U16(height).U32(size).U32(segments).Zeros(6);
  return testsupport::Record(125, w.Take(), HeaderForm::Long);
}

// Writes the data size and then that size rounded up to even: three bytes of data give 3 and 4.
inline Bytes ImageSegment(const std::string& data) {
  ByteWriter w;
  w.U16(uint16_t(data.size())).U16(uint16_t(data.size() + (data.size() & 1))).Text(data);
  return testsupport::Record(124, w.Take(), HeaderForm::Long);
}

inline Bytes AltText(const std::string& text) {
  ByteWriter w;
  w.U16(uint16_t(text.size())).Zeros(6).Text(text);
  return testsupport::Record(0xFFCA, w.Take());
}

// A resource record 0xFFF6 naming an image resource (type 3, class 19).
inline Bytes ImageResource(const std::string& name, bool formula) {
  ByteWriter w;
  // The formula flag changes only the first number; the name is written as passed, so a formula
  // must come already compiled.
  w.U32(formula ? 1 : 0).U16(3).U16(19).U16(uint16_t(name.size())).U16(0).U16(0).Zeros(8).Zeros(8).Text(name);
  return testsupport::Record(0xFFF6, w.Take());
}

// A file hotspot (0xFFA9 or 0xFFAD, kind 4) holding the names given.
inline Bytes FileHotspot(const std::string& data, uint16_t kind = 4, uint16_t signature = 0xFFA9) {
  ByteWriter w;
  // The data goes in by its size, so the caller supplies the zero byte that ends each name.
  w.U16(kind).U32(8).U16(uint16_t(data.size())).Text(data);
  return testsupport::Record(signature, w.Take());
}

// A field record (0xFF8A) with its name, keyword choices and font.
struct FieldSpec {
  uint16_t flags = 0;
  uint16_t type = 1280;
  std::string name = "Title";
  std::string choices;  // the whole keyword-choice part
  uint32_t font = 0x0A000001;
};
inline Bytes FieldRecordOf(const FieldSpec& f) {
  ByteWriter w;
  // The four zero words land at bytes 22 to 28 of the record, behind a four-byte header. The name
  // length follows at 30 and the choice length at 34. For "Colour" the name fills bytes 36 to 41
  // and the choices start at 42.
  w.U16(f.flags).U16(f.type).Zeros(10).U32(f.font).U16(0).U16(0).U16(0).U16(0);
  w.U16(uint16_t(f.name.size())).U16(0).U16(uint16_t(f.choices.size()));
  w.Text(f.name).Text(f.choices);
  return testsupport::Record(0xFF8A, w.Take());
}
inline Bytes FieldExtension(uint32_t flags1, uint32_t flags2) {
  ByteWriter w;
  w.U32(flags1).U32(flags2).Zeros(24);
  return testsupport::Record(0xFFB0, w.Take());
}
// A keyword-choice part: count, lengths, texts.
inline std::string ChoiceList(const std::vector<std::string>& choices) {
  // "Red|r" and "Green|g" give the words 2, 5 and 7, then "Red|rGreen|g" with no separator, 18
  // bytes in all. The lengths alone tell the texts apart.
  std::string out;
  auto word = [&](uint16_t v) { out.push_back(char(v & 0xFF)), out.push_back(char(v >> 8)); };
  word(uint16_t(choices.size()));
  for (const std::string& c : choices) word(uint16_t(c.size()));
  for (const std::string& c : choices) out += c;
  return out;
}

// The records between a text "before" and a text "after".
inline CdStream Around(std::initializer_list<Bytes> records) {
  CdStream body{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                testsupport::TextRecord("before")};
  for (const Bytes& r : records) body.Add(r);
  return body.Add(testsupport::TextRecord("after"));
}

class ValuesTest : public EngineTest {
 protected:
  uint16_t Ask(const char* definition, uint16_t code, int32_t n1 = 0, int32_t n2 = 0, const char* t1 = nullptr,
               const char* t2 = nullptr, int32_t n3 = 0) {
    KavelRTChunk* chunk = Chunk(definition);
    // The return area and scratch texts are emptied first, so that what a test reads afterwards
    // cannot be left over from an earlier call.
    session_.ReturnArea[0] = 0;
    session_.ReturnLength = 0;
    session_.ScratchText1[0] = session_.ScratchText2[0] = session_.ScratchText3[0] = 0;
    session_.Globals->TargetFirstRecord = 0;
    last_ = chunk;
    // The numbers are passed as unsigned, so -1 arrives as 0xFFFFFFFF.
    chunk->AlterRichText(code, uint32_t(n1), uint32_t(n2), uint32_t(n3), 0, const_cast<char*>(t1),
                         const_cast<char*>(t2), nullptr, nullptr);
    return chunk->Status;
  }
  // Passes the text as the first text and its length as the second number, which leaves only the
  // first number to the caller.
  uint16_t Set(const char* definition, uint16_t code, const std::string& text, int32_t n1 = 0) {
    return Ask(definition, code, n1, int32_t(text.size()), text.c_str());
  }
  // Returns a copy, so the answer survives the next Ask, which clears the buffer.
  std::string Scratch1() const { return session_.ScratchText1; }
  std::string Scratch3() const { return session_.ScratchText3; }
  KavelRTChunk* last_ = nullptr;
};

}  // namespace enginetest
