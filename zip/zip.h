// ZIP package storage: one ZIP container held in a growable memory buffer or
// in a disk file, with its own list of entries. The ZIP format is written and
// read by minizip over zlib, on the input/output layer of zip_io.h, which
// takes every buffer from the owning session's tracked pool.
//
// Writing: construct, OpenZipForWriting, entries through AddDataToZip (one
// entry open at a time) and the adders built on it, CloseZipWriter, then for
// a memory ZIP WriteZipBufferToFile or AttachZipBufferToNote, delete.
// Reading: construct, LoadDiskFile (or SetZipBuffer, LoadNoteAttachment),
// OpenZipForReading, ReadZipDirectory stored as the entry list, any number
// of FindZipEntry / LoadZipEntry / FreeData, CloseZipReader, delete.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/types.h"

class RAZAviZiredod;
class ZipIndex;

// Whether a relative name (a package's entry, or a path a document stores)
// stays inside the folder it stands for: not absolute, no drive, no ".."
// part ("/" and "\" both separate). Names may come from documents and
// packages: they must not steer a path anywhere else.
bool EntryNameStaysInside(const char* name);

// Registers how a session closes the package it still holds when it ends;
// the library's start-up calls it once.
void RegisterZipPackageCloser();

// The session's package, the ZIP file that "Package=" in the options names
// for the imports that read their files from it: kept when it was loaded
// from that very path, else the file is loaded into a new one (a failed load leaves a
// package without entries, which the next call that names one replaces).
// Without "Package=", or with an empty value, the session's package is
// closed and dropped.
void PrepareSessionPackage(RAZAviZiredod* session, const char* options);

// The manifest text an EPUB writer lends the session while one page's
// attachments go into its package: one manifest line per attachment picture.
inline constexpr uint32_t kEpubManifestSize = 65406;

// One entry of a package: an entry being written, or one listed from the
// central directory of a package being read, with its data when loaded.
class zipentry {
 public:
  enum : uint16_t {
    kListed = 1,   // taken from the central directory of a package being read
    kLoaded = 2,   // the entry's data is held
    kWritten = 8,  // added to the package being written
    kScripted = 16,  // a content document that holds scripts, as its writer marked it
  };

  RAZAviZiredod* owner;  // whose pool supplies the name and the data
  char* name;            // full name inside the ZIP, separators as stored
  uint32_t length;       // bytes of data held
  uint32_t allocated;    // bytes allocated for the data buffer
  uint16_t sequence;     // 1, 2, ... in a package being written; 0 when listed
  uint16_t flags;        // kListed, kLoaded, kWritten
  uint8_t* cursor;       // a position in the data buffer
  uint8_t* data;         // the data buffer, or null
  zipentry* next;
  zipentry* prev;

  zipentry(RAZAviZiredod* owner, const char* name);
  ~zipentry();
  zipentry(const zipentry&) = delete;
  zipentry& operator=(const zipentry&) = delete;

  // The data pointer; null for a null entry.
  static void* GetData(const zipentry* entry);
  // Frees the data: data and cursor null, length and allocated 0.
  void FreeData();
  // Only when no data is held: a copy of the bytes with a terminating zero;
  // length count, cursor at the data; allocated does not change.
  void SetData(const void* bytes, uint32_t count);
  // A buffer of allocated + count zero-filled bytes, the old one's bytes
  // copied in; cursor at the first added byte. The new allocated size, or 0
  // (nothing changed) when the pool has no room.
  uint32_t GrowData(uint32_t count);
  // Reads length bytes of the reader's current entry into data; cursor back
  // to data. The count read, or minizip's negative error.
  int ReadData(void* reader);
};

class zipstorage {
 public:
  RAZAviZiredod* owner;   // whose pool supplies every buffer
  uint8_t* buffer;        // the ZIP in memory, or the package file loaded; null for a file ZIP
  uint8_t* cursor;        // the input/output layer's position in the buffer
  void* writer;           // minizip writer of the ZIP being written, or null
  void* reader;           // minizip reader of the ZIP being read, or null
  uint32_t length;        // bytes of valid data in the buffer
  uint32_t capacity;      // bytes allocated for the buffer
  uint32_t error;         // error word of the memory stream
  std::FILE* file;        // open file of a file stream, else null
  uint32_t isFile;        // 1 when the layer last opened the container by file name
  plat::TIMEDATE created;   // now at construction; a loaded file's creation time
  plat::TIMEDATE modified;  // created at construction; a loaded file's modification time
  char* pathName;         // the path the package was loaded from, or null
  zipentry* entries;      // head of the entry list
  std::unique_ptr<ZipIndex> index;  // look-ups of the entry list and the reader's directory
  bool scriptedPages = true;  // a page can be declared scripted (an EPUB 3 book); an EPUB 2 package's pages take no script events

  explicit zipstorage(RAZAviZiredod* owner);
  // Frees the buffer, the path name and every entry; the writer and the
  // reader are closed by the user first.
  ~zipstorage();
  zipstorage(const zipstorage&) = delete;
  zipstorage& operator=(const zipstorage&) = delete;

