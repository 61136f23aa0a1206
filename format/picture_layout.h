// Where the fields of a picture's companion records lie (offsets from the
// start of a record in host layout): image maps and their areas, resource
// references, storage links and the placement records.
#pragma once
#include <cstdint>

// Image map (0xFFF4) and its areas (0xFFF5).
namespace image_map {
inline constexpr uint32_t kNameLength = 8;
inline constexpr uint32_t kName = 34;
}  // namespace image_map
namespace map_area {
inline constexpr uint32_t kShape = 8;          // 1 rectangle, 2 circle, 3 polygon, 4 default
inline constexpr uint32_t kCoordinates = 30;   // left, top, right, bottom, signed 32-bit
inline constexpr uint32_t kPointCount = 30;    // polygon: 16-bit count, then x, y pairs
inline constexpr uint32_t kPoints = 32;
inline constexpr uint16_t kRectangle = 1;
inline constexpr uint16_t kCircle = 2;
inline constexpr uint16_t kPolygon = 3;
inline constexpr uint16_t kDefault = 4;
}  // namespace map_area

// Resource reference (0xFFF6 and the records laid out like it).
namespace resource_ref {
inline constexpr uint32_t kFlags = 4;          // 32-bit; kNameIsFormula
inline constexpr uint32_t kType = 8;           // 1 URL, 3 named element
inline constexpr uint32_t kClass = 10;         // 19 image resource
inline constexpr uint32_t kNameLength = 12;    // for a URL: its length
inline constexpr uint32_t kServerHintLength = 14;
inline constexpr uint32_t kFileHintLength = 16;
inline constexpr uint32_t kTexts = 26;         // server hint, file hint, then a replica ID (named elements) and the name
inline constexpr uint32_t kReplicaIdSize = 8;
inline constexpr uint32_t kNameIsFormula = 0x1;
inline constexpr uint16_t kTypeURL = 1;
inline constexpr uint16_t kTypeNamedElement = 3;
inline constexpr uint16_t kClassImage = 19;
}  // namespace resource_ref

// Storage link of a picture (0xFFC4): where its data lies.
namespace storage_link {
inline constexpr uint32_t kKind = 4;           // 1 an attachment of the note, 4 a URL
inline constexpr uint32_t kTextLength = 10;
inline constexpr uint32_t kText = 24;
inline constexpr uint16_t kAttachment = 1;
inline constexpr uint16_t kURL = 4;
}  // namespace storage_link

// A picture's horizontal placement (224) and vertical alignment (223).
namespace placement {
inline constexpr uint32_t kValue = 2;
}  // namespace placement
