// The END record that closes a BEGIN group, with the groups begun inside it.
#pragma once
#include <cstdint>

struct cdrecord_info;

// The END that closes the BEGIN at `begin`, each BEGIN met inside opening
// one more group its own END closes; null when the list ends first, or when
// `stops` holds for a record met before that END (none: nothing stops).
const cdrecord_info* ClosingEnd(const cdrecord_info* begin, bool (*stops)(uint16_t signature) = nullptr);
