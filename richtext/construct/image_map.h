// The areas of image maps: their shapes and coordinates read from a
// coordinates text (as in an HTML `coords` attribute) or from the options.
#pragma once
#include <cstdint>

namespace construct_detail {

// Shapes of an area record, and the kind words of a shape text.
inline constexpr uint16_t kAreaRectangle = 1;
inline constexpr uint16_t kAreaCircle = 2;
inline constexpr uint16_t kAreaPolygon = 3;
inline constexpr uint16_t kAreaDefault = 4;
inline constexpr int kAreaKinds = 4;  // default, rectangle, circle, polygon
inline constexpr uint16_t kAreaPointsMax = 100;

// The shape a shape text names ("default", "rect", "circle", "poly", found
// without regard to case in that order); a rectangle when it names none.
uint16_t AreaShapeOf(const char* shape);
// Which of the four kinds (0 default, 1 rectangle, 2 circle, 3 polygon) the
// shape text names, in that order; -1 when none.
int AreaKindOf(const char* shape);
// Whether the shape text names that kind.
bool ShapeNamesKind(const char* shape, int kind);

struct AreaCoordinates {
  uint16_t shape = kAreaRectangle;
  bool bounds = false;  // left, top, right, bottom are written (rectangles, circles)
  int32_t left = 0, top = 0, right = 20, bottom = 20;
  bool points_written = false;  // the polygon's count and points are written
  uint16_t point_count = 0;
  int32_t points[kAreaPointsMax][2] = {};
  // Bytes of the coordinates behind the area record's fixed part.
  uint32_t Size() const;
};

// The coordinates of an area of that shape: from the coordinates text when
// one is given (null: none), else from the options ("left=", "top=",
// "width=", "right=", "height=", "bottom="; "NumPoints=", "x1=", "y1=", ...
// for a polygon). Numbers keep their sign and are held in 32 bits.
AreaCoordinates ReadAreaCoordinates(const char* shape_text, const char* coordinates, const char* options);

// A signed decimal number as the standard conversion reads it (leading
// blanks, a sign, digits), kept within 32 bits; 0 when none.
int32_t ReadSignedNumber(const char* text);

}  // namespace construct_detail
