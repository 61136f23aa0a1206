// Elements that the import has no record of their own for, whose texts a
// browser still shows apart: the options of a list box and the caption of a
// button stand beside their neighbours, a group box, its legend, the terms
// and descriptions of a definition list and the blocks that the walk has
// no paragraph for (address, section, article, nav, ...) start lines of
// their own.
// Without a gap their words would run together ("onetwo").
#include "format/record_signatures.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
#include "html/import/import_sink.h"
#include "html/parser/parser.h"
#include "richtext/cdrecord/cdrecord.h"

namespace {

bool IsBlankByte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// Records that stand between two texts of one line without parting them.
bool IsInlineMark(uint16_t signature) {
  return IsBeginRecord(signature) || IsEndRecord(signature) || IsHotspotEndSignature(signature);
}

// The text written last before the insertion point ends in a visible
// character on the same line: a gap is needed before the next text.
bool EndsInWord(const html_import_context* import) {
  for (const cdrecord_info* r = ImportAnchorRecord(const_cast<html_import_context*>(import)); r; r = r->prev) {
    if (IsTextSignature(r->record_type)) {
      if (r->record_length <= 8 || !r->data) continue;  // a font and no text
      return !IsBlankByte(static_cast<char>(r->data[r->record_length - 1]));
    }
    if (!IsInlineMark(r->record_type)) return false;
  }
  return false;
}

// The text that follows the element begins with white space of its own.
bool NextTextStartsBlank(const html_import_context* import, const html_node* node) {
  const html_node* next = node->next;
  if (!next || next->type != TextNode || !import->lexer || next->end <= next->start ||
      next->end > import->lexer->buffer_length)
    return false;
  return IsBlankByte(import->lexer->text[next->start]);
}

[[nodiscard]] plat::STATUS WriteGap(html_import_context* import, const char* gap) {
  if (!EndsInWord(import)) return 0;
  return WriteCurrentFontRun(import, gap, 1);
}

}  // namespace

[[nodiscard]] plat::STATUS StartBlankGap(rtaction_info*, html_import_context* import, html_node*) {
  return WriteGap(import, " ");
}

[[nodiscard]] plat::STATUS CloseBlankGap(rtaction_info*, html_import_context* import, html_node* node) {
  if (NextTextStartsBlank(import, node)) return 0;
  return WriteGap(import, " ");
}

[[nodiscard]] plat::STATUS LineGap(rtaction_info*, html_import_context* import, html_node*) {
  return WriteGap(import, "");
}

[[nodiscard]] plat::STATUS CloseBlockGap(rtaction_info*, html_import_context* import, html_node* node) {
  // A next block that starts a paragraph parts the texts itself.
  const html_node* next = node->next;
  if (!next || (next->tag && (next->tag->model & kModelStartsParagraph))) return 0;
  return WriteGap(import, "");
}
