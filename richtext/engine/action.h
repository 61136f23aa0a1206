// The action engine: the driver that walks an item's records for one chunk
// operation (its context, rtaction_info, is the model's), the walk step, the
// target matcher and the per-record action routine.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"

class KavelRTChunk;
class RAZAviZiredod;
struct cdrecord_info;
struct chunkdef_info;
struct ActionAnswer;

// The host's interruption hook: polled by the walk on records 1, 101, 201...
// A nonzero answer ends the walk with 257.
using InterruptionHook = uint16_t (*)();
void SetInterruptionHook(InterruptionHook hook);
InterruptionHook GetInterruptionHook();

// Runs one chunk operation (the chunk's gateway is the only caller). The item
// name is not read (the item's own is used); `reserved` is always null. The
// answer, when given, lends the operation its handed text and receives the
// texts it answers; it is not emptied first.
[[nodiscard]] plat::STATUS ProcessRichTextAction(KavelRTChunk* chunk, plat::NOTEHANDLE note_handle,
                                   const char* item_name, uint16_t action_code, int32_t number1,
                                   int32_t number2, int32_t number3, int32_t number4, char* text1,
                                   char* text2, void* reserved, chunkdef_info* sub_definition,
                                   KavelRTChunk* other_chunk, ActionAnswer* answer = nullptr);

// The walk step: one record of the item's list.
[[nodiscard]] plat::STATUS ProcessRecordCallback(const uint8_t* record, uint16_t signature, uint32_t length,
                                   rtaction_info* context);
// Whether the rest of the list joins the open target of a rendering of the
// whole item, and the walk of that rest (the last record gets the action).
bool RestJoinsOpenRendering(const rtaction_info* context);
[[nodiscard]] plat::STATUS WalkRestOfOpenRendering(rtaction_info* context);
// The signature of the record walked last, by any walk of the session.
uint16_t LastWalkedRecordType(const RAZAviZiredod* session);
// Sets it, for a walk that resumes where an earlier one was.
void SetLastWalkedRecordType(RAZAviZiredod* session, uint16_t signature);

// The matcher: where the record stands relative to the chunk's targets.
[[nodiscard]] plat::STATUS MatchChunkTargets(const uint8_t* record, uint16_t signature, uint32_t length,
                               rtaction_info* context);
// Every level of the chunk is entered and none of them ever closes: the
// open target runs to the list's end.
bool TargetRunsToTheEnd(const rtaction_info* context);
int RecordStartsTarget(chunkdef_info* level, const uint8_t* record, uint16_t signature,
                       uint16_t previous_signature, int* single_record, rtaction_info* context);
int RecordEndsTarget(chunkdef_info* level, const uint8_t* record, uint16_t signature,
                     uint16_t previous_signature, int* selected, int* ends_before,
                     int started_now, rtaction_info* context);

// The three action routines the matcher runs at a target's first record,
// on its records and at its end.
[[nodiscard]] plat::STATUS PerformActionBeforeRecord(const uint8_t* record, uint16_t signature, uint32_t length,
                                       rtaction_info* context);
[[nodiscard]] plat::STATUS PerformRecordAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                 rtaction_info* context);
[[nodiscard]] plat::STATUS PerformActionAfterRecord(const uint8_t* record, uint16_t signature, uint32_t length,
                                      rtaction_info* context);

// Re-emits, unchanged, the records from copy_from up to (not including) the
// record numbered `before` (0: to the end of the list); before a paragraph
// reference, when `with_saved_pabs`, the first saved paragraph definition of
// its ID. Clears copy_from on success.
[[nodiscard]] plat::STATUS CopyUntouchedRecords(rtaction_info* context, uint32_t before, int with_saved_pabs);
// Re-emits one record of a node of the walked list as it is. While text is
// appended, which changes no record already there, the new node holds the
// node's bytes with it when they are shared and reach the list unchanged.
[[nodiscard]] plat::STATUS ReemitNodeRecord(rtaction_info* context, const cdrecord_info* node,
                                            const uint8_t* record, uint16_t signature, uint32_t length);
// Remembers the current record as the first one not yet re-emitted.
void MarkUntouchedFrom(rtaction_info* context);

// Writes the choices of a keyword field (0xFF8F) as one text record.
[[nodiscard]] plat::STATUS FormatKeywordChoices(rtaction_info* context, cdrecord_info* node, uint16_t type,
                                  uint16_t layout);
