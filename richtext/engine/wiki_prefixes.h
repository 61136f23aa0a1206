// The prefixes that make a wiki text's link part an address, a search or
// an attachment rather than a key a lookup view is asked for.
#pragma once
#include <string_view>

enum class WikiPrefix { kNone, kWeb, kMail, kAttachment, kSearch, kHelp };

// The prefix the link part (the wiki text before its first "|") begins with,
// compared without regard to case, when the link part is long enough to
// hold more than the prefix; kNone for a key.
WikiPrefix WikiLinkPrefix(std::string_view link);
