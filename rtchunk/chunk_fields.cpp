// Fields appended at a chunk: one field from its arguments (the fields a
// JSON text describes: json/fields_from_json.cpp).
#include <cstdio>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_requests.h"
#include "session/session.h"

namespace {

const char* OrDefault(const char* text, const char* fallback) { return text && *text ? text : fallback; }
uint16_t LengthOf(const char* text, uint16_t length) { return text ? length : 0; }

}  // namespace

uint16_t KavelRTChunk::AppendField(const char* field_name, const char* field_type, const char* edit_type,
                                   const char* default_formula, uint16_t default_length,
                                   const char* input_translation, uint16_t translation_length,
                                   const char* input_validation, uint16_t validation_length,
                                   const char* font_specs, const char* choices, uint16_t choices_length,
                                   const char* description, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    const FieldArguments field{OrDefault(field_name, "Untitled"),
                               OrDefault(field_type, "Text"),
                               OrDefault(edit_type, "Editable"),
                               default_formula,
                               LengthOf(default_formula, default_length),
                               input_translation,
                               LengthOf(input_translation, translation_length),
                               input_validation,
                               LengthOf(input_validation, validation_length),
                               choices,
                               LengthOf(choices, choices_length),
                               description ? description : "",
                               properties};
    const int append = AppendFlag ? 1 : 0;
    AppendFlag = 1;
    if (uint16_t status = AllocateFieldBlocks(this)) return status;
    if (uint16_t status = BuildFieldDefinition(Item, field, this)) {
      FreeFieldBlocks(this);
      return status;
    }
    SendAppendRequest(this, append, kActionAppendField, 0, 0, 0, 0, field.name, font_specs ? font_specs : "");
    FreeFieldBlocks(this);
    return 0;
  });
}

uint16_t KavelRTChunk::InsertField(const char* field_name, const char* field_type, const char* edit_type,
                                   const char* default_formula, uint16_t default_length,
                                   const char* input_translation, uint16_t translation_length,
                                   const char* input_validation, uint16_t validation_length,
                                   const char* font_specs, const char* choices, uint16_t choices_length,
                                   const char* description, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    AppendFlag = 0;
    return AppendField(field_name, field_type, edit_type, default_formula, default_length, input_translation,
                       translation_length, input_validation, validation_length, font_specs, choices,
                       choices_length, description, properties);
  });
}
