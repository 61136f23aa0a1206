// Import and export filter modules. The settings "EDITIMP%d" and "EDITEXP%d"
// name a module in their third field; here a name is looked up in a
// registry of filters built into the platform (nothing is ever loaded from
// a file), without regard to case:
//   IGIF, IJPEG, IPNG, IBMP  import a GIF, JPEG, PNG or BMP picture: the
//                            CD-record file (type word 1, a graphic record of
//                            version 2, then a bitmap group of 8 bits per
//                            pixel, see bitmap.h) is written at the path in
//                            the work-file buffer;
//   XTEXT                    exports the CD-record file at the path in the
//                            work-file buffer as plain text (the text of its
//                            text records, a line break per paragraph) to the
//                            other file.
// A filter answers 0, or a status whose message text the module gives.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace plat {

using FILTERMODULE = uint32_t;  // 0 = none

// The entry function: (work-file buffer, mode, module, entry-point name,
// other file: the file imported from or exported to).
using FilterEntry = STATUS (*)(char* work_file, uint16_t mode, FILTERMODULE module, const char* entry_point,
                               const char* other_file);
// The message text of a filter's status (null: none).
using FilterMessages = const char* (*)(STATUS status);

// ERR_NO_FILTER_MODULE for a name the registry does not hold.
[[nodiscard]] STATUS FilterModuleLoad(const char* name, FILTERMODULE* module, FilterEntry* entry);
[[nodiscard]] STATUS FilterModuleUnload(FILTERMODULE module);
// The module's text for a status, cut to size-1 bytes and terminated
// ("Filter error %u" when the module has none); returns the length.
size_t FilterModuleMessage(FILTERMODULE module, STATUS status, char* buffer, size_t size);

// Adds a filter to the registry (ERR_EXISTS for a name it holds), and takes
// one out again; for hosts and tests that bring filters of their own.
[[nodiscard]] STATUS FilterModuleRegister(const char* name, FilterEntry entry, FilterMessages messages);
[[nodiscard]] STATUS FilterModuleUnregister(const char* name);

}  // namespace plat
