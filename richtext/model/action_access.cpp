// The action state as the folders beside the engine's actions read it.
#include "richtext/model/action_access.h"

#include "richtext/model/action_context.h"

RAZAviZiredod* ActionSession(const rtaction_info* action) { return action->session; }

KavelRTChunk* ActionChunk(const rtaction_info* action) { return action->chunk; }

cdrecord_info* ActionNode(const rtaction_info* action) { return action->node; }

cdrecord_info* ActionRenderStart(const rtaction_info* action) { return action->render_start; }

int32_t ActionNumber1(const rtaction_info* action) { return action->number1; }

cdwriter_info* ActionWriter(rtaction_info* action) { return &action->writer; }

const uint8_t* ActionParagraphRecord(const rtaction_info* action) { return action->paragraph_record; }

void ActionRelease::operator()(rtaction_info* action) const { delete action; }

OwnedAction NewItemAction(RAZAviZiredod* session, KavelRTItem* item) {
  OwnedAction action(new rtaction_info());
  action->session = session;
  action->writer.item = item;
  return action;
}
