// The editing actions of the element family that change or read text,
// fonts, paragraphs and links, and remove structures: the bodies that
// PerformElementAction hands their records to. Each follows the contract of
// the per-record routine: it leaves `out` as it is (the record is re-emitted
// unchanged), points it at a replacement, or sets its length to 0.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;
struct rtbody_info;
struct ReemitRecord;

// ContainsText, ChangeFont, Highlight, HighlightText, FontInUse.
[[nodiscard]] plat::STATUS PerformTextAttributeAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                        rtaction_info* context, ReemitRecord* out);
// ChangeParagraph.
[[nodiscard]] plat::STATUS PerformChangeParagraph(const uint8_t* record, uint16_t signature, uint32_t length,
                                    rtaction_info* context, ReemitRecord* out);
// ReplaceText and UserReplaceText; UserActOnText.
[[nodiscard]] plat::STATUS PerformReplaceText(const uint8_t* record, uint16_t signature, uint32_t length,
                                rtaction_info* context, ReemitRecord* out);
[[nodiscard]] plat::STATUS PerformUserActOnText(const uint8_t* record, uint16_t signature, uint32_t length,
                                  rtaction_info* context, ReemitRecord* out);
// Remove, RemoveHotspots, RemoveLinks, RemoveSections.
[[nodiscard]] plat::STATUS PerformRemoval(const uint8_t* record, uint16_t signature, uint32_t length,
                            rtaction_info* context, ReemitRecord* out);
// ChangeDoclinks, LinkByData, MakeLink and MakeLinkByData.
[[nodiscard]] plat::STATUS PerformChangeDoclinks(const uint8_t* record, uint16_t signature, uint32_t length,
                                   rtaction_info* context, ReemitRecord* out);
[[nodiscard]] plat::STATUS PerformLinkByData(const uint8_t* record, uint16_t signature, uint32_t length,
                               rtaction_info* context, ReemitRecord* out);
[[nodiscard]] plat::STATUS PerformMakeLink(const uint8_t* record, uint16_t signature, uint32_t length,
                             rtaction_info* context, ReemitRecord* out);

// The removal actions mark records ahead of the walk in the loaded list;
// marks left by an earlier walk (or by the record writer on the nodes of a
// list that became the loaded one) are cleared before such an action walks.
bool UsesRemovalMarks(uint16_t action_code);
void ClearRemovalMarks(rtbody_info* list);

// A record of a text group (a text record, a BEGIN naming one, or a
// text-effect font record): handed to the text step, which writes the group.
bool IsTextGroupRecord(const uint8_t* record, uint16_t signature, uint32_t length);
[[nodiscard]] plat::STATUS HandTextGroupOn(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context,
                             ReemitRecord* out);

// Paragraph changes: whether a definition (90-byte area) matches the
// action's match string, and the change applied to it.
bool ParagraphChangeMatches(const rtaction_info* context, const uint8_t* pab);
void ApplyParagraphChange(rtaction_info* context, uint8_t* pab);
// Appends a copy of the definition (its first `length` bytes, at most 90,
// the rest zero) to the session's saved paragraph definitions: its index,
// or -1 with *status set: kStatusListFull when the entry's new ID would pass
// the largest paragraph ID, kStatusOutOfMemory when no memory is left.
int SaveParagraphCopy(rtaction_info* context, const uint8_t* pab, uint32_t length, plat::STATUS* status);
// The ID of a hidden definition written after the saved ones (the item's
// largest ID plus the saved count plus 2), the largest ID moving one on;
// false, with no ID taken, when that ID would pass the largest paragraph ID.
[[nodiscard]] bool TakeIdAfterSaved(rtaction_info* context, uint16_t* id);

