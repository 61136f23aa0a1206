// The internal property tables of the chunk and of the item, in ascending
// order of name without regard to case.
#include <iterator>

#include "format/script_member_codes.h"
#include "richtext/model/model.h"
#include "richtext/engine/property_tables.h"
#include "richtext/engine/sorted_table.h"
#include "session/session.h"

namespace {

// Rows never scanned beyond this many.
constexpr size_t kMaxPropertyRows = 999;

namespace chunk_rows {
using namespace script_codes::chunk;

// name, kind, ID, get action, set action, read-only, enabled. The ID is the
// script's code of the property of that name, or of the one whose answer the
// row shares (Bytes is RichTextLen read another way); IDs below 100 select
// one text statistic or graphic text, and the rows of ID 2414 (the table's
// properties) hold the table property's number in place of a get action.
// Three rows keep an ID other than the script's code of their name, on
// purpose (kOwnIds below): HideFormula answers under TextAttributes' ID,
// OLEFileName under OriginalFileName's and PopupText under LinkPopupText's,
// where the engine's actions look for them.
constexpr property_info kChunkProperties[] = {
    {"AccentSensitive", 17, kPropAccentSensitive, 0, 0, 0, 1},
    {"ActionFormula", 0, kPropActionFormula, kActionActionFormulaRead, kActionActionFormulaSet, 0, 1},
    {"AnchorText", 0, kPropAnchorText, kActionAnchorTextRead, kActionAnchorTextSet, 0, 0},
    {"AttachmentMD5", 1, kPropAttachmentMD5, kActionAttachmentMD5, 0, 1, 0},
    {"ButtonText", 0, kPropButtonText, kActionButtonTextRead, kActionButtonTextSet, 0, 0},
    {"Bytes", 15, kPropRichTextLen, kActionRichTextLength, 0, 1, 0},
    {"BytesOfText", 15, 1, kActionTextStatistics, 0, 1, 0},
    {"CaseSensitive", 17, kPropCaseSensitive, 0, 0, 0, 1},
    {"CellBorderColor", 0, 2414, 5, 0, 1, 1},
    {"CellBorderStyle", 0, 2414, 4, 0, 1, 1},
    {"CellColor", 0, kPropCellColor, kActionCellColorRead, kActionSetCellColor, 0, 1},
    {"CellIsMerged", 13, kPropCellIsMerged, kActionCellIsMerged, 0, 1, 0},
    {"Chars", 15, 2, kActionTextStatistics, 0, 1, 0},
    {"ComplexText", 14, kPropComplexText, kActionComplexText, 0, 1, 0},
    {"ContainsSomething", 14, kPropContainsSomething, kActionContainsSomething, 0, 1, 0},
    {"ContainsText", 14, kPropContainsText, kActionContainsText, 0, 1, 0},
    {"Definition", 0, kPropDefinition, 0, 0, 1, 1},
    {"Exists", 15, kPropExists, kActionPropertyExists, 0, 1, 1},
    {"FileName", 1, kPropFileName, kActionFileNames, 0, 1, 0},
    {"FileSize", 19, kPropFileSize, kActionFileSize, 0, 1, 0},
    {"FirstRecord", 15, kPropFirstRecord, kActionLocate, 0, 1, 0},
    {"Font", 3, kPropFont, kActionTextFont, kActionChangeFont, 0, 1},
    {"FontColor", 3, kPropFontColor, kActionTextFont, kActionChangeFont, 0, 1},
    {"FontFace", 3, kPropFontFace, kActionTextFont, kActionChangeFont, 0, 1},
    {"ForbiddenContent", 15, 4, kActionTextStatistics, 0, 1, 0},
    {"GraphicAltText", 3, 91, kActionGraphicAltText, 0, 1, 0},
    {"GraphicExt", 1, 90, kActionGraphicExtension, 0, 1, 0},
    {"GraphicFormat", 1, kPropGraphicFormat, kActionGraphicFormat, 0, 1, 0},
    {"GraphicHeight", 19, kPropGraphicHeight, kActionGraphicHeightRead, 0, 0, 0},
    {"GraphicHeightPX", 19, kPropGraphicHeight, kActionGraphicHeightPixels, 0, 0, 0},
    {"GraphicLen", 15, kPropGraphicLen, kActionGraphicLength, 0, 1, 0},
    {"GraphicMD5", 1, kPropGraphicMD5, kActionGraphicMD5, 0, 1, 0},
    {"GraphicOffset", 1, kPropGraphicOffset, kActionGraphicOffset, 0, 1, 0},
    {"GraphicRatio", 19, kPropGraphicratio, kActionGraphicRatio, 0, 1, 0},
    {"GraphicStorage", 1, kPropGraphicStorage, kActionGraphicStorageRead, kActionGraphicStorageSet, 0, 0},
    {"GraphicUnit", 13, kPropGraphicUnit, kActionGraphicUnit, 0, 1, 0},
    {"GraphicUnitAbbrev", 13, kPropGraphicUnit, kActionGraphicUnitAbbrev, 0, 1, 0},
    {"GraphicWidth", 19, kPropGraphicWidth, kActionGraphicWidthRead, 0, 0, 0},
    {"GraphicWidthPX", 19, kPropGraphicWidth, kActionGraphicWidthPixels, 0, 0, 0},
    {"HideFormula", 0, 2333, kActionHideFormulaRead, kActionParagraphHideFormula, 0, 0},
    {"HotspotBorder", 11, kPropHotSpotBorder, kActionHotspotBorderRead, 0, 0, 0},
    {"ImageInPixels", 11, kPropImageInPixels, kActionImageInPixelsRead, 0, 0, 0},
    {"InsideHotspot", 14, kPropInsideHotspot, 0, 0, 1, 0},
    {"LanguageTag", 3, kPropLanguageTag, kActionLanguageRead, kActionChangeLanguage, 0, 1},
    {"LastRecord", 16, kPropLastRecord, kActionLocate, 0, 1, 0},
    {"LinkAnchorText", 3, kPropLinkAnchorText, kActionLinkValue, kActionChangeDoclinks, 0, 1},
    {"LinkHintServer", 3, kPropLinkHintServer, kActionLinkValue, kActionChangeDoclinks, 0, 1},
    {"LinkNoteUniversalID", 3, kPropLinkNoteUNID, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"LinkPopupText", 3, kPropLinkPopupText, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"LinkReplicaID", 3, kPropLinkReplicaID, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"LinkURL", 3, kPropLinkURL, kActionLinkValue, kActionChangeDoclinks, 1, 0},
    {"LinkViewUniversalID", 3, kPropLinkViewUNID, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"ListType", 3, kPropListType, kActionParagraphStyle, 0, 1, 0},
    {"MaxRightMargin", 19, kPropMaxRightMargin, kActionMarginsRead, 0, 1, 0},
    {"MinLeftMargin", 19, kPropMinLeftMargin, kActionMarginsRead, 0, 1, 0},
    {"OLEFileName", 1, 2621, kActionFileNames, 0, 1, 0},
    {"OnlyAttachments", 14, kPropOnlyAttachments, kActionOnlyAttachments, 0, 1, 0},
    {"OriginalFileName", 1, kPropOriginalFileName, kActionFileNames, 0, 1, 0},
    {"PABID", 20, kPropPABID, kActionParagraphId, 0, 1, 0},
    {"ParagraphStyle", 3, kPropParagraphStyle, kActionParagraphStyle, kActionChangeParagraph, 0, 0},
    {"ParagraphType", 3, kPropParagraphType, kActionParagraphStyle, 0, 1, 0},
    {"PassthruHTML", 11, kPropPassthruHTML, kActionPassthruRead, kActionPassthruSet, 0, 1},
    {"PointSize", 19, kPropPointSize, kActionTextFont, 0, 0, 0},
    {"PopupText", 3, 2340, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"RecordType", 18, kPropRecordType, 0, 0, 1, 0},
    {"RegularExpression", 17, kPropRegularExpression, 0, 0, 0, 1},
    {"ResourceName", 1, kPropResourcename, kActionResourceName, 0, 1, 0},
    {"RichTextLen", 15, kPropRichTextLen, kActionRichTextLength, 0, 1, 0},
    {"RichTextMD5", 0, kPropRichTextMD5, kActionRichTextMD5, 0, 1, 0},
    {"RowCycleMilliseconds", 0, 2414, 2, 0, 1, 1},
    {"RowLabel", 1, kPropRowLabel, kActionRowLabelRead, kActionRowLabel, 0, 0},
    {"SearchWordBoundaries", 17, kPropSearchWordBoundaries, 0, 0, 0, 1},
    {"SectionTitle", 1, kPropSectionTitle, kActionSectionTitleRead, kActionSectionTitleSet, 0, 0},
    {"SetImpliedProperties", 17, kPropSetImpliedProperties, 0, 0, 0, 1},
    {"SimpleParagraphStyle", 3, kPropSimpleParagraphStyle, kActionParagraphStyle, kActionChangeParagraph, 0, 1},
    {"StyleName", 1, kPropStyleName, kActionStyleName, 0, 1, 0},
    {"SubformName", 1, kPropSubformName, kActionResourceName, 0, 1, 0},
    {"TableBodyColor", 0, 2414, 8, 0, 1, 1},
    {"TableBorderEffects", 0, 2414, 11, 0, 1, 1},
    {"TableColor", 0, 2414, 7, 0, 1, 1},
    {"TableColorStyle", 0, 2414, 6, 0, 1, 1},
    {"TableFit", 0, 2414, 0, 0, 1, 1},
    {"TableFitToWindow", 11, kPropTableFitToWindow, kActionTableFitToWindowRead, 0, 0, 0},
    {"TableType", 0, 2414, 1, 0, 1, 1},
    {"TargetColumn", 19, kPropTargetColumn, 0, 0, 1, 1},
    {"TargetFrame", 1, kPropTargetFrame, kActionTargetFrameRead, kActionTargetFrameSet, 0, 0},
    {"TargetNth", 19, kPropTargetNth, 0, 0, 1, 1},
    {"TargetRow", 19, kPropTargetRow, 0, 0, 1, 1},
    {"TargetType", 1, kPropTargetType, 0, 0, 1, 1},
    {"Text", 0, kPropText, kActionTextRead, kActionSetText, 0, 0},
    {"TextAttributes", 3, kPropTextAttributes, kActionTextFont, kActionChangeFont, 0, 0},
    {"TextDirection", 3, kPropTextAttributes, kActionTextDirection, 0, 1, 0},
    {"TextLen", 15, kPropTextLen, kActionTextLength, 0, 1, 0},
    {"TextMD5", 0, kPropTextMD5, kActionTextMD5, 0, 1, 0},
    {"TextWildcards", 17, kPropTextWildcards, 0, 0, 0, 1},
    {"UnformattedText", 0, kPropUnformattedText, kActionTextRead, kActionSetText, 0, 1},
    {"UnzoomedDefinition", 0, kPropUnzoomedDefinition, 0, 0, 1, 1},
    {"Words", 15, 3, kActionTextStatistics, 0, 1, 0},
    {nullptr, 0, 0, 0, 0, 0, 0},
};

// The rows that keep an ID of their own rather than the code of their name.
constexpr const char* kOwnIds[] = {"HideFormula", "OLEFileName", "PopupText"};

}  // namespace chunk_rows

namespace item_rows {
using namespace script_codes::item;

// name, type code, value class, ID, reserved, option flag, read-only, Yes/No,
// enabled; the ID is the script's code of the property of that name.
constexpr itemproperty_info kItemProperties[] = {
    {"ActionHotspotFont", 5, 0, kPropActionHotspotFont, 0, 0, 0, 0, 1},
    {"AutoDecrypt", 3, 7, kPropAutoDecrypt, 0, 0, 0, 1, 1},
    {"AutoMergeText", 3, 7, kPropAutoMergeText, 0, 0, 0, 1, 1},
    {"AutoSave", 3, 7, kPropAutoSave, 0, 0, 0, 1, 1},
    {"CacheLinkMatching", 3, 7, kPropCacheLinkMatching, 0, 0, 0, 1, 1},
    {"CacheRecords", 3, 7, kPropCacheRecords, 0, 0, 0, 1, 1},
    {"ClientPreference", 5, 0, kPropClientPreference, 0, 0, 0, 0, 1},
    {"ContainerType", 5, 0, kPropContainerType, 0, 0, 1, 0, 1},
    {"DefaultTableWidth", 3, 7, kPropDefaultTableWidth, 0, 0, 0, 0, 1},
    {"FieldName", 5, 0, kPropFieldName, 0, 0, 1, 0, 1},
    {"FilePath", 5, 0, kPropFilePath, 0, 0, 1, 0, 1},
    {"ForceToWindow", 3, 7, kPropForceToWindow, 0, 0, 0, 1, 1},
    {"Handle", 3, 7, kPropHandle, 0, 0, 1, 0, 1},
    {"HighlightFont", 5, 0, kPropHighlightFont, 0, 0, 0, 0, 1},
    {"HTMLHeadContent", 5, 0, kPropHTMLHeadContent, 0, 0, 0, 0, 1},
    {"HyperlinkFont", 5, 0, kPropHyperLinkFont, 0, 0, 0, 0, 1},
    {"ImportExportFile", 5, 0, kPropImportExportFile, 0, 0, 0, 0, 1},
    {"ImportNativeImages", 3, 7, kPropImportNativeImages, 0, 0, 0, 1, 1},
    {"IsConnected", 3, 7, kPropIsConnected, 0, 0, 1, 1, 1},
    {"Modified", 3, 7, kPropModified, 0, 0, 0, 1, 1},
    {"NoteID", 5, 0, kPropNoteID, 0, 0, 1, 0, 1},
    {"PermanentPen", 3, 7, kPropPermanentPen, 0, 0, 0, 1, 1},
    {"PermanentPenFont", 5, 0, kPropPermanentPenFont, 0, 0, 0, 0, 1},
    {"PopUpFont", 5, 0, kPropPopUpFont, 0, 0, 0, 0, 1},
    {"Server", 5, 0, kPropServer, 0, 0, 1, 0, 1},
    {"SuppressMessages", 3, 7, kPropSuppressMessages, 0, 0, 0, 1, 1},
    {"URLFont", 5, 0, kPropURLFont, 0, 0, 0, 0, 1},
    {"WebQueryOpen", 5, 0, kPropWebQueryOpen, 0, 0, 0, 0, 1},
    {"WebQuerySave", 5, 0, kPropWebQuerySave, 0, 0, 0, 0, 1},
    {"WindowTitle", 5, 0, kPropWindowTitle, 0, 0, 0, 0, 1},
    {nullptr, 0, 0, 0, 0, 0, 0, 0, 0},
};

}  // namespace item_rows

constexpr bool SameNameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

template <size_t N>
constexpr bool Listed(const char* name, const char* const (&names)[N]) {
  for (const char* listed : names)
    if (SameNameNoCase(listed, name)) return true;
  return false;
}

// The code of the property of that name (without regard to case) among the
// codes, or 0 when none has that name.
template <size_t M>
constexpr uint32_t CodeOfName(const char* name, const script_codes::member_code (&codes)[M]) {
  for (const script_codes::member_code& code : codes)
    if (SameNameNoCase(code.name, name)) return code.code;
  return 0;
}

// Every row up to the ending row whose name is a property's among the codes
// has that property's code, save the rows listed as keeping their own; each
// listed row does name a property and keeps another ID than its code.
template <class Row, size_t N, size_t M, size_t K>
constexpr bool RowsKeepTheirCodes(const Row (&rows)[N], const script_codes::member_code (&codes)[M],
                                  const char* const (&own_ids)[K]) {
  for (const Row& row : rows) {
    if (!row.name) break;
    const uint32_t code = CodeOfName(row.name, codes);
    if (Listed(row.name, own_ids) ? code == 0 || code == row.id : code != 0 && code != row.id) return false;
  }
  return true;
}

// Every row up to the ending row has the code of a property of its own name
// among the codes.
template <class Row, size_t N, size_t M>
constexpr bool RowsNameTheirCodes(const Row (&rows)[N], const script_codes::member_code (&codes)[M]) {
  for (const Row& row : rows) {
    if (!row.name) break;
    if (CodeOfName(row.name, codes) != row.id) return false;
  }
  return true;
}

static_assert(RowsKeepTheirCodes(chunk_rows::kChunkProperties, script_codes::chunk::kPropertyCodes,
                                 chunk_rows::kOwnIds),
              "a chunk property row has another ID than the code of its name, or a row listed as keeping its "
              "own ID has the code of its name");
static_assert(RowsNameTheirCodes(item_rows::kItemProperties, script_codes::item::kPropertyCodes),
              "an item property row has the code of another property");

template <class Row>
const Row* FindProperty(std::span<const Row> rows, const char* name) {
  const size_t limit = rows.size() < kMaxPropertyRows ? rows.size() : kMaxPropertyRows;
  return FindInSortedTable(rows.data(), limit, name, [](const Row& row) { return row.name; });
}

}  // namespace

std::span<const property_info> ChunkPropertyTable() { return chunk_rows::kChunkProperties; }
std::span<const itemproperty_info> ItemPropertyTable() { return item_rows::kItemProperties; }

const property_info* FindChunkProperty(const char* name) {
  return FindProperty(ChunkPropertyTable(), name);
}

const itemproperty_info* FindItemProperty(const char* name) {
  return FindProperty(ItemPropertyTable(), name);
}
