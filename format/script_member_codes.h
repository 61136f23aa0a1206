// The codes of the members a script can name of the exported classes, by
// class and name: kProp<name> and kMethod<name> in the namespace
// script_codes::<class>, made from format/<class>_member_codes.def (the
// chunk's property codes from format/chunk_property_codes.def; its methods
// have the codes of their actions).
// The script tables and the folders that answer a property by its code both
// take the code from here. kCodeCount is the number of a class's codes;
// kPropertyCodes lists its property codes with their names, for a table
// below the script tables to check that its rows name their codes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace script_codes {

struct member_code {
  const char* name;
  uint32_t code;
};

namespace session {
#define TARNO_MEMBER_CODES "format/session_member_codes.def"
#include "format/member_codes.inc"
}  // namespace session

namespace item {
#define TARNO_MEMBER_CODES "format/item_member_codes.def"
#include "format/member_codes.inc"
}  // namespace item

namespace collection {
#define TARNO_MEMBER_CODES "format/collection_member_codes.def"
#include "format/member_codes.inc"
}  // namespace collection

namespace database {
#define TARNO_MEMBER_CODES "format/database_member_codes.def"
#include "format/member_codes.inc"
}  // namespace database

namespace document {
#define TARNO_MEMBER_CODES "format/document_member_codes.def"
#include "format/member_codes.inc"
}  // namespace document

namespace chunk {
#define TARNO_MEMBER_CODES "format/chunk_property_codes.def"
#include "format/member_codes.inc"
}  // namespace chunk

}  // namespace script_codes
