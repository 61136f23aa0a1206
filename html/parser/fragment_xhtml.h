// A piece of HTML made well-formed: parsed by the parser and printed back
// as XHTML, for output read by XML readers.
#pragma once
#include <string>
#include <string_view>

// The UTF-8 HTML `html` as XHTML into `xhtml`: lower-case names, quoted
// attributes, elements closed and stray end tags dropped, the text kept;
// characters past ASCII as numeric references, so that the result is ASCII.
// False (and `xhtml` empty) when the parser cannot serve: it is busy with
// another operation, or it abandoned this one.
[[nodiscard]] bool HtmlFragmentAsXhtml(std::string_view html, std::string& xhtml);
