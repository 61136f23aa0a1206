// The look-up of a collection's nodes by document UNID, so that the
// duplicate check of every document added does not walk the whole list.
// It answers as the walk from the head would: the node nearest the head.
// Built lazily from the node list; code that reorders the list calls
// ResetNodeIndex.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelCollection;
struct kavel_collection;

kavel_collection* FindNodeByUNID(KavelCollection* collection, const plat::UNIVERSALNOTEID* unid);
// Called for every node appended to the collection's list.
void IndexAppendedNode(KavelCollection* collection, kavel_collection* node);
void ResetNodeIndex(KavelCollection* collection);
void FreeNodeIndex(KavelCollection* collection);
