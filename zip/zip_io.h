// The input/output layer beneath minizip: the table of file functions that
// lets one ZIP live either in a disk file or in the growable memory buffer of
// a zipstorage. The opaque handle of the table is the zipstorage itself;
// every function takes its state from the storage's fields and ignores the
// stream handle minizip passes back. A stream is a file stream while the
// storage's file field is set, else a memory stream.
//
// Memory stream: buffer holds capacity bytes; the bytes from length to
// capacity are zero; length grows by writes and seeks and never shrinks.
// Positions and sizes are unsigned 32-bit: nothing goes past 4 GB, and no
// write or seek passes the capacity when the buffer cannot grow.
#pragma once
#include <cstdint>

#include <minizip/ioapi.h>

class zipstorage;

// Growth of a memory buffer: by half the capacity while the shortfall is
// below that, else by the whole new end; seeks grow by at least this much.
inline constexpr uint32_t kZipSeekGrowthMinimum = 1024;

// Fills minizip's 32-bit file-function table (open, read, write, tell, seek,
// close, error); its opaque handle is left null for the caller to set.
void FillZipIOFunctions(zlib_filefunc_def* table);

// With a file name: opens the file ("rb" for reading, "r+b" for an existing
// file to write, "wb" to create) and returns it (null when it cannot be
// opened); isFile 1. Without one: isFile 0 and the buffer is the stream.
voidpf ZCALLBACK ZipIOOpen(voidpf storage, const char* file_name, int mode);
// A memory read is all or nothing: 0 when size passes the length.
uLong ZCALLBACK ZipIORead(voidpf storage, voidpf stream, void* destination, uLong size);
// A memory write grows the buffer when it passes the capacity; 0 when the
// buffer cannot grow.
uLong ZCALLBACK ZipIOWrite(voidpf storage, voidpf stream, const void* bytes, uLong size);
long ZCALLBACK ZipIOTell(voidpf storage, voidpf stream);
// Origins 0 start, 1 current, 2 end: 0; -1 for another origin, and for a
// memory seek that would pass the capacity when the buffer cannot grow or
// the package is not being written.
long ZCALLBACK ZipIOSeek(voidpf storage, voidpf stream, uLong offset, int origin);
// A file stream closes its file: 0, or -1 when the close fails (bytes it
// held could not be written). A memory stream goes back to its start and
// keeps its data: 0.
int ZCALLBACK ZipIOClose(voidpf storage, voidpf stream);
int ZCALLBACK ZipIOError(voidpf storage, voidpf stream);
// A buffer of capacity + increase bytes from the owner's pool, the first
// length bytes copied and the rest zero, the cursor at the same position;
// nothing changes for a file stream or when the pool has no room.
void ZipIOGrowBuffer(zipstorage* storage, uint32_t increase);
