// Item font specifications parsed into the operation's action font: a
// builder that writes many links parses the item's link font once.
#include <cassert>
#include <cstring>

#include "KavelRTChunk.h"
#include "richtext/construct/font_spec.h"
#include "richtext/model/action_context.h"

static_assert(kKeptFontSpecTextSize == kFontSpecTextMax + 1, "the kept text is the part a parse reads");

namespace {

// A digest of the face entries a parse looks face names up in. Each step
// maps the digest one to one for a given word, so tables that differ in one
// word always differ in their digests.
uint64_t FacesDigest(const FontFaceList& faces) {
  if (!faces.entries) return 0;
  const size_t size = size_t(faces.count) * kFontFaceEntrySize;
  uint64_t digest = 0xCBF29CE484222325ull;
  auto mix = [&digest](uint64_t word) {
    digest = (digest ^ word) * 0x100000001B3ull;
    digest ^= digest >> 32;
  };
  size_t at = 0;
  for (; at + sizeof(uint64_t) <= size; at += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, faces.entries + at, sizeof word);
    mix(word);
  }
  for (; at < size; ++at) mix(faces.entries[at]);
  return digest;
}

bool SameAsKept(const KeptFontSpec& kept, const char* spec, size_t length, const FontFaceList& faces,
                uint64_t digest) {
  return kept.kept && kept.face_count == faces.count && kept.client_preference == faces.client_preference &&
         kept.faces_digest == digest && std::memcmp(kept.text, spec, length + 1) == 0;
}

#ifndef NDEBUG
bool KeptMatchesFresh(const KeptFontSpec& kept, const char* spec, const FontFaceList& faces) {
  FontSpec specs[2];
  FontSpecGiven given[2];
  if (ParseFontSpec(spec, nullptr, &faces, specs, given) != 0) return false;
  return std::memcmp(specs, kept.specs, sizeof specs) == 0 && std::memcmp(given, kept.given, sizeof given) == 0;
}
#endif

}  // namespace

uint16_t ParseItemFontSpec(rtaction_info* c, const char* spec) {
  const FontFaceList faces = ItemFontFaces(c->chunk->Item);
  KeptFontSpec& kept = c->kept_item_font;
  const size_t length = spec ? strnlen(spec, kKeptFontSpecTextSize) : kKeptFontSpecTextSize;
  // A text longer than a parse reads is parsed each time.
  if (length >= kKeptFontSpecTextSize) return ParseFontSpec(spec, nullptr, &faces, c->fonts, c->font_masks);
  const uint64_t digest = FacesDigest(faces);
  if (SameAsKept(kept, spec, length, faces, digest)) {
    assert(KeptMatchesFresh(kept, spec, faces));
    std::memcpy(c->fonts, kept.specs, sizeof kept.specs);
    std::memcpy(c->font_masks, kept.given, sizeof kept.given);
    return 0;
  }
  const uint16_t status = ParseFontSpec(spec, nullptr, &faces, c->fonts, c->font_masks);
  kept.kept = status == 0;
  if (!kept.kept) return status;
  std::memcpy(kept.text, spec, length + 1);
  kept.faces_digest = digest;
  kept.client_preference = faces.client_preference;
  kept.face_count = faces.count;
  std::memcpy(kept.specs, c->fonts, sizeof kept.specs);
  std::memcpy(kept.given, c->font_masks, sizeof kept.given);
  return 0;
}
