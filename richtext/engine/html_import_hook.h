// The HTML import, reached through a hook: the inserting actions convert a
// file, a text or a rich text item's HTML through the import, which lies
// above the engine; the import is registered with every chunk made (the
// chunk lies above it). Without it nothing is converted and each call
// answers kStatusDependencyFailed.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

struct HtmlImportHook {
  plat::STATUS (*from_file)(const char* path, const char* options, rtaction_info* context);
  // length 0: a zero-terminated text.
  plat::STATUS (*from_memory)(const char* text, uint32_t length, const char* options, rtaction_info* context);
  plat::STATUS (*from_rich_text)(char* text, char* second, const char* options, rtaction_info* context);
};

// The hook stays registered for the life of the process.
void RegisterHtmlImportHook(const HtmlImportHook* hook);

// The import's entry points through the hook; each converts HTML into
// records written through the context's record writer.
[[nodiscard]] plat::STATUS ImportHTMLFileThroughHook(const char* path, const char* options, rtaction_info* context);
[[nodiscard]] plat::STATUS ImportHTMLTextThroughHook(const char* text, uint32_t length, const char* options,
                                                     rtaction_info* context);
[[nodiscard]] plat::STATUS ImportHTMLRichTextThroughHook(char* text, char* second, const char* options,
                                                         rtaction_info* context);
