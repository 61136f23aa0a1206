// The image data of a graphic in a loaded record list: an image header record
// (125), optionally one record of signature 82, then image segments (124).
#pragma once
#include <cstdint>

struct cdrecord_info;

// The graphic's data size: the 32-bit value at offset 12 of the header, or at
// offset 4 of the image extension record right after it. False when the node is
// not an image header, has no record after it, or a record is too short.
bool ImageDataSize(const cdrecord_info* header, uint32_t* size);
