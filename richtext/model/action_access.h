// What the folders beside the engine's actions (the renderer, the exported
// item) read of an action's state, and how they make one: the action's
// fields stay with the engine, its builders, copies and imports.
#pragma once
#include <cstdint>
#include <memory>

class KavelRTChunk;
class KavelRTItem;
class RAZAviZiredod;
struct cdrecord_info;
struct cdwriter_info;
struct rtaction_info;

RAZAviZiredod* ActionSession(const rtaction_info* action);
KavelRTChunk* ActionChunk(const rtaction_info* action);
// The record the action's walk stands at.
cdrecord_info* ActionNode(const rtaction_info* action);
// The first record of the range a rendering run renders.
cdrecord_info* ActionRenderStart(const rtaction_info* action);
// The action's first number (a design rendering: the record output mode).
int32_t ActionNumber1(const rtaction_info* action);
// The record writer the action writes through, and the paragraph record
// (2 bytes) it opens paragraphs with.
cdwriter_info* ActionWriter(rtaction_info* action);
const uint8_t* ActionParagraphRecord(const rtaction_info* action);

struct ActionRelease {
  void operator()(rtaction_info* action) const;
};
using OwnedAction = std::unique_ptr<rtaction_info, ActionRelease>;

// A zeroed action state for one operation on the item outside an action
// walk (the HTML import's parse of a MIME body): its session and the record
// writer's item set.
OwnedAction NewItemAction(RAZAviZiredod* session, KavelRTItem* item);
