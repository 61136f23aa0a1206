// How a list's node memory goes when the list is taken apart node by node.
#pragma once

struct rtbody_info;

// The list lets go of its node slabs ahead of its nodes: each slab goes back
// to the heap as soon as the last node or segment descriptor cut from it
// goes, instead of staying until the list is released. For a list that is
// released node by node right after (a commit writing its records out); a
// node made for the list later takes new slabs, which go with the list.
void LetNodeSlabsGoWithTheirNodes(rtbody_info* list);
