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

// Hotspots.
inline constexpr uint16_t kSigHotspotEnd = 170;
inline constexpr uint16_t kSigHotspotEndV5 = 174;
inline constexpr uint16_t kSigHotspotBegin = 0xFFA9;
inline constexpr uint16_t kSigHotspotBeginV5 = 0xFFAD;
inline constexpr uint16_t kSigHtmlAttributes = 0xFF7A;

// Fields, buttons, controls, events and links.
inline constexpr uint16_t kSigLinkHotspot = 0xFF7E;
inline constexpr uint16_t kSigCommonBlobPart = 0xFF65;
inline constexpr uint16_t kSigCommonEvent = 0xFF66;
inline constexpr uint16_t kSigEmbeddedView = 0xFF71;
inline constexpr uint16_t kSigField = 0xFF8A;
inline constexpr uint16_t kSigLinkExport2 = 0xFF92;
inline constexpr uint16_t kSigButton = 0xFFAB;
inline constexpr uint16_t kSigExtField = 0xFFB0;
inline constexpr uint16_t kSigBlobPart = 0xFFDC;
inline constexpr uint16_t kSigControl = 0xFFEA;
inline constexpr uint16_t kSigEmbeddedElement = 0xFFED;
inline constexpr uint16_t kSigTarget = 0xFFF2;
inline constexpr uint16_t kSigResource = 0xFFF6;
inline constexpr uint16_t kSigEmbeddedControl = 0xFFF7;
inline constexpr uint16_t kSigEvent = 0xFFF9;
inline constexpr uint16_t kSigExt2Field = 0xFFFE;
inline constexpr uint16_t kSigControlLabel = 0xFFFF;
