// Signatures of the stored records that several parts of the library read or
// write. A record type used in one file only keeps its constant there.
#pragma once
#include <cstdint>

inline constexpr uint16_t kSigFileSegment = 96;
inline constexpr uint16_t kSigFileHeader = 97;
inline constexpr uint16_t kSigImageSegment = 124;
inline constexpr uint16_t kSigImageHeader = 125;
inline constexpr uint16_t kSigParagraph = 129;
inline constexpr uint16_t kSigPabReference = 131;
inline constexpr uint16_t kSigGraphic = 153;
inline constexpr uint16_t kSigBegin = 221;
inline constexpr uint16_t kSigEnd = 222;
inline constexpr uint16_t kSigPabDefinition = 0xFF82;
inline constexpr uint16_t kSigText = 0xFF85;
inline constexpr uint16_t kSigTextCompanion = 0xFFC3;
inline constexpr uint16_t kSigPreTable = 0xFFFB;

// Records the renderer's record loop and plain-text loop tell apart.
inline constexpr uint16_t kSigLanguageEnd = 110;
inline constexpr uint16_t kSigLanguageBegin = 111;
inline constexpr uint16_t kSigContinuationEnd = 127;
inline constexpr uint16_t kSigStyleName = 166;
inline constexpr uint16_t kSigHotspotEnd = 170;
inline constexpr uint16_t kSigHotspotEndV5 = 174;
inline constexpr uint16_t kSigLayoutRegion = 183;
inline constexpr uint16_t kSigLargeParagraph = 0xFF68;
inline constexpr uint16_t kSigKeywordChoices = 0xFF8F;
inline constexpr uint16_t kSigAltText = 0xFFCA;
inline constexpr uint16_t kSigPassthruBegin = 0xFFCC;
inline constexpr uint16_t kSigPassthruEnd = 0xFFCD;
inline constexpr uint16_t kSigTextRtl = 0xFFE4;
