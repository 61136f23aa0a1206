// The prefixes of wiki link parts.
#include "richtext/engine/wiki_prefixes.h"

#include <cstring>

#include "session/session.h"

namespace {

// Classifies a wiki link part by walking a fixed table and returning the kind of the first row
// that matches.
struct PrefixRow {
  const char* prefix;
  size_t shortest;  // the link part's least length
  WikiPrefix kind;
};

constexpr PrefixRow kPrefixes[] = {
    {"http:", 6, WikiPrefix::kWeb},          {"https:", 6, WikiPrefix::kWeb},
    {"file:", 6, WikiPrefix::kWeb},          {"mailto:", 7, WikiPrefix::kMail},
    {"attach:", 8, WikiPrefix::kAttachment}, {"google:", 8, WikiPrefix::kSearch},
    {"tarno:", 7, WikiPrefix::kHelp},
};

}  // namespace

WikiPrefix WikiLinkPrefix(std::string_view link) {
  for (const PrefixRow& row : kPrefixes) {
    const size_t n = std::strlen(row.prefix);
    // The size tests keep the comparison inside the view, which need not be terminated. A bare
    // "http:" has 5 characters, below its 6, and gives kNone.
    if (link.size() >= n && link.size() >= row.shortest && EqualNoCase(link.data(), row.prefix, n)) return row.kind;
  }
  return WikiPrefix::kNone;
}
