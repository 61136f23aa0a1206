// Named caches of the session.
#include "RAZAviZiredod.h"

// not built yet: named caches. Until they are, no cache is ever made, so the
// readers find nothing and the clean-ups have nothing to free.

cachedstuff_info* RAZAviZiredod::CreateCachedStuff(uint32_t, const char*) { return nullptr; }
uint32_t RAZAviZiredod::CopyToCachedStuff(uint32_t, const char*, const char*, uint16_t) {
  return 0;
}
uint32_t RAZAviZiredod::CopyFromCachedStuff(uint32_t, const char*, char*) { return 0; }
uint32_t RAZAviZiredod::CopyFromCachedStuff(uint32_t, const char*, char*, uint32_t) { return 0; }
uint32_t RAZAviZiredod::CopyFromCachedStuffToField(const char*, uint32_t, const char*) {
  return 0;
}
cachedstuff_info* RAZAviZiredod::GetCacheBuffer(uint32_t, const char*) { return nullptr; }
cachedstuff_info* RAZAviZiredod::GetNextCache(const char*, cachedstuff_info*) { return nullptr; }
int RAZAviZiredod::CachedStuffExists(const char*) { return 0; }
uint32_t RAZAviZiredod::LengthOfCachedStuff(const char*) { return 0; }
int RAZAviZiredod::MultibyteCharactersInCachedStuff(const char*, uint32_t) { return 0; }
void RAZAviZiredod::RenameCachedStuff(const char*, const char*) {}
void RAZAviZiredod::ReplaceTrailingStringCachedStuff(const char*, const char*, const char*,
                                                     uint32_t) {}
uint32_t RAZAviZiredod::TranslateFromCachedStuff(uint32_t, const char*, char*, uint16_t) {
  return 0;
}
void RAZAviZiredod::CleanUpCachedStuff(const char*) {}
void RAZAviZiredod::CleanUpPartialCachedStuff(cachedstuff_info*) {}
char* RAZAviZiredod::GetOneSegBuffer() { return nullptr; }
int RAZAviZiredod::CopyFromOneSegBuffer(uint16_t, char*) { return 0; }
