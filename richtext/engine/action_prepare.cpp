// What the driver prepares for an action before any record is seen: fonts,
// paragraph strings, digest state, field buffers, the record window of Remove.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "richtext/engine/action.h"
#include "richtext/engine/record_window.h"
#include "richtext/engine/action_prepare.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

const char* OrDefault(const char* text, const char* fallback) { return text && *text ? text : fallback; }

[[nodiscard]] plat::STATUS ParseFonts(rtaction_info* c, const char* spec, const char* match = nullptr) {
  const FontFaceList faces = ItemFontFaces(c->chunk->Item);
  return ParseFontSpec(spec, match, &faces, c->fonts, c->font_masks);
}

[[nodiscard]] plat::STATUS ParseParagraphs(rtaction_info* c, const char* spec, const char* match) {
  return ItemCalls().ParseParagraphString(c->chunk->Item, spec, match, &c->paragraph_change);
}

// The font of text that the permanent pen or the call's own specification writes.
[[nodiscard]] plat::STATUS PrepareTextFont(rtaction_info* c) {
  KavelRTItem* item = c->chunk->Item;
  // SetText and AppendText bring their own font specification as text 2.
  const char* own_font = c->action_code == kActionSetText || c->action_code == kActionAppendText ? c->text2 : nullptr;
  const char* spec = own_font ? own_font : item->PermanentPen ? OrDefault(item->PermanentPenFont, "BLUE +BOLD") : "";
  return ParseFonts(c, spec);
}

[[nodiscard]] plat::STATUS PrepareLinkMatching(rtaction_info* c) {
  SessionGlobals* g = c->session->Globals;
  KavelRTItem* item = c->chunk->Item;
  c->link_cache = g->link_cache;
  if (!c->modifies) return 0;
  const char* font;
  const int32_t method = c->number1;  // the matching method the worker runs for
  if (g->link_formula)
    font = OrDefault(item->URLFont, "BLUE +UNDERLINE");
  else if (method == kActionLinkMatching || method == kActionWikiMatching || method == kActionRegexLink)
    font = OrDefault(item->HyperlinkFont, "BLUE +UNDERLINE");
  else
    font = OrDefault(item->HighlightFont, "RED +BOLD");
  char scratch[kScratchTextSize];
  scratch[0] = 0;
  if (g->GlobalProperties) GetOptionValueN(g->GlobalProperties, "MatchFont=", scratch, kScratchTextSize - 1);
  (void)ParseFonts(c, font, scratch[0] ? scratch : nullptr);  // only a null spec fails: the default font stays
  return 0;
}

[[nodiscard]] plat::STATUS PrepareAppendLink(rtaction_info* c) {
  KavelRTItem* item = c->chunk->Item;
  // The link's target is the chunk's first link slot.
  const char* target = c->chunk->EventRetString[0];
  const char* link_text = c->text1;
  const bool url = link_text && target && std::strpbrk(target, ":/.");
  const char* font = OrDefault(url ? item->URLFont : item->HyperlinkFont, "BLUE +UNDERLINE");
  (void)ParseFonts(c, font);  // only a null spec fails: the default font stays
  return 0;
}

// The text after the fourth ";" of an AppendLayer specification, or null.
const char* AfterFourthSemicolon(const char* text) {
  if (!text) return nullptr;
  for (int found = 0; *text; ++text)
    if (*text == ';' && ++found == 4) return text + 1;
  return nullptr;
}

[[nodiscard]] plat::STATUS PrepareDigest(rtaction_info* c) {
  c->digest = static_cast<MD5Context*>(TARNO_ALLOC(c->session, sizeof(MD5Context), 1));
  if (!c->digest) return kStatusOutOfMemory;
  return MD5Init(c->digest);
}

[[nodiscard]] plat::STATUS PrepareFieldBuffers(rtaction_info* c) {
  if (!c->chunk->Context) return kStatusBadInput;
  return AllocateFieldBlocks(c->chunk);
}

