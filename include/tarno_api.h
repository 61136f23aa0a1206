// Common declarations of the exported interface: the export macro, the
// classes by name, and the host callback types.
#pragma once
#include <cstdint>

#include "platform/types.h"

#define TARNO_API __attribute__((visibility("default")))

class RAZAviZiredod;
class KavelDatabase;
class KavelDocument;
class KavelCollection;
class KavelRTItem;
class KavelRTChunk;
class KavelRTComparison;

// Internal records that the exported classes point to.
struct SessionGlobals;
struct rtbackend_info;
struct ChunkContext;
struct render_info;
struct chunkdef_info;
struct rtbody_info;
struct cachedstuff_info;
class zipstorage;

// Host events. The first argument is the object the event is raised on:
// the collection being exported when there is one, else the chunk.
using ActOnTextHandler = uint16_t (*)(void* object, char* text, uint16_t length);
using QueryLinkDataHandler = uint16_t (*)(void* object, uint16_t link_kind, char* replica_text,
                                          uint16_t replica_length, plat::TIMEDATE replica_id,
                                          plat::UNIVERSALNOTEID view_unid,
                                          plat::UNIVERSALNOTEID note_unid, char* text1,
                                          uint16_t length1, char* text2, uint16_t length2,
                                          char* text3, uint16_t length3);
using QueryExportNamesHandler = uint16_t (*)(void* object, char* text1, char* text2, char* text3);
