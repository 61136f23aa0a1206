// The members a script can name of the exported classes other than the
// chunk (whose tables are chunk_methods.def and chunk_properties.def): one
// .def per class keyed by name, which the class's property and method
// tables and its handlers over a script are made from. A member's code
// stands by its name in format/<class>_member_codes.def (the folders below
// this one answer some properties by code and take it from there too).
// A class's .def has a row per member in three forms:
//
//   TARNO_SCRIPT_PROPERTY(name, type, flags, handler)
//     name       the property's name as a script writes it after "get" or
//                "set" (compared without case): kProp<name> in code,
//                which is its code
//     type       its type code (kType<kind> in script_tables.cpp)
//     flags      its read-only flag (0x10000; 1 in the collection and
//                database tables), or 0
//     handler    the handler that reads and sets it over a script
//                (Handle<handler> in class_dispatch.cpp), or None: a request
//                for it answers -32601
//
//   TARNO_SCRIPT_METHOD(name, handler, flags, signature)
//     name       the method's name (compared without case): kMethod<name>,
//                which is its code
//     handler    as for a property
//     flags      the flags word of the method table's row (0x30
//                constructor, 0x20, 0x8020)
//     signature  the method whose type codes and argument names it has
//                (kTypes<signature> and kNames<signature> in the class's part
//                of script_tables.cpp): its own, or that of a method of the
//                class with the very same ones
//
//   TARNO_SCRIPT_METHOD_UNNAMED(key, handler, flags, signature)
//     a method row without a name, never matched by a script (a constructor
//     that cannot be addressed): kMethod<key> in code
//
// A class's codes are brought into the namespace <class>_members below; a
// row without a code, a code without a row, two members of a class with one
// name, or two with one code, do not compile.
#pragma once
#include <cstddef>
#include <cstdint>

#include "format/script_member_codes.h"

namespace script {

template <size_t N>
constexpr bool CodesDistinct(const uint32_t (&codes)[N]) {
  for (size_t i = 0; i < N; ++i)
    for (size_t j = i + 1; j < N; ++j)
      if (codes[i] == codes[j]) return false;
  return true;
}

namespace item_members {
using namespace ::script_codes::item;
#define TARNO_SCRIPT_MEMBERS "json/item_members.def"
#include "json/script_member_codes.inc"
}  // namespace item_members

namespace session_members {
using namespace ::script_codes::session;
#define TARNO_SCRIPT_MEMBERS "json/session_members.def"
#include "json/script_member_codes.inc"
}  // namespace session_members

namespace collection_members {
using namespace ::script_codes::collection;
#define TARNO_SCRIPT_MEMBERS "json/collection_members.def"
#include "json/script_member_codes.inc"
}  // namespace collection_members

namespace database_members {
using namespace ::script_codes::database;
#define TARNO_SCRIPT_MEMBERS "json/database_members.def"
#include "json/script_member_codes.inc"
}  // namespace database_members

namespace document_members {
using namespace ::script_codes::document;
#define TARNO_SCRIPT_MEMBERS "json/document_members.def"
#include "json/script_member_codes.inc"
}  // namespace document_members

}  // namespace script
