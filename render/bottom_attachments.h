// The markup of attached pictures kept for the end of the body, the
// appendix that "ImageAttachmentsAtBottom=" asks for: it grows with every
// entry, however many; the record stream driver writes it at the end of the
// body and lets it go.
#pragma once
#include <string>

#include "render/render_context.h"

// Appends markup; false when memory is short (nothing is appended then).
[[nodiscard]] bool KeepForBottom(render_info* context, const std::string& markup);
// The markup kept so far (empty when none).
const std::string& BottomMarkup(const render_info* context);
// Lets go of the markup kept.
void FreeBottomMarkup(render_info* context);
