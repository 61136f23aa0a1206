// Look-ups of a package's names: directory positions and listed entries.
#include "zip/zip_index.h"

#include <cstring>

#include "session/session.h"
#include "zip/zip.h"

size_t ZipIndex::FoldedHash::operator()(std::string_view name) const {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a over the folded bytes
  for (char c : name) {
    hash ^= uint8_t(AsciiLower(c));
    hash *= 1099511628211ull;
  }
  return size_t(hash);
}

bool ZipIndex::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  return EqualsNoCase(a.data(), a.size(), b.data(), b.size());
}

void ZipIndex::BuildDirectory(void* reader) {
  directory_.clear();
  directory_reader_ = reader;
  for (int status = unzGoToFirstFile(reader); status == UNZ_OK; status = unzGoToNextFile(reader)) {
    unz_file_info info;
    char name[kDirectoryNameSize + 1];
    if (CurrentFileInfo<kDirectoryNameSize>(reader, &info, name) != UNZ_OK) continue;
    // A name that fills the listing buffer is cut, and a cut name is never
    // asked for; of names that differ in case only, the first one counts.
    if (std::strlen(name) >= kDirectoryNameSize) continue;
    unz64_file_pos position;
    if (unzGetFilePos64(reader, &position) == UNZ_OK) directory_.emplace(name, position);
  }
}

int ZipIndex::Locate(void* reader, const char* name) {
  if (std::strlen(name) >= kDirectoryNameSize) return UNZ_PARAMERROR;
  if (reader != directory_reader_) BuildDirectory(reader);
  const auto found = directory_.find(std::string_view(name));
  if (found == directory_.end()) return UNZ_END_OF_LIST_OF_FILE;
  return unzGoToFilePos64(reader, &found->second);
}

void ZipIndex::ForgetDirectory() {
  directory_.clear();
  directory_reader_ = nullptr;
}

void ZipIndex::BuildEntries(zipentry* head) {
  entries_.clear();
  entries_head_ = head;
  entries_tail_ = nullptr;
  for (zipentry* entry = head; entry; entry = entry->next) {
    if (entry->name) entries_.emplace(entry->name, entry);
    entries_tail_ = entry;
  }
}

zipentry* ZipIndex::FindEntry(zipentry* head, const char* name, zipentry** tail) {
  // The list may have been replaced, or grown, by its owner: then it is
  // taken again as it stands.
  if (head != entries_head_ || (entries_tail_ && entries_tail_->next)) BuildEntries(head);
  *tail = entries_tail_;
  const auto found = entries_.find(std::string_view(name));
  return found == entries_.end() ? nullptr : found->second;
}

void ZipIndex::AddEntry(zipentry* entry) {
  if (!entries_head_) entries_head_ = entry;
  entries_tail_ = entry;
  if (entry->name) entries_.emplace(entry->name, entry);
}
