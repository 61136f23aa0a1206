// A parsed fragment made into markup that XHTML 5 readers accept: the
// presentational attributes and elements of HTML 4 become CSS declarations
// of a style attribute (or spans and divisions that carry them), what has
// no such form is dropped, and URLs are written as URIs.
#pragma once
#include <functional>
#include <string>

struct html_node;

// What the fragment holds that its reader has to know of.
struct xhtml5_findings {
  bool scripted = false;  // a script element or an event attribute
};

// Answers the picture source to write for a source the fragment names
// (already written as a URI), or "" to leave the picture out.
using PictureSourceCheck = std::function<std::string(const std::string& source)>;

// True when a link's target (already written as a URI) may stay.
using LinkTargetCheck = std::function<bool(const std::string& target)>;

// Whether the fragment's reader runs scripts; one that runs none gets no
// script element and no event attribute.
enum class fragment_scripts { kKept, kDropped };

// Changes the tree below `root` in place. With a check, every img whose
// source it refuses is removed (its alternate text stays as text), and
// every link whose target it refuses loses its target (its text stays).
void MakeXhtml5Markup(html_node* root, const PictureSourceCheck& pictures, xhtml5_findings* found,
                      const LinkTargetCheck& links = {}, fragment_scripts scripts = fragment_scripts::kKept);

// A URL as a URI: blanks, quotes, angle brackets, backslashes, braces,
// bars, carets, grave accents, control characters, bytes past ASCII, a
// second "#" and a "%" that starts no escape are percent-encoded.
std::string UrlAsUri(const std::string& url);
