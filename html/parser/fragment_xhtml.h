// A piece of HTML made well-formed: parsed by the parser and printed back
// as XHTML 5, for output read by XML readers.
#pragma once
#include <string>
#include <string_view>

#include "html/parser/xhtml5_markup.h"

// The UTF-8 HTML `html` as XHTML into `xhtml`: lower-case names, quoted
// attributes, elements closed and stray end tags dropped, the text kept;
// characters past ASCII as numeric references, so that the result is ASCII;
// HTML 4 markup that XHTML 5 no longer has as CSS or left out, and pictures
// as `pictures` answers their sources (all kept without one), and links
// with the targets `links` keeps (all kept without one). `found` (when
// given) learns whether the result holds scripts; with `scripts` dropped it
// holds none (no script element, no event attribute). False (and `xhtml` empty)
// when the parser cannot serve: it is busy with another operation, or it
// abandoned this one.
[[nodiscard]] bool HtmlFragmentAsXhtml(std::string_view html, std::string& xhtml,
                                       const PictureSourceCheck& pictures = {}, xhtml5_findings* found = nullptr,
                                       const LinkTargetCheck& links = {},
                                       fragment_scripts scripts = fragment_scripts::kKept);
