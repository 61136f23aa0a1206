// The time zones of a collection's calendar documents.
#pragma once
#include <cstdio>

class KavelCollection;
struct timezone_ics_info;

// One entry per zone named by the documents' "StartTimeZone" items, the
// latest first; with a file, each zone's VTIMEZONE block is written there
// once. Null when no document names a zone, or (the list freed) when an
// entry cannot be built. The caller frees the list with FreeICalNodeList.
timezone_ics_info* CollectTimeZones(KavelCollection* collection, std::FILE* file);
