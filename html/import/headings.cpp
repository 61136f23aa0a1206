// Headings h1 to h6: a paragraph of their own whose text takes the level's
// font (the text converter reads the heading size), and the paragraph in
// force before the heading back for what follows it.
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "format/record_layout.h"
#include "html/import/block_paragraphs.h"
#include "html/import/css_fonts.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
#include "html/import/node_helpers.h"
#include "html/import/paragraph_spacing.h"
#include "html/parser/parser.h"
#include "richtext/engine/engine.h"
#include "session/session.h"

namespace {


int LevelOf(const html_node* node) {
  const char* n = node && node->element ? node->element : nullptr;
  return n && (n[0] == 'h' || n[0] == 'H') && n[1] >= '1' && n[1] <= '6' && !n[2] ? n[1] - '0' : 0;
}


// What follows a heading in a paragraph of its own anyway.
bool FollowedByBlock(const html_node* next) {
  return IsTag(next, g_tags.div) || IsTag(next, g_tags.p) || IsTag(next, g_tags.blockquote) ||
         IsTag(next, g_tags.table) || IsTag(next, g_tags.center) || LevelOf(next);
}

[[nodiscard]] plat::STATUS HeadingAfterCellText(html_import_context* import, const html_node* node) {
  if (plat::STATUS status = WriteParagraphRecord(import)) return status;
  if (plat::STATUS status = WriteParagraphReference(import)) return status;
  if (!node->first_child) return WriteEmptyRun(import);
  import->paragraph_text = 0;
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS StartHeading(rtaction_info* context, html_import_context* import, html_node* node) {
  const int level = LevelOf(node);
  if (!level) return 0;
  if (!LevelOf(node->previous)) {
    import->saved_pab = import->pab_id;
    import->heading_saved = 1;
  }
  import->heading_font = HeadingLevelFont(import, CurrentImportFont(import), level);
  import->heading_size = uint8_t(import->heading_font >> 24);
  import->heading_restore = !import->style_sheet && !import->second_sheet;
  ResetParagraphSettings(context, import);
  ActionParagraphChange(context)->flags_set = 0;
  const std::string words = CalcParagraphFromHTML(import, node);
  if (!words.empty()) ParseParagraphWords(context, import, words.c_str());
  if (IsFirstInCell(import, node)) {
    // A cell that already holds text (the content of a cell the table had no
    // place for) goes on with a paragraph of the definition in force.
    if (CellHoldsText(import)) return HeadingAfterCellText(import, node);
    // A heading first in a cell takes the place of the cell's own paragraph.
    (void)DropCellDefinition(import);  // none found: a new definition follows what is there
  }
  alignas(4) uint8_t pab[kPabRecordSize];
  NewParagraphDefinition(context, import, pab, false);
  if (plat::STATUS status = WriteParagraphRecord(import)) return status;
  if (plat::STATUS status = WriteSharedDefinition(import, pab)) return status;
  if (plat::STATUS status = WriteParagraphReference(import)) return status;
  return WriteBlockBorder(context, import, node);
}

[[nodiscard]] plat::STATUS CloseHeading(rtaction_info*, html_import_context* import, html_node* node) {
  // The font of before is in force again.
  import->heading_size = 0;
  import->heading_restore = 0;
  if (import->heading_saved) {
    import->pab_id = import->saved_pab;
    import->heading_saved = 0;
  }
  if (!node->next || FollowedByBlock(node->next)) return 0;
  const plat::STATUS status = StartNextParagraph(import);
  import->saved_pab = 0;
  return status;
}
