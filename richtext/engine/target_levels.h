// Small questions the matcher asks about the levels of a definition.
#pragma once
#include <cstdint>

struct chunkdef_info;
struct rtaction_info;

// Paragraph, ParagraphList, TextParagraph, BulletList, NumberList and the
// three Pre... paragraph types.
bool IsParagraphType(int16_t type);
// A paragraph reference (s) right behind the paragraph record, or behind the
// definition and hide formula that it names (p), belongs to the paragraph
// they begin: it neither begins nor ends one.
bool ReferenceOfItsParagraph(uint16_t s, uint16_t p);
// The level has a qualifier with a non-empty value.
bool LevelHasQualifierText(const chunkdef_info* level);
// The index ranges of the level select the element numbered `number`.
bool LevelSelects(const chunkdef_info* level, uint32_t number);
// The level stands inside its element (an Inside level past the element's
// start, or a Row whose Column level is), so only structure is tested.
bool InsideRegionOpen(const chunkdef_info* level);
bool IsRowOrColumn(const chunkdef_info* level);
// 1 when the value is among the first `count` entries of the array, 0
// otherwise or for no array.
int ArrayContainsWord(const uint16_t* array, uint16_t count, uint16_t value);
// A nonzero signature among the `count` entries of a type-table column.
bool SignatureInList(const uint16_t* list, int count, uint16_t signature);

// The table depth at which the level's elements stand: that of the outer
// level's element (0 at the top of the item).
int32_t LevelBaseTableDepth(const chunkdef_info* level);

// Entering a level: it becomes the current level and its inner one the
// next; `reset` also clears its in-target flags, takes the context's depths
// and clears the inner level's count.
void EnterLevel(chunkdef_info* level, rtaction_info* context, bool reset = true,
                bool keep_inner_count = false);
