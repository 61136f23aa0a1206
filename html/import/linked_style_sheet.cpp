// Linked style sheets of an imported page.
#include "html/import/linked_style_sheet.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "RAZAviZiredod.h"
#include "format/statuses.h"
#include "html/import/css_rules.h"
#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/style_sheet.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr size_t kHandOverAfter = 2000;
constexpr uint32_t kEntryChunk = 2048;
constexpr uint32_t kShortChunk = 100;
constexpr uint32_t kLineMax = 2047;

bool IsRemote(const char* href) {
  return StartsNoCase(href, "http:") || StartsNoCase(href, "https:") || StartsNoCase(href, "//");
}

uint16_t HandToReader(html_import_context* import, const std::string& text) {
  return ParseStyleSheet(import, nullptr, text.data(), static_cast<uint32_t>(text.size()));
}

// The package being imported: the entry the href names, cut into chunks
// and filtered; 0 without an entry.
uint16_t ReadFromPackage(html_import_context* import, zipstorage* package, const char* href) {
  std::string name(href);
  zipentry* entry = package->FindZipEntry(name.data());
  if (!entry || package->LoadZipEntry(entry, 1) != 0) return 0;
  const auto* data = static_cast<const char*>(zipentry::GetData(entry));
  if (!data) return 0;
  LinkedSheetFilter filter([import](const std::string& text) { return HandToReader(import, text); }, "\t\n\r");
  uint16_t status = 0;
  SplitLinkedSheetEntry(data, entry->length, [&](const char* chunk, uint32_t length) {
    if (status == 0) status = filter.Filter(chunk, length);
  });
  if (status == 0) status = filter.Finish();
  return status;
}

bool IsAbsolute(std::string_view path) {
  return path.empty() || path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':');
}

// A path segment ".." (either separator) would leave the base folder.
bool ClimbsOut(std::string_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The file a relative href names under the base folder; empty when there is
// no base folder or the href is absolute or climbs out of it. Names from the
// page never reach anything the host did not name.
std::string LocalSheetPath(const html_import_context* import, const char* href) {
  std::string_view relative(href);
  if (import->import_flags & kImportEditorPaths) {
    if (relative.substr(0, 6) == "../../") relative.remove_prefix(6);
    else if (relative.substr(0, 3) == "../") relative.remove_prefix(3);
  }
  const std::string_view base(import->base_path, strnlen(import->base_path, kImportBasePathMax));
  if (base.empty() || relative.empty() || IsAbsolute(relative) || ClimbsOut(relative)) return {};
  std::string path(base);
  if (path.back() != '/' && path.back() != '\\') path += '/';
  path.append(relative);
  return path;
}

uint16_t ReadFromFile(html_import_context* import, const char* href) {
  const std::string path = LocalSheetPath(import, href);
  if (path.empty()) return kStatusNoNote;
  FILE* file = std::fopen(path.c_str(), "r");
  if (!file) return kStatusNoNote;
  LinkedSheetFilter filter([import](const std::string& text) { return HandToReader(import, text); }, "\t\n\r");
  char line[kLineMax + 1];
  uint16_t status = 0;
  while (status == 0 && std::fgets(line, sizeof line, file))
    status = filter.Filter(line, static_cast<uint32_t>(std::strlen(line)));
  if (status == 0) status = filter.Finish();
  std::fclose(file);
  return status;
}

// Where a chunk of the entry ends: just after the last "}" at or below
// `from` and above `floor`, else `fallback`.
uint32_t ChunkEnd(const char* data, uint32_t from, uint32_t floor, uint32_t fallback) {
  for (uint32_t i = from; i > floor; --i)
    if (data[i] == '}') return i + 1;
  return fallback;
}

}  // namespace

uint16_t LinkedSheetFilter::Filter(const char* text, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    const char c = text[i];
    const char before = previous_;
    previous_ = c;
    if (in_comment_) {
      if (c == '/' && before == '*') in_comment_ = false;
    } else if (std::strchr(folded_, c) && c != '\0') {
      if (!last_blank_) output_ += ' ';
      last_blank_ = true;
    } else if (c == '/' && i + 1 < length && text[i + 1] == '*') {
      in_comment_ = true;
    } else if (!(c == ' ' && last_blank_)) {
      output_ += c;
      last_blank_ = c == ' ';
    }
    if (c == '}' || (output_.size() > kHandOverAfter && c == ' ')) {
      const uint16_t status = hand_over_(output_);
      if (status != 0) return status;
      output_.clear();
      in_comment_ = false;
      last_blank_ = false;
    }
  }
  return 0;
}

uint16_t LinkedSheetFilter::Finish() {
  if (output_.empty()) return 0;
  const uint16_t status = hand_over_(output_);
  output_.clear();
  return status;
}

void SplitLinkedSheetEntry(const char* data, uint32_t length,
                           const std::function<void(const char*, uint32_t)>& chunk) {
  uint32_t at = 0;
  while (at < length) {
    while (at < length && IsCssBlank(data[at])) ++at;
    if (at >= length) break;
    const uint32_t left = length - at;
    if (left > kEntryChunk) {
      const uint32_t size = ChunkEnd(data + at, kEntryChunk - 1, kShortChunk, kShortChunk);
      chunk(data + at, size);
      at += size;
    } else {
      // the rest of the entry after the last chunk carries no complete rule
      const uint32_t size = ChunkEnd(data + at, left - 1, kShortChunk, left < kShortChunk ? left : kShortChunk);
      chunk(data + at, size);
      at = length;
    }
  }
}

uint16_t LoadLinkedStyleSheet(rtaction_info*, html_import_context* import, html_node* link, int) {
  if (!import || !link) return 0;
  const char* rel = GetAttributeValue(link, "rel");
  if (rel && CompareAsciiNoCase(rel, "stylesheet") != 0) return 0;
  const char* href = GetAttributeValue(link, "href");
  if (!href || !*href) return kStatusNoNote;
  if (IsRemote(href)) return kStatusNoNote;  // never fetched: no file to read
  zipstorage* package = import->session && import->session->Globals ? import->session->Globals->SessionPackage : nullptr;
  if (package) return ReadFromPackage(import, package, href);
  return ReadFromFile(import, href);
}
