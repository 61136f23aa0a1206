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

// Null and empty text both give the fallback. The result is one of the two pointers passed in, not
// a copy, so it lasts only as long as the text behind it.
const char* OrDefault(const char* text, const char* fallback) { return text && *text ? text : fallback; }

}  // namespace

// Gathers the arguments into one FieldArguments, builds the field's definition in blocks allocated
// for this call, sends the append request and frees the blocks again. The status returned is that
// of the first step that fails, or the request's own.
uint16_t KavelRTChunk::AppendField(const char* Fieldname, const char* FieldType, const char* EditType,
                                   const char* DefaultFormula, uint16_t default_length,
                                   const char* InputTranslation, uint16_t translation_length,
                                   const char* InputValidation, uint16_t validation_length,
                                   const char* FontSpecs, const char* Choices, uint16_t choices_length,
                                   const char* Description, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    // A null description becomes empty text, while the formulas, choices and properties go on as
    // given, null included.
    const FieldArguments field{OrDefault(Fieldname, "Untitled"),
                               OrDefault(FieldType, "Text"),
                               OrDefault(EditType, "Editable"),
                               DefaultFormula,
                               GivenTextLength(DefaultFormula, default_length),
                               InputTranslation,
                               GivenTextLength(InputTranslation, translation_length),
                               InputValidation,
                               GivenTextLength(InputValidation, validation_length),
                               Choices,
                               GivenTextLength(Choices, choices_length),
                               Description ? Description : "",
                               properties};
    // The old flag is read before it is set, since the request needs the earlier state: with
    // AppendFlag at 0 this call sends 0, and finds 1 there next time unless it is reset.
    const int append = AppendFlag ? 1 : 0;
    AppendFlag = 1;
    if (uint16_t status = AllocateFieldBlocks(this)) return status;
    // From here on the blocks are allocated, so each way out has to free them.
    if (uint16_t status = BuildFieldDefinition(Item, field, this)) {
      FreeFieldBlocks(this);
      return status;
    }
    // The status is held in a local so that the blocks outlive the request and are freed before
    // returning.
    const uint16_t status =
        SendAppendRequest(this, append, kActionAppendField, 0, 0, 0, 0, field.name, FontSpecs ? FontSpecs : "");
    FreeFieldBlocks(this);
    return status;
  });
}

// Does its work through AppendField, which applies the same defaults and length handling, while a
// ChunkPlacement is in force.
uint16_t KavelRTChunk::InsertField(const char* Fieldname, const char* FieldType, const char* EditType,
                                   const char* DefaultFormula, uint16_t default_length,
                                   const char* InputTranslation, uint16_t translation_length,
                                   const char* InputValidation, uint16_t validation_length,
                                   const char* FontSpecs, const char* Choices, uint16_t choices_length,
                                   const char* Description, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    // This has to be a named object: a temporary would be destroyed before AppendField runs.
    const ChunkPlacement placement(this, 0);
    return AppendField(Fieldname, FieldType, EditType, DefaultFormula, default_length, InputTranslation,
                       translation_length, InputValidation, validation_length, FontSpecs, Choices,
                       choices_length, Description, properties);
  });
}
