// What the folders beside the engine's actions (the HTML import, the renderer,
// the exported item) read and set of an action's state, and how they make
// one: the action's fields stay with the engine, its builders and copies.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class KavelRTChunk;
class KavelRTItem;
class RAZAviZiredod;
struct cdrecord_info;
struct cdwriter_info;
struct pabstring_info;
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

// What an HTML import the action runs works with: the highest paragraph
// definition ID of the item the action has taken, the paragraph settings its
// paragraph strings give, the action's two texts (the first one lent for a
// moment, as a section's title), the properties the action implies, and the
// numbers 2 to 4 of a link request, cleared before one.
uint16_t* ActionMaxPabId(rtaction_info* action);
pabstring_info* ActionParagraphChange(rtaction_info* action);
char* ActionText1(const rtaction_info* action);
void SetActionText1(rtaction_info* action, char* text);
char* ActionText2(const rtaction_info* action);
int32_t ActionImpliedProperties(const rtaction_info* action);
// Sets the operation's long answer, the text its caller finds in the
// session's return area afterwards; nothing when the operation answers
// nothing (a builder called outside a chunk request).
void AnswerActionText(rtaction_info* action, std::string_view text);
// A note open that failed leaves the platform's text as the operation's
// second short answer, where the caller finds it after the request;
// nothing when the open did not fail or the operation answers nothing.
void AnswerOpenFailure(rtaction_info* action, const std::optional<std::string>& text);
void ClearActionLinkNumbers(rtaction_info* action);

struct ActionRelease {
  void operator()(rtaction_info* action) const;
};
using OwnedAction = std::unique_ptr<rtaction_info, ActionRelease>;

// A zeroed action state for one operation on the item outside an action
// walk (the HTML import's parse of a MIME body): its session and the record
// writer's item set.
OwnedAction NewItemAction(RAZAviZiredod* session, KavelRTItem* item);
// The action such an operation runs as, with its two texts.
void SetItemAction(rtaction_info* action, uint16_t action_code, char* text1, char* text2);