void ForgetFieldHandles(rtaction_info* c) {
  if (ChunkContext* context = c->chunk->Context)
    for (int i = 0; i < 4; ++i) context->FieldHandles[i] = 0;
}

[[nodiscard]] plat::STATUS PrepareRemove(rtaction_info* c) {
  const SessionGlobals* g = c->session->Globals;
  if (g->TargetFirstRecord == 0) {
    ForgetFieldHandles(c);
    return 0;
  }
  c->window_first = g->TargetFirstRecord;
  c->window_last = g->TargetLastRecord;
  // The objects the window's records name go once the edit holds.
  PrepareRecordWindowRemoval(c->chunk, c);
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS PrepareAction(rtaction_info* c) {
  KavelRTItem* item = c->chunk->Item;
  switch (c->action_code) {
    case kActionRenderNote:
      // A merge that fails ends the action: the note's fields would name
      // faces the item's table does not hold.
      return MergeSourceFonts(item, c->session->Globals->lookup_note);
    case kActionSetText: case kActionAppendNewLines: case kActionAppendTabs: case kActionAppendText:
    case kActionReplaceText: case kActionSetTextValue: case kActionUserReplaceText:
      (void)PrepareTextFont(c);  // the spec is never null: the text is written all the same
      return 0;
    case kActionLinkMatching: case kActionWikiMatching: case kActionRegexLink:
    case kActionAppendMatching: case kActionHighlightMatching: case kActionInsertMatching:
    case kActionKeywordMatching: case kActionPopupMatching: case kActionReplaceMatching:
      return PrepareLinkMatching(c);
    case kActionAppendLink:
      return PrepareAppendLink(c);
    case kActionHighlight: case kActionHighlightText:
      (void)ParseFonts(c, OrDefault(item->HighlightFont, "RED +BOLD"));  // only a null spec fails: the default font stays
      return 0;
    case kActionAppendHotspot:
      (void)ParseFonts(c, OrDefault(item->ActionHotspotFont, "DARKGREEN +UNDERLINE"));  // only a null spec fails
      return 0;
    case kActionAppendRow:
      c->writer.harmonise_borders = 1;
      return 0;
    case kActionChangeFont: {
      const char* font_specs = c->text1;
      const char* match_font_specs = c->text2;
      (void)ParseFonts(c, font_specs, match_font_specs);  // only a null spec fails: nothing changes then
      return 0;
    }
    case kActionChangeParagraph: {
      const char* paragraph_specs = c->text1;
      const char* match_paragraph_specs = c->text2;
      return ParseParagraphs(c, paragraph_specs, match_paragraph_specs);
    }
    case kActionRemove:
      return PrepareRemove(c);
    case kActionFontInUse: {
      const char* font_specs = c->text1;
      return ParseFonts(c, font_specs, font_specs);
    }
    case kActionMakeSection: {
      const char* font_specs = c->text2;
      (void)ParseFonts(c, font_specs);  // only a null spec fails: the default font stays
      return 0;
    }
    case kActionAppendParagraph: {
      const char* paragraph_style = c->text1;
      const char* font_specs = c->text2;
      (void)ParseParagraphs(c, paragraph_style, font_specs);  // only a null spec fails: the default paragraph stays
      (void)ParseFonts(c, font_specs);  // only a null spec fails: the default font stays
      return 0;
    }
    case kActionAppendLayer: {
      const char* position = c->text2;
      if (const char* paragraph = AfterFourthSemicolon(position)) {
        (void)ParseParagraphs(c, paragraph, nullptr);  // only a null spec fails: the default paragraph stays
        (void)ParseFonts(c, position);  // only a null spec fails: the default font stays
      }
      return 0;
    }
    case kActionComplexText:
      c->fonts[0] = FontSpec{};
      c->fonts[0].face = 1;
      return 0;
    case kActionTextMD5: case kActionRichTextMD5:
      return PrepareDigest(c);
    case kActionAppendField:
    case kActionGenerateXML:
      return 0;
    case kActionUserModifyField:
      return PrepareFieldBuffers(c);
    default:
      ForgetFieldHandles(c);
      return 0;
  }
}
