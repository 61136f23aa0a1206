// Wildcard text search.
#include "richtext/construct/text_search.h"

int32_t FindTextPattern(const char* /*text*/, uint32_t /*text_length*/, const char* /*pattern*/,
                        uint32_t /*pattern_length*/, int /*wildcards*/, int /*case_sensitive*/,
                        int /*accent_sensitive*/, int /*word_boundaries*/,
                        int /*regular_expression*/, uint32_t* match_length,
                        const void* /*charset_data*/) {
  // not built yet: wildcard text search (finds nothing)
  if (match_length) *match_length = 0;
  return -1;
}
