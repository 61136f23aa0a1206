// The record writer: every record the library emits into rich text goes
// through AppendCDRecord, which appends it to the item's output list.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "format/record_layout.h"
#include "richtext/model/model.h"

class RAZAviZiredod;

// Zeroes the writer and binds it to the item (its note and name), with the
// default paragraph definition and reference (id 1); the switches stay off.
// The first output segment is started on the item's output list: 0 or 263.
[[nodiscard]] plat::STATUS InitRecordWriter(cdwriter_info* writer, RAZAviZiredod* session, KavelRTItem* item);

// Appends a record in host layout: 0 (also for a record a rule drops), 257
// without an item or its per-item state or for a record whose header's
// length field is not `length` (or, odd, `length` less its pad byte;
// nothing is written then), 263, 1027 for a refused structure
// (error_detail 20022), or the alternate sink's status. The caller's record
// is not changed. A failure is kept as the writer's first failure and on
// the output list it was writing (see RecordListBuildStatus).
[[nodiscard]] plat::STATUS AppendCDRecord(const void* record, uint16_t signature, uint32_t length,
                            cdwriter_info* writer);

// Appends the record of a node the caller owns, as AppendCDRecord appends
// its bytes: `length` is the node's record length, or its even length when
// the node's bytes hold the pad byte; they run to the even length either
// way. A node whose bytes are its own and lie behind it, with no side block,
// is not copied when its record reaches the list unchanged or rewritten to
// the same length (and is shorter than kShareableRecordLength): the node
// itself is linked in and *taken set, and it belongs to the list from then
// on. Else the caller keeps the node. The node must not be linked into a list.
[[nodiscard]] plat::STATUS AppendCDRecordNode(cdrecord_info* node, uint32_t length, cdwriter_info* writer,
                                              bool* taken);

// The list the writer builds, its item's output list; null for a writer
// bound to no item.
rtbody_info* WriterOutputList(const cdwriter_info* writer);

// Small records.
[[nodiscard]] plat::STATUS AppendCDBegin(uint16_t element_signature, uint16_t version, cdwriter_info* writer);
[[nodiscard]] plat::STATUS AppendCDEnd(uint16_t element_signature, uint16_t version, cdwriter_info* writer);
[[nodiscard]] plat::STATUS AppendCDMarkerRecord(uint8_t signature, uint32_t value, uint16_t flags,
                                  cdwriter_info* writer);
// A text record in the given 8-byte header's font (face 1, 10 points without one).
[[nodiscard]] plat::STATUS AppendCDText(const char* text, uint16_t length, const void* font_header,
                          cdwriter_info* writer);
// The same with the signature of a text record of either direction
// (kSigText, kSigTextRtl).
[[nodiscard]] plat::STATUS AppendCDTextRun(uint16_t signature, const char* text, uint16_t length,
                                           const void* font_header, cdwriter_info* writer);
// Lays out a paragraph definition in the zeroed bytes `pab`: its signature,
// `length`, `id`, left and first-line margins of one inch and the first tab
// at half an inch.
void LayOutParagraphDefinition(uint8_t* pab, uint16_t length, uint16_t id);

// Readies a paragraph definition held in a working block of kPabRecordSize
// bytes to be written: its length is its own, unless that is shorter than
// the fixed part or longer than the block, when it is the whole block. The
// header gets that length (and the signature), so the record written says
// the length it has; returns the length.
uint16_t SettleParagraphDefinitionLength(uint8_t* pab);

// Takes back the record appended last when it has this signature and
// length and its bytes stand last in the open segment: 1, else 0.
int TakeBackLastRecord(cdwriter_info* writer, uint16_t signature, uint32_t length);

// Where the writer stands: its open output segment and the write position in
// it. Segments that only count bytes share one buffer, so the position alone
// does not tell two segments apart; the place does.
struct WriterPlace {
  const void* segment;
  const uint8_t* position;
  bool operator==(const WriterPlace&) const = default;
};
WriterPlace CurrentWriterPlace(const cdwriter_info* writer);

// The signature of the record appended last by any writer of the session; 0
// before the first, and without a session.
uint16_t LastAppendedRecordType(const RAZAviZiredod* session);
