// The records of a cell's own content that its start tag reads, found in
// one pass over the content: the cell's records are many where it holds
// nested tables, and the tag reads several kinds.
#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"

namespace {

// The paragraph definition that a reference names, the last one before it.
const cdrecord_info* ReferencedDefinition(const render_info* c, const cdrecord_info* reference) {
  const uint16_t id = TranslatePABID(c, RecordWord(reference, kPabRefId));
  const uint16_t slot = DefinitionSlotNaming(c, id, reference->record_number);
  return slot ? c->ParagraphDefs[slot] : nullptr;
}

}  // namespace

cell_content ReadCellContent(const render_info* c, cdrecord_info* cell) {
  cell_content found;
  ForEachCellRecord(cell, [&](cdrecord_info* r) {
    switch (r->record_type) {
      case kSigPabDefinition:
        if (!found.attributes && !found.definition) found.definition = r;
        break;
      case kSigPabReference:
        if (!found.attributes && !found.definition) found.definition = ReferencedDefinition(c, r);
        break;
      case kSigCellHtmlAttributes:
        if (!found.attributes) found.attributes = r;
        break;
      case kSigCellColour:
        if (!found.colour) found.colour = r;
        break;
      case kSigResourceFF78:
      case kSigResourceFF5A:
        if (!found.background_image && IsBackgroundImageReference(r)) found.background_image = r;
        break;
      default:
        return true;
    }
    return !(found.attributes && found.colour && found.background_image);
  });
  return found;
}
