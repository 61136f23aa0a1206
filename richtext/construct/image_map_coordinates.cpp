// Shapes and coordinates of image map areas.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "richtext/construct/image_map.h"
#include "session/session.h"

namespace construct_detail {
namespace {

// Turns the text describing an image map area into a shape plus either four bounds or a list of
// polygon points. ReadAreaCoordinates settles the shape first, then passes the coordinates text,
// or the options when there is none, to a reader that fills the same AreaCoordinates. A reader
// that finds too few numbers leaves the defaults in force: the box 0, 0, 20, 20, or a polygon
// marked as not written. Size then depends on which of the two flags was set.
constexpr const char* kKindWords[kAreaKinds] = {"default", "rect", "circle", "poly"};
// Runs parallel to kKindWords, so both tables must change together: kind 0 matches "default" and
// gives shape 4, kind 1 matches "rect" and gives shape 1.
constexpr uint16_t kKindShapes[kAreaKinds] = {kAreaDefault, kAreaRectangle, kAreaCircle, kAreaPolygon};
constexpr int32_t kSmallestSide = 20;

int32_t Clamp(int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return int32_t(value);
}

// The numbers of a comma-separated text, read in pairs: at most 100 whole
// pairs; a trailing single number is dropped.
uint16_t ReadPairs(const char* text, int32_t pairs[][2]) {
  uint16_t count = 0;
  bool have_x = false;
  // The count is tested before a new piece is read, so writes stay inside a buffer of
  // kAreaPointsMax pairs. "1,2,3" gives the pair (1, 2); the 3 lands in the next slot but is not
  // counted.
  for (const char* piece = text; piece && count < kAreaPointsMax;) {
    const int32_t value = ReadSignedNumber(piece);
    if (!have_x) {
      pairs[count][0] = value;
      have_x = true;
    } else {
      pairs[count++][1] = value;
      have_x = false;
    }
    // An empty piece still takes its place as 0: "5,,7,8" gives (5, 0) and (7, 8).
    piece = std::strchr(piece, ',');
    if (piece) ++piece;
  }
  return count;
}

void PolygonFromText(const char* text, AreaCoordinates* a) {
  uint16_t count = ReadPairs(text, a->points);
  if (!count) return;
  // A last point equal to the first merely closes the outline and is dropped: "0,0,10,0,10,10,0,0"
  // keeps three points. Two equal points both stay.
  if (count > 2 && a->points[count - 1][0] == a->points[0][0] && a->points[count - 1][1] == a->points[0][1])
    --count;
  a->points_written = true;
  a->point_count = count;
}

void PolygonFromOptions(const char* options, AreaCoordinates* a) {
  char value[kOptionValueMax + 1];
  if (!options || !GetOptionValue(options, "NumPoints=", value)) return;
  const uint16_t count = uint16_t(ReadSignedNumber(value));
  if (count < 1 || count > kAreaPointsMax) return;
  for (uint16_t i = 0; i < count; ++i) {
    char key[16];
    for (int axis = 0; axis < 2; ++axis) {
      // Keys count from one, so the first point is "x1=" and "y1="; a missing coordinate becomes
      // 0. The longest key, "x100=", fits the buffer.
      std::snprintf(key, sizeof key, "%c%u=", axis ? 'y' : 'x', unsigned(i + 1));
      a->points[i][axis] = GetOptionValue(options, key, value) ? ReadSignedNumber(value) : 0;
    }
  }
  a->points_written = true;
  a->point_count = count;
}

// Centre x, centre y and radius; the bounds only when both commas are there.
void CircleFromText(const char* text, AreaCoordinates* a) {
  const char* first = std::strchr(text, ',');
  const char* second = first ? std::strchr(first + 1, ',') : nullptr;
  if (!second) return;
  // Conversion stops at the comma, so the text needs no cutting. The values are held in 64 bits
  // because a sum such as 2147483647 + 1 would overflow 32 bits before Clamp sees it.
  const int64_t x = ReadSignedNumber(text);
  const int64_t y = ReadSignedNumber(first + 1);
  const int64_t r = ReadSignedNumber(second + 1);
  a->left = Clamp(x - r);
  a->top = Clamp(y + r);
  a->right = Clamp(x + r);
  a->bottom = Clamp(y - r);
}

void RectangleFromText(const char* text, AreaCoordinates* a) {
  // ReadPairs may fill up to kAreaPointsMax pairs, so the buffer needs that size although two
  // pairs are used.
  int32_t pairs[kAreaPointsMax][2];
  if (ReadPairs(text, pairs) < 2) return;
  a->left = pairs[0][0];
  a->top = pairs[0][1];
  a->right = pairs[1][0];
  a->bottom = pairs[1][1];
}

// One side from an option: `start` (left or top) and `end` (right or
// bottom), from "left=" / "width=" / "right=" or their vertical twins.
void SideFromOptions(const char* options, const char* start_key, const char* size_key, const char* end_key,
                     int32_t* start, int32_t* end) {
  char value[kOptionValueMax + 1];
  if (GetOptionValue(options, start_key, value)) {
    *start = ReadSignedNumber(value);
    // A start at or past the end pushes the end along: "left=30" against the default right of 20
    // gives 30 to 50.
    if (*end <= *start) *end = Clamp(int64_t(*start) + kSmallestSide);
  }
  // The size wins over the end key, which is not looked up when a size is given.
  if (GetOptionValue(options, size_key, value)) {
    *end = Clamp(int64_t(*start) + ReadSignedNumber(value));
    if (*end <= *start) *end = Clamp(int64_t(*start) + kSmallestSide);
  } else if (GetOptionValue(options, end_key, value)) {
    *end = ReadSignedNumber(value);
    // Here the end is kept and the start gives way: "right=0" with left at 0 gives -20 to 0.
    if (*end <= *start) *start = Clamp(int64_t(*end) - kSmallestSide);
  }
}

}  // namespace

int32_t ReadSignedNumber(const char* text) {
  if (!text) return 0;
  const long long value = std::strtoll(text, nullptr, 10);
  return Clamp(value);
}

int AreaKindOf(const char* shape) {
  for (int kind = 0; kind < kAreaKinds; ++kind)
    if (ShapeNamesKind(shape, kind)) return kind;
  return -1;
}

bool ShapeNamesKind(const char* shape, int kind) {
  return shape && kind >= 0 && kind < kAreaKinds && FindNoCase(shape, kKindWords[kind]) != nullptr;
}

uint16_t AreaShapeOf(const char* shape) {
  const int kind = AreaKindOf(shape);
  return kind < 0 ? kAreaRectangle : kKindShapes[kind];
}

uint32_t AreaCoordinates::Size() const {
  if (bounds) return 16;
  // A count word and two 32-bit numbers per point: three points take 26 bytes.
  if (points_written) return 2 + 8u * point_count;
  return 0;
}

AreaCoordinates ReadAreaCoordinates(const char* shape_text, const char* coordinates, const char* options) {
  AreaCoordinates a;
  a.shape = AreaShapeOf(shape_text);
  // Leaves both flags false, so a default area has Size 0 whatever coordinates came with it.
  if (a.shape == kAreaDefault) return a;
  if (shape_text && FindNoCase(shape_text, "poly")) {
    if (coordinates) PolygonFromText(coordinates, &a);
    else PolygonFromOptions(options, &a);
    return a;
  }
  // Set before reading, so a rectangle or circle has bounds even when its text is too short to
  // change the defaults.
  a.bounds = true;
  if (coordinates) {
    if (FindNoCase(shape_text, "circ")) CircleFromText(coordinates, &a);
    else RectangleFromText(coordinates, &a);
  } else if (options) {
    SideFromOptions(options, "left=", "width=", "right=", &a.left, &a.right);
    SideFromOptions(options, "top=", "height=", "bottom=", &a.top, &a.bottom);
  }
  return a;
}

}  // namespace construct_detail
