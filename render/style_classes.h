// The walks of the head over the range and the class texts they build.
#pragma once
#include <cstdint>
#include <string>

#include "render/render_context.h"

// What the walks keep from one record to the next.
struct class_walk_state {
  int list_image_given = 0;
  cdrecord_info* previous_list = nullptr;
  uint16_t cell_left = 0;   // margins of the last table cell seen
  uint16_t cell_right = 0;
};

// The declarations of the class of a paragraph definition (each with its
// trailing blank).
std::string ParagraphDeclarations(render_info* context, cdrecord_info* definition,
                                  class_walk_state* state);
// The class text of a table cell's borders (without its closing brace) and
// its key; false when the cell needs no new class.
void AddBorderClass(render_info* context, cdrecord_info* cell, class_walk_state* state);

// 0 when the cell's neighbour on the side (mask 0x000F left, 0x00F0 right,
// 0x0F00 top, 0xF000 bottom) has another width on the shared side, with that
// width in *out; 1 otherwise.
int CompareNeighbourCellBorder(render_info* context, cdrecord_info* cell, uint16_t mask,
                               uint16_t width, uint16_t* out, int resolve);