  // Null or empty: null, nothing changes. Else keeps a copy and returns it.
  char* SetPathName(const char* path);
  char* GetPathName() const;

  // Finds the entry of that name (case-insensitive) or appends a new one;
  // bytes (count > 0) become its data unless it holds some. 0.
  int RegisterZipEntry(const char* name, const void* bytes, uint32_t count);

  // ---- writing
  // A new ZIP: mode 2 adds to an existing ZIP, any other mode creates; a
  // path writes straight to that file, none into memory. 0, or -1.
  int OpenZipForWriting(int mode, const char* path);
  // One chunk of one entry: first opens the entry (stored or deflated), last
  // closes it. 0 or minizip's status; -104 for a null name or bytes, -102
  // for a name that would leave the package's folder (absolute, a drive or
  // a ".." part).
  int AddDataToZip(const char* name, const void* bytes, uint32_t count, int first, int last,
                   int stored);
  // The base64 text decoded as one chunk; refused whole (-102) when it
  // decodes to more bytes than the session's return area holds.
  static int AddBase64ToZip(RAZAviZiredod* session, zipstorage* storage, const char* name,
                            const char* base64, int first, int last, int stored);
  // A disk file as one entry, in chunks of 65,341 bytes (the size of the
  // session's return area, which is left as it is): the status of the last
  // chunk; -1 when the file cannot be opened or is empty.
  static int AddDiskFileToZip(RAZAviZiredod* session, zipstorage* storage, const char* name,
                              const char* path);
  // The picture of an image resource, or the content of a file resource, as
  // one entry: 0, 263, 1028 when the design element is missing or holds no
  // data, or minizip's status of a chunk that could not be written.
  static int AddImageResourceToZip(RAZAviZiredod* session, zipstorage* storage, const char* name,
                                   const char* server, const char* path, const char* resource);
  static int AddFileResourceToZip(RAZAviZiredod* session, zipstorage* storage, const char* name,
                                  const char* server, const char* path, const char* resource);
  // A file attached to the note as one entry (the attachment's name when the
  // entry name is empty; stored when that name holds ".zip" or ".gz"); the
  // "$FILE" item is removed afterwards when asked. 0, the platform's status
  // of the search or the read, or minizip's status.
  static int AddNoteAttachmentToZip(plat::NOTEHANDLE note, const char* attachment,
                                    const char* name, zipstorage* storage, int remove);
  // Writes the central directory and closes the ZIP: minizip's status.
  int CloseZipWriter();
  // A memory ZIP into a file (a file ZIP: nothing to do). 0 or 257.
  [[nodiscard]] plat::STATUS WriteZipBufferToFile(const char* path);
  // A memory ZIP attached to the note as a file (a file ZIP: nothing to do).
  [[nodiscard]] plat::STATUS AttachZipBufferToNote(plat::DBHANDLE db, plat::NOTEHANDLE note,
                                     const char* file_name);

  // ---- reading
  // The whole file into a new buffer with its times: 0, 257, 263 or 269.
  [[nodiscard]] plat::STATUS LoadDiskFile(const char* path);
  // The buffer becomes a copy of the bytes: 0, or 257 for none.
  [[nodiscard]] plat::STATUS SetZipBuffer(const void* bytes, uint32_t count);
  // The buffer becomes the content of a file attached to the note.
  [[nodiscard]] plat::STATUS LoadNoteAttachment(plat::NOTEHANDLE note, const char* attachment);
  // Opens the buffer as a ZIP: 0, or -1 when it is no ZIP.
  int OpenZipForReading();
  // A new list of every named file of the central directory (the caller
  // stores it as the entry list); null for none.
  zipentry* ReadZipDirectory();
  // Whether the list holds an entry of exactly that name (any case).
  bool HoldsEntry(const char* name) const;
  // Marks the entry of that name (any case) as holding scripts, listing it
  // when it is not yet; whether it is so marked.
  void MarkScripted(const char* name);
  bool IsScripted(const char* name) const;
  // The entry the relative path names, or null. The path's separators are
  // turned into the list's own in place.
  zipentry* FindZipEntry(char* path);
  // 0 when the entry's data is loaded complete; 2 for no entry or a name the
  // reader cannot locate; 1 for any other failure (also data held and no
  // reload asked).
  int LoadZipEntry(zipentry* entry, int reload);
  // Loads the reader's current file into the entry: 0, 2 when data is held
  // and no reload asked, or a failure status.
  int ReadZipEntryData(zipentry* entry, int reload, const char* password);
  // Closes the reader: minizip's status.
  int CloseZipReader();
  // Writes every entry of the list under the folder (which ends with its
  // separator): 0; 2 when an entry cannot be located; 1 when a file cannot
  // be created or a name would leave the folder.
  int ExtractZipToFolder(int reload, const char* folder);
  // Copies the reader's files into the writer: those before "content.xml"
  // when before is set, else those after it. 0, or -104.
  int CopyZipEntries(int before);
};
