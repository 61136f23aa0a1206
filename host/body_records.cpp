// The few stored records the demo writes: a paragraph definition, paragraph
// references, paragraphs and text runs, little-endian and packed.
#include <cstdint>
#include <cstring>

#include "host/host.h"

namespace host {
namespace {

constexpr uint16_t kParagraphSignature = 129;       // byte-form header
constexpr uint16_t kPabReferenceSignature = 131;    // byte-form header
constexpr uint16_t kPabDefinitionSignature = 0xFF82;
constexpr uint16_t kTextSignature = 0xFF85;
constexpr uint16_t kPabDefinitionSize = 70;
constexpr uint16_t kBodyPabId = 1;
// Font ID: face 1 (sans serif), no attributes, colour 0, 10 points.
constexpr uint32_t kBodyFont = 1u | 0u << 8 | 0u << 16 | 10u << 24;

void PutWord(std::string& out, uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void PutDword(std::string& out, uint32_t v) {
  PutWord(out, static_cast<uint16_t>(v));
  PutWord(out, static_cast<uint16_t>(v >> 16));
}

// A stored record is followed by a pad byte when its length is odd.
void EndRecord(std::string& out) {
  if (out.size() % 2 != 0) out += '\0';
}

void PutByteHeader(std::string& out, uint16_t signature, uint8_t length) {
  out += static_cast<char>(signature);
  out += static_cast<char>(length);
}

void PutPabDefinition(std::string& out) {
  const size_t start = out.size();
  PutWord(out, kPabDefinitionSignature);
  PutWord(out, kPabDefinitionSize);
  PutWord(out, kBodyPabId);
  out.append(2 * 4, '\0');  // justification left, single spacing, no space before or after
  PutWord(out, 1440);        // left margin, twips
  PutWord(out, 0);           // right margin
  PutWord(out, 1440);        // first-line left margin
  PutWord(out, 0);           // no tab stops
  PutWord(out, 720);         // tab interval
  out.append(2 * 19, '\0');
  PutWord(out, 0x0100);      // flags
  PutDword(out, 0);          // tab types
  PutWord(out, 0x0494);      // second flags
  out.resize(start + kPabDefinitionSize, '\0');
  EndRecord(out);
}

void PutPabReference(std::string& out) {
  PutByteHeader(out, kPabReferenceSignature, 4);
  PutWord(out, kBodyPabId);
  EndRecord(out);
}

void PutParagraph(std::string& out) {
  PutByteHeader(out, kParagraphSignature, 2);
  EndRecord(out);
}

void PutText(std::string& out, const std::string& text) {
  PutWord(out, kTextSignature);
  PutWord(out, static_cast<uint16_t>(8 + text.size()));
  PutDword(out, kBodyFont);
  out += text;
  EndRecord(out);
}

}  // namespace

std::string BuildTextBody(const std::vector<std::string>& paragraphs) {
  std::string out;
  PutPabDefinition(out);
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) PutParagraph(out);
    PutPabReference(out);
    PutText(out, paragraphs[i]);
  }
  return out;
}

}  // namespace host
