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
// The cell becomes the one its level's paragraph margins count from.
void NoteLevelCell(render_info* context, cdrecord_info* cell);
// The cell becomes the first cell of its table level and the last cell
// seen; a combination of border widths not met before in the run gets its
// key and class text (without the closing brace).
void AddBorderClass(render_info* context, cdrecord_info* cell, class_walk_state* state);
// In the CSS-border mode: the cell becomes the first cell of its table level
// and its combination of widths gets its class as above; the last cell's
// margins stay as they are.
void AddCSSModeBorderClass(render_info* context, cdrecord_info* cell);

