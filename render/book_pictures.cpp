// The pictures a book's page may name: those its package holds. A page
// names them relative to itself; any other is left out and said to the host.
// Its links into the package name only what the package holds.
#include <string>
#include <vector>

#include "render/book_pictures.h"
#include "render/render_context.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const int high = text[i] == '%' && i + 2 < text.size() ? AsciiHexValue(text[i + 1]) : -1;
    const int low = high >= 0 ? AsciiHexValue(text[i + 2]) : -1;
    if (low < 0) {
      out += text[i];
      continue;
    }
    out += char(high * 16 + low);
    i += 2;
  }
  return out;
}

// The package entry a relative source names from the page: its folder,
// then the path with "." and ".." parts resolved; "" for a source that
// names no entry of the package (absolute, with a scheme, or above it).
std::string EntryOfSource(const std::string& page, const std::string& source) {
  const std::string path = PercentDecoded(source.substr(0, source.find_first_of("?#")));
  const size_t colon = path.find(':');
  if (path.empty() || path[0] == '/' || path[0] == '\\' || (colon != std::string::npos && colon < path.find('/')))
    return {};
  std::vector<std::string> parts;
  const size_t slash = page.rfind('/');
  const std::string joined = (slash == std::string::npos ? "" : page.substr(0, slash + 1)) + path;
  for (size_t at = 0; at <= joined.size();) {
    size_t end = joined.find_first_of("/\\", at);
    if (end == std::string::npos) end = joined.size();
    const std::string part = joined.substr(at, end - at);
    if (part == "..") {
      if (parts.empty()) return {};
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string entry;
  for (const std::string& part : parts) entry += (entry.empty() ? "" : "/") + part;
  return entry;
}

}  // namespace

std::string PackagedPicture(render_info* c, const std::string& source) {
  if (source.compare(0, 5, "data:") == 0) return source;
  const std::string entry = EntryOfSource(c->EPubEntryName, source);
  if (!entry.empty() && c->EPubZip->HoldsEntry(entry.c_str())) return source;
  const std::string message = std::string("TARNO: The picture \"") + source + "\" of " + c->EPubEntryName +
                              " is not in the book; the page leaves it out";
  ShowStatusMessage(message.c_str());
  return {};
}

bool LinksWithinPackage(render_info* c, const std::string& target) {
  const std::string entry = EntryOfSource(c->EPubEntryName, target);
  return entry.empty() || c->EPubZip->HoldsEntry(entry.c_str());
}
