// The handlers of the classes other than the chunk, one table per class made
// from its .def. No member of these classes is carried out over a script
// yet: every row says None, and a request for one answers -32601 rather than
// a result that would claim success.
#include "json/class_dispatch.h"

#include <span>

#include "json/script_members.h"
#include "json/script_responses.h"
#include "json/script_tables.h"

namespace {

using ClassHandler = int32_t (*)(class_request&);
constexpr ClassHandler HandleNone = nullptr;

struct member_handler {
  uint32_t id;
  bool property;
  ClassHandler handler;
};

namespace item_handlers {
using namespace script::item_members;
#define TARNO_SCRIPT_MEMBERS "json/item_members.def"
#include "json/script_member_handlers.inc"
}  // namespace item_handlers

namespace session_handlers {
using namespace script::session_members;
#define TARNO_SCRIPT_MEMBERS "json/session_members.def"
#include "json/script_member_handlers.inc"
}  // namespace session_handlers

namespace collection_handlers {
using namespace script::collection_members;
#define TARNO_SCRIPT_MEMBERS "json/collection_members.def"
#include "json/script_member_handlers.inc"
}  // namespace collection_handlers

namespace database_handlers {
using namespace script::database_members;
#define TARNO_SCRIPT_MEMBERS "json/database_members.def"
#include "json/script_member_handlers.inc"
}  // namespace database_handlers

namespace document_handlers {
using namespace script::document_members;
#define TARNO_SCRIPT_MEMBERS "json/document_members.def"
#include "json/script_member_handlers.inc"
}  // namespace document_handlers

struct class_handlers {
  uint16_t number;
  std::span<const member_handler> members;
};

constexpr class_handlers kClasses[] = {
    {script::kScriptItem, item_handlers::kHandlers},
    {script::kScriptSession, session_handlers::kHandlers},
    {script::kScriptCollection, collection_handlers::kHandlers},
    {script::kScriptDatabase, database_handlers::kHandlers},
    {script::kScriptDocument, document_handlers::kHandlers},
};

ClassHandler FindHandler(uint16_t class_number, uint32_t id, bool property) {
  for (const class_handlers& c : kClasses) {
    if (c.number != class_number) continue;
    for (const member_handler& member : c.members)
      if (member.id == id && member.property == property) return member.handler;
  }
  return nullptr;
}

}  // namespace

bool ClassMemberCarriedOut(uint16_t class_number, uint32_t id, bool property) {
  return FindHandler(class_number, id, property) != nullptr;
}

int32_t ClassJSONDispatch(uint16_t class_number, uint32_t id, class_request& call) {
  const bool property = call.request->mode != script::ScriptMode::kMethod;
  const ClassHandler handler = FindHandler(class_number, id, property);
  return handler ? handler(call) : kRpcMethodNotFound;
}
