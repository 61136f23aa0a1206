// The pictures and links a book's page may name: those its package holds,
// named relative to the page.
#pragma once
#include <string>

struct render_info;

// On a book's page: the source when it is a data URI or names, relative to
// the page, an entry its package holds; else "", and the host is told that
// the page leaves the picture out.
std::string PackagedPicture(render_info* context, const std::string& source);
// On a book's page: false for a link target that names, relative to the
// page, an entry its package does not hold; true for any other.
bool LinksWithinPackage(render_info* context, const std::string& target);
