// The further attachment and cache writers: a cache made into an
// attachment, caches written translated into files and text items, and
// attachments extracted into a cache or to files.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/item.h"
#include "session/session.h"

namespace {

constexpr char kActOnText[] = "ActOnText";

// Every readable byte of the named cache, segment by segment; text segments
// only when `text_only` is set.
std::vector<std::string> CacheTexts(RAZAviZiredod* session, const char* cache_name, bool text_only) {
  std::vector<std::string> texts;
  for (cachedstuff_info* segment = session->GetNextCache(cache_name, nullptr); segment;
       segment = session->GetNextCache(cache_name, segment)) {
    if (!segment->buffer || (text_only && (segment->replace_code == 1 || segment->replace_code == 2))) continue;
    // Copies of the fields: the record is packed, its members are not bound to references.
    texts.emplace_back(static_cast<const char*>(segment->buffer),
                       std::min<uint32_t>(uint32_t{segment->used}, uint32_t{segment->capacity}));
  }
  return texts;
}

std::string Translated(RAZAviZiredod* session, const std::string& text, uint16_t charset, bool to_lmbcs) {
  constexpr size_t kTranslatedPiece = 1024;
  std::string out;
  char piece[4096];
  // Pieces short enough for one conversion, each ending between two
  // characters of the text's own set.
  for (size_t at = 0; at < text.size();) {
    const std::string_view rest(text.data() + at, text.size() - at);
    size_t length = to_lmbcs ? plat::WholeCharacterLength(charset, rest, kTranslatedPiece)
                             : plat::WholeCharacterLength(ProcessCharsetInfo(session), rest, kTranslatedPiece);
    if (length == 0) length = std::min(rest.size(), kTranslatedPiece);  // no whole character: the bytes as they come
    const auto n = static_cast<uint16_t>(length);
    const uint16_t got = to_lmbcs ? TranslateToLMBCS(nullptr, text.data() + at, n, piece, sizeof piece, charset)
                                  : TranslateFromLMBCS(session, text.data() + at, n, piece, sizeof piece, charset);
    out.append(piece, got);
    at += length;
  }
  return out;
}

[[nodiscard]] plat::STATUS FoundItem(plat::NOTEHANDLE note, const char* name, plat::BLOCKID* item, std::string* stored) {
  if (!name) return kStatusBadArgument;
  const size_t length = std::strlen(name);
  plat::STATUS status = ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (!AttachmentNameMatches(entry.name, name, length)) return false;
    *item = entry.item;
    if (stored) *stored = entry.name;
    return true;
  });
  return status == 0 ? 0 : kStatusBadArgument;
}

// Written under a part name and renamed when whole: an extraction that
// fails midway leaves no partial file.
[[nodiscard]] plat::STATUS ExtractInto(plat::NOTEHANDLE note, plat::BLOCKID item, const std::string& path) {
  return plat::WriteThroughPartFile(path.c_str(), kStatusBadInput, [&](const char* part) -> plat::STATUS {
    std::FILE* file = std::fopen(part, "wb");
    if (!file) return kStatusNoNote;
    plat::STATUS status = LowStatus(plat::AttachmentExtract(note, item, AttachmentLineWriter, file));
    if (std::fclose(file) != 0 && status == 0) status = kStatusBadInput;
    return status;
  });
}

// A stored name is used in a path only as one plain file name.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

struct CacheSink {
  RAZAviZiredod* session;
};

[[nodiscard]] plat::STATUS AppendLinesToCache(void* context, const void* data, uint32_t length) {
  auto* sink = static_cast<CacheSink*>(context);
  SplitLineRuns(static_cast<const char*>(data), length, [sink](const char* bytes, size_t n, bool line_feed) {
    std::string run(bytes, n);
    if (line_feed) run.push_back('\n');
    if (!run.empty()) sink->session->CopyToCachedStuff(static_cast<uint32_t>(run.size()), kActOnText, run.data(), 0);
  });
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS AttachCacheAsFile(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEHANDLE note,
                               const char* cache_name, const char* file_name) {
  if (!session || !cache_name) return kStatusBadInput;
  std::string content;
  for (const std::string& text : CacheTexts(session, cache_name, false)) content += text;
  return AttachBufferAsFile(db, note, file_name, content.data(), static_cast<uint32_t>(content.size()));
}

[[nodiscard]] plat::STATUS WriteCacheTranslated(RAZAviZiredod* session, std::FILE* file, const char* cache_name,
                                  uint16_t charset) {
  if (!session || !file || !cache_name) return 0;
  plat::STATUS result = 0;
  for (const std::string& text : CacheTexts(session, cache_name, true)) {
    const std::string out = Translated(session, text, charset, false);
    if (std::fwrite(out.data(), 1, out.size(), file) != out.size()) result = kStatusBadInput;
  }
  return result;
}

[[nodiscard]] plat::STATUS WriteCacheToTextItem(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* item_name,
                                  const char* cache_name, uint16_t charset) {
  if (!session || !item_name || !cache_name) return kStatusBadInput;
  plat::STATUS status = 0;
  bool first = true;
  for (const std::string& text : CacheTexts(session, cache_name, true)) {
    std::string entry = Translated(session, text, charset, true);
    entry.erase(std::remove(entry.begin(), entry.end(), '\r'), entry.end());
    // An entry holds at most 65,535 bytes: a longer text is refused, not cut.
    if (entry.size() > UINT16_MAX) return kStatusValueTooLarge;
    const auto length = static_cast<uint16_t>(entry.size());
    status = first ? plat::ItemCreateTextList(note, item_name, entry.data(), length)
                   : plat::ItemAppendTextListEntry(note, item_name, entry.data(), length);
    if (status != 0) return LowStatus(status);
    first = false;
  }
  return 0;
}

[[nodiscard]] plat::STATUS ExtractAttachmentToCache(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* name) {
  if (!session) return kStatusBadInput;
  plat::BLOCKID item{};
  plat::STATUS status = FoundItem(note, name, &item, nullptr);
  if (status != 0) return status;
  CacheSink sink{session};
  return LowStatus(plat::AttachmentExtract(note, item, AppendLinesToCache, &sink));
}

[[nodiscard]] plat::STATUS ExtractAttachmentToPath(plat::NOTEHANDLE note, const char* name, const char* path) {
  if (!path || !*path) return kStatusBadInput;
  plat::BLOCKID item{};
  plat::STATUS status = FoundItem(note, name, &item, nullptr);
  return status != 0 ? status : ExtractInto(note, item, path);
}

[[nodiscard]] plat::STATUS ExtractFirstAttachment(plat::NOTEHANDLE note, const char* path_prefix) {
  if (!path_prefix) return kStatusBadInput;
  AttachmentEntry first{};
  if (ScanAttachments(note, [&](const AttachmentEntry& entry) {
        first = entry;
        return true;
      }) != 0) {
    return kStatusBadArgument;
  }
  // The stored name comes from the document: it names a file in the
  // prefix's folder and nothing else.
  if (!IsPlainFileName(first.name)) return kStatusBadInput;
  return ExtractInto(note, first.item, std::string(path_prefix) + first.name);
}
