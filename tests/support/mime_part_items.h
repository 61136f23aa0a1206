// Stored MIME part items read back for tests: each part as the note holds
// it, and the text of the HTML parts.
#pragma once
#include <string>
#include <vector>

#include "platform/types.h"
#include "tests/support/mime_parts.h"

namespace testsupport {

// The MIME part items of that name, in the note's order.
std::vector<MimePart> ReadMimePartItems(plat::NOTEHANDLE note, const std::string& name);

// The bodies of the text/html parts of that name joined, each read from the
// attachment that holds it where the part says so.
std::string HtmlPartText(plat::NOTEHANDLE note, const std::string& name);

}  // namespace testsupport
