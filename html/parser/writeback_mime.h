// Writing one stored MIME part of a MIME container back to its note.
#pragma once
#include "platform/types.h"

class KavelRTItem;
class ItemReplacement;
struct rtbody_info;
struct rtsegment_info;

// The part is appended as it was loaded, or, for a text/html part of a list
// that carries its parsed document, with its body printed again. Whoever
// hands a list its parsed document sets this as the list's mime_part_writer.
[[nodiscard]] plat::STATUS WriteMimePart(rtbody_info* list, KavelRTItem* item, rtsegment_info* segment,
                           ItemReplacement& target);
