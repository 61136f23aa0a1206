// What pictures of image resources and pictures stored elsewhere share: the
// graphic's alternate text, border, caption, wrapping and HTML attributes.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

namespace construct_detail {

// Graphic record flags.
inline constexpr uint8_t kGraphicPixels = 0x01;
inline constexpr uint8_t kGraphicWraps = 0x02;

// The alternate text record, nothing for an empty or absent text.
[[nodiscard]] plat::STATUS WriteImageAltText(rtaction_info* context, const char* text);
// The caption record of "Caption=" (nothing when absent or empty), with
// "CaptionPosition=" and "CaptionFont=".
[[nodiscard]] plat::STATUS WriteImageCaption(rtaction_info* context, const char* options);
// A border record: with a width text, style 1 and that width on all four
// sides, then the border options over it when the options hold "Border"
// (any case); without one, a fresh border of the options when they hold
// "Border" (`exact_case`: with exactly that capitalisation).
[[nodiscard]] plat::STATUS WriteImageBorder(rtaction_info* context, const char* options, const char* width, bool exact_case);

// The float side (0 none, 1 left, 2 right) or vertical alignment (0
// baseline, 1 centre, 2 top, 5 bottom) that a wrapping text names. With
// `plain_words` the alignment words left, right, top, middle and bottom
// count too.
struct ImageWrapping {
  enum Kind { kNone, kFloat, kAlign } kind = kNone;
  uint16_t value = 0;
};
ImageWrapping ReadImageWrapping(const char* text, bool plain_words);
[[nodiscard]] plat::STATUS WriteImageWrapping(rtaction_info* context, const ImageWrapping& wrapping);

// The HTML attribute record of the "ImageHTMLID=", "ImageHTMLClass=", ...
// values, each enclosed in a pair of equal quote characters; without
// "ImageHTMLOther=" the space texts (may be null) make "hspace='%s' " and
// "vspace='%s' ". Written even when every field is empty.
[[nodiscard]] plat::STATUS WriteImageHtmlAttributes(rtaction_info* context, const char* options, const char* hspace,
                                      const char* vspace);
// The value of `key` (with its "=", found without regard to case) as the
// quoted image attributes give it: from the character after the "=" (the
// quote) to its next occurrence. False for an absent key, a missing closing
// quote or an empty value.
bool QuotedImageValue(const char* options, const char* key, const char** value, uint32_t* length);

}  // namespace construct_detail
