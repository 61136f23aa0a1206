// Translation, encoding and flushing of the main output buffer, and the two
// text services the record loop needs before a flush or at a language run.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "render/render_context.h"

// Turns the main buffer from LMBCS into the output character set; 0.
uint16_t TranslateOutputBuffer(render_info* context, int last_block);
// Encodes the main buffer for the output format in place; 0.
uint16_t EncodeOutputBuffer(render_info* context, int last_block);
// Sends the main buffer where the run's output goes, or keeps it for the
// caller when there is no destination; 0, 263, or the record writer's status.
[[nodiscard]] uint16_t FlushOutputBuffer(render_info* context, int last_block);
// Finishes the automatic link that PendingLinkStart marks; the context.
render_info* CloseAutomaticLink(render_info* context);
// The name, in lower case, of the text property of that id in the note's
// "$TextProperties" item: 0; 546 for note 0 or no such entry; 257 when the
// item is not composite data; a platform status when it cannot be read.
// The destination holds 256 bytes; a longer name is cut.
[[nodiscard]] uint16_t FindTextPropertyName(plat::NOTEHANDLE note, uint32_t property_id, char* destination);
