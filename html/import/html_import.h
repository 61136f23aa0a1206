// The HTML import entry points that the inserting actions call: each
// converts HTML into records written through the context's record writer.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

[[nodiscard]] plat::STATUS ImportHTMLFromFile(const char* path, const char* options, rtaction_info* context);
// length 0: a zero-terminated text.
[[nodiscard]] plat::STATUS ImportHTMLFromMemory(const char* text, uint32_t length, const char* options,
                                  rtaction_info* context, void* unused, int32_t mode);
[[nodiscard]] plat::STATUS ImportHTMLFromRichText(char* text, char* second, const char* options, rtaction_info* context);

// Registers these entry points with the engine's inserting actions; the
// library's start-up calls it once.
void RegisterHTMLImport();
