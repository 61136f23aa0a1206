// Small operations shared across the library.
#pragma once
#include <cstdint>

#include "platform/types.h"

// Declares the record, folder and text helpers with their types known by name only, so including
// it does not pull in the record definitions.
class RAZAviZiredod;
struct cdrecord_info;
struct rtbody_info;
struct chunkdef_info;

cdrecord_info* FreeRecordNode(RAZAviZiredod* session, cdrecord_info* node);
plat::STATUS FreeRecordList(RAZAviZiredod* session, rtbody_info* list);
void FreeChunkDefinitions(chunkdef_info* first);
int ArrayContainsWord(const uint16_t* array, uint16_t count, uint16_t value);
plat::STATUS AppendRecordNodeCopy(const void* bytes, uint16_t signature, uint32_t length,
                                  cdrecord_info** position);
// Returns 1 when the folder exists at the end, otherwise 0, also for a null or empty path.
int CreateDirectoryPath(const char* path);
char ChooseOptionQuote(const char* text, uint32_t length);
