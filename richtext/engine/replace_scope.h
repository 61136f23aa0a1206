// The include filter of the replace-text actions (their number 3): which
// places besides text runs are searched. The chunk's ReplaceTextW builds
// it from the words of its scope text.
#pragma once
#include <cstdint>

enum : uint32_t {
  kScopeTextRuns = 0x01,    // "TEXT"
  kScopeOtherTexts = 0x02,  // "NONTEXT": hotspot texts, button labels, section titles, names
  kScopeFormulas = 0x04,    // "FORMULA"
  kScopeHideWhen = 0x08,    // "HIDEWHEN"
  kScopeUrls = 0x10,        // "URL"
  kScopeAll = 0x1F,         // "EVERYTHING"
};
