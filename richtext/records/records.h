// The record store: the in-memory record list, loading, record headers and
// signatures, canonical conversion, the record writer, write-back, item
// replacement and the scans over stored items.
#pragma once

#include "richtext/records/conversion_table.h"
#include "richtext/records/file_data.h"
#include "richtext/records/file_resource_text.h"
#include "richtext/records/item_replacement.h"
#include "richtext/records/loader.h"
#include "richtext/records/locked_block.h"
#include "richtext/records/record_fields.h"
#include "richtext/records/record_header.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/scans.h"
#include "richtext/records/writeback.h"
#include "richtext/records/writer.h"
