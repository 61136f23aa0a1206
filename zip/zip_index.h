// The look-ups a package keeps beside its entries, so that finding one name
// costs the same for the ten-thousandth entry as for the first:
//  - the positions in the central directory of the package being read, by
//    lower-cased name, built on the first look-up by one walk of the
//    directory and dropped when the reader or the package changes;
//  - the entries of the package's list, by lower-cased name, kept up to date
//    as entries are appended and rebuilt when the list was replaced.
// Names compare as strcasecmp compares them: ASCII letters fold.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include <minizip/unzip.h>

class zipentry;

// The reader's current file's information and its name, cut to Size bytes
// and always terminated (minizip leaves a name that fills the buffer
// without its zero).
template <uInt Size>
int CurrentFileInfo(void* reader, unz_file_info* info, char (&name)[Size + 1]) {
  for (char& c : name) c = 0;
  const int status = unzGetCurrentFileInfo(reader, info, name, Size, nullptr, 0, nullptr, 0);
  if (status == UNZ_OK) name[info->size_filename < Size ? info->size_filename : Size] = '\0';
  return status;
}

// The reader's current file's information and its whole name, however long
// the name is; UNZ_OK or minizip's status.
inline int CurrentFileName(void* reader, unz_file_info* info, std::string* name) {
  int status = unzGetCurrentFileInfo(reader, info, nullptr, 0, nullptr, 0, nullptr, 0);
  if (status != UNZ_OK) return status;
  name->assign(info->size_filename + 1, '\0');
  status = unzGetCurrentFileInfo(reader, info, name->data(), uLong(name->size()), nullptr, 0, nullptr, 0);
  name->resize(info->size_filename);
  return status;
}

// Names of this many bytes or more are cut when listed.
inline constexpr uInt kDirectoryNameSize = 256;

class ZipIndex {
 public:
  // Makes the file of that name (any case) the reader's current file:
  // UNZ_OK, UNZ_PARAMERROR for a name of kDirectoryNameSize bytes or more
  // (never listed whole, so never found), or UNZ_END_OF_LIST_OF_FILE.
  int Locate(void* reader, const char* name);
  // Forgets the directory positions: the reader or the package changed.
  void ForgetDirectory();

  // The entry of that name (any case) in the list that starts at head, or
  // null; tail is the list's last entry (null for an empty list).
  zipentry* FindEntry(zipentry* head, const char* name, zipentry** tail);
  // Records an entry just appended to the list found by FindEntry.
  void AddEntry(zipentry* entry);

 private:
  void BuildDirectory(void* reader);
  void BuildEntries(zipentry* head);

  // Names hashed and compared with ASCII letters folded, so that a name is
  // looked up as it is given, without a lower-cased copy.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };

  void* directory_reader_ = nullptr;  // the reader the positions belong to
  std::unordered_map<std::string, unz64_file_pos, FoldedHash, FoldedEqual> directory_;
  zipentry* entries_head_ = nullptr;  // the list the entry map describes
  zipentry* entries_tail_ = nullptr;
  // Keyed by the entries' own names, which live as long as their entries.
  std::unordered_map<std::string_view, zipentry*, FoldedHash, FoldedEqual> entries_;
};
