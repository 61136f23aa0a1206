// The run of a JSON-RPC 2.0 script: one request object or a batch, each
// resolved in the class tables and carried out on the run's objects, one
// response per request gathered into the result text.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelCollection;
class KavelRTChunk;
class KavelRTItem;
class RAZAviZiredod;
struct cJSON;

// Options of a run beyond its objects.
struct script_run_options {
  int save_results;  // typed results are also stored in items named by text ids
};

// Runs the script (or the parsed request list, which the run neither parses
// nor frees) and answers the responses as one pool text of the session (the
// caller gives it back with KavelDeallocPtr), or nullptr when none was
// collected.
char* RunJSONScript(RAZAviZiredod* session, plat::DBHANDLE db, plat::NOTEHANDLE note, KavelCollection* collection,
                    KavelRTItem* item, KavelRTChunk* chunk, const char* script, cJSON* requests,
                    const char* properties, const script_run_options* options = nullptr);

// The request's method text, params and id: 1 when it has a method text
// (a "method" member, or a shorthand member named by the method), else 0.
int GetJSONRPCRequestParts(cJSON* request, const char** method, cJSON** params, cJSON** id);
// The first member not named "jsonrpc" or "id"; nullptr when a "params" or
// "method" member comes first, or the request is not an object.
cJSON* FindJSONRPCShorthandMember(cJSON* request);
int IsJSONRPC2Request(const cJSON* request);
