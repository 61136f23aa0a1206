// The script interface of the exported classes other than the chunk: a
// resolved request's code, with its params, carried out by the handler that
// the class's .def names for the member (json/script_members.h).
#pragma once
#include <cstdint>

#include "json/chunk_dispatch.h"
#include "platform/types.h"

class KavelCollection;
class KavelRTItem;
class RAZAviZiredod;
struct cJSON;

// What such a handler is given: the run's objects and the request.
struct class_request {
  RAZAviZiredod* session;
  plat::DBHANDLE db;
  plat::NOTEHANDLE note;
  KavelRTItem* item;
  KavelCollection* collection;
  cJSON* params;
  script_request* request;
};

// Whether the class's member with that code (a property, or a method) has a
// handler over a script.
bool ClassMemberCarriedOut(uint16_t class_number, uint32_t id, bool property);

// Runs the handler of the class's member with that code (a property for a
// get or set, a method otherwise) and answers as the chunk's dispatch does;
// -32601 when the member has no handler or the class has no such member.
int32_t ClassJSONDispatch(uint16_t class_number, uint32_t id, class_request& call);
