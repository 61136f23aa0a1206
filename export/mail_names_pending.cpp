// Parts of the mail names that are not built yet.
#include "export/mail_names.h"

uint32_t ExpandNameItem(RAZAviZiredod* /*session*/, const char* /*server*/, const char* /*view*/,
                        plat::NOTEHANDLE /*note*/, const char* /*item_name*/, const char* /*address_item*/,
                        char* output, uint32_t size, int /*resolve_level*/, int /*resolve_groups*/, int /*bare*/,
                        int /*display_mode*/, int /*header_lines*/, const char* /*label*/, std::FILE* /*file*/,
                        int* /*continued*/) {
  // not built yet: names and groups expanded into addresses (nothing is written)
  if (output && size) output[0] = '\0';
  return 0;
}
