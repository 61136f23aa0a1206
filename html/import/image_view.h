// The image view of the browser editor: documents holding uploaded files,
// found by the key that an image or file URL carries between the view's
// name and "$File".
#pragma once
#include <string>

#include "platform/types.h"

struct html_import_context;

// The key of the URL (at most 31 characters): false when "$File" does not
// follow the view's name in it.
bool ImageViewKey(const std::string& url, const char* view, std::string* key);
// The note IDs of the view's entries under the key, as a new ID table the
// caller frees; the view is closed again. 0 or the selection's status.
[[nodiscard]] plat::STATUS SelectImageViewNotes(html_import_context* import, plat::DBHANDLE db,
                                                const std::string& key, plat::DHANDLE* table);
