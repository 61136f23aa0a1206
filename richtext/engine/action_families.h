// The action bodies that the per-record action routine dispatches to, by
// family of action codes. Each works on the record being walked and on what
// the routine will re-emit for it.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

// What the routine re-emits for the current record (modifying actions): the
// data and length (0 drops the record), and a pool block to give back after
// the write.
struct ReemitRecord {
  const uint8_t* data;
  uint32_t length;
  void* replacement;
};

// The bodies, one per family of the table of actions (actions.def).

// Value: internal codes, values and properties.
[[nodiscard]] plat::STATUS PerformValueAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                rtaction_info* context, ReemitRecord* out);
// ContainsSomething: whether the target holds anything.
[[nodiscard]] plat::STATUS PerformContainsSomething(const uint8_t* record, uint16_t signature, uint32_t length,
                                      rtaction_info* context, ReemitRecord* out);
// The records ContainsSomething passes over: empty text and paragraph structure.
bool IsStructureOnly(uint16_t signature, uint32_t length);
// Element: element edits.
[[nodiscard]] plat::STATUS PerformElementAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                  rtaction_info* context, ReemitRecord* out);
// ComplexText: complex text.
[[nodiscard]] plat::STATUS PerformComplexTextAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                      rtaction_info* context, ReemitRecord* out);
// Attachment: attachments, graphics and wiki text.
[[nodiscard]] plat::STATUS PerformAttachmentAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                     rtaction_info* context, ReemitRecord* out);

// LinkMatching (2386, the matching method as number 1) and the matching
// methods' own codes 2801 to 2806.
plat::STATUS PerformLinkMatching(const uint8_t* record, uint16_t signature, uint32_t length,
                                 rtaction_info* context, ReemitRecord* out);
// WikiMatching (2816), of the attachment family.
[[nodiscard]] plat::STATUS PerformWikiMatching(const uint8_t* record, uint16_t signature, uint32_t length,
                                 rtaction_info* context, ReemitRecord* out);

// Locate (code 1): the first and last record numbers of the targets.
[[nodiscard]] plat::STATUS LocateTargetRecord(rtaction_info* context);
