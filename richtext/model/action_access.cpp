// The action state as the folders beside the engine's actions read it.
#include "richtext/model/action_access.h"

#include "richtext/model/action_context.h"

// Reads and sets single fields of the action state for callers that see rtaction_info only as a
// declared name. NewItemAction makes a state, SetItemAction then gives it its code and texts, and
// ActionRelease deletes it when its OwnedAction goes.
RAZAviZiredod* ActionSession(const rtaction_info* action) { return action->session; }

KavelRTChunk* ActionChunk(const rtaction_info* action) { return action->chunk; }

cdrecord_info* ActionNode(const rtaction_info* action) { return action->node; }

cdrecord_info* ActionRenderStart(const rtaction_info* action) { return action->render_start; }

int32_t ActionNumber1(const rtaction_info* action) { return action->number1; }

// Points into the action itself, so it is valid only while the action lives.
cdwriter_info* ActionWriter(rtaction_info* action) { return &action->writer; }

const uint8_t* ActionParagraphRecord(const rtaction_info* action) { return action->paragraph_record; }

uint16_t* ActionMaxPabId(rtaction_info* action) { return &action->max_pab_id; }

pabstring_info* ActionParagraphChange(rtaction_info* action) { return &action->paragraph_change; }

char* ActionText1(const rtaction_info* action) { return action->text1; }

void SetActionText1(rtaction_info* action, char* text) { action->text1 = text; }

char* ActionText2(const rtaction_info* action) { return action->text2; }

int32_t ActionImpliedProperties(const rtaction_info* action) { return action->implied_properties; }

void AnswerActionText(rtaction_info* action, std::string_view text) {
  if (action->answer) action->answer->returned.Put(text);
}

// An empty but present text still marks the second answer as set; only an absent one leaves it
// untouched.
void AnswerOpenFailure(rtaction_info* action, const std::optional<std::string>& text) {
  if (text && action->answer) action->answer->second.Put(*text);
}

void ClearActionLinkNumbers(rtaction_info* action) { action->number2 = action->number3 = action->number4 = 0; }

// Defined here because delete needs the complete type.
void ActionRelease::operator()(rtaction_info* action) const { delete action; }

OwnedAction NewItemAction(RAZAviZiredod* session, KavelRTItem* item) {
  // The parentheses zero the plain fields; without them they would start indeterminate.
  OwnedAction action(new rtaction_info());
  action->session = session;
  action->writer.item = item;
  return action;
}

// Keeps the pointers, not copies, so both texts must outlive their use by the action.
void SetItemAction(rtaction_info* action, uint16_t action_code, char* text1, char* text2) {
  action->action_code = action_code;
  action->text1 = text1;
  action->text2 = text2;
}
