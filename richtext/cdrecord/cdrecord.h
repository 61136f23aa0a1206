// The stored record's bytes and the in-memory record node: what folders
// below the record store (the session's helpers among them) may know of
// records.
#pragma once

#include "richtext/cdrecord/record_bytes.h"
#include "richtext/cdrecord/record_node.h"
