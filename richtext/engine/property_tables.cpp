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

// name, kind, ID, get action, set action, read-only, enabled; the rows of
// ID 2414 (the table's properties) hold the table property's number in
// place of a get action.
constexpr property_info kChunkProperties[] = {
    {"AccentSensitive", 17, 2622, 0, 0, 0, 1},
    {"ActionFormula", 0, 2301, kActionActionFormulaRead, kActionActionFormulaSet, 0, 1},
    {"AnchorText", 0, 2302, kActionAnchorTextRead, kActionAnchorTextSet, 0, 0},
    {"AttachmentMD5", 1, 2649, kActionAttachmentMD5, 0, 1, 0},
    {"ButtonText", 0, 2303, kActionButtonTextRead, kActionButtonTextSet, 0, 0},
    {"Bytes", 15, 2653, kActionRichTextLength, 0, 1, 0},
    {"BytesOfText", 15, 1, kActionTextStatistics, 0, 1, 0},
    {"CaseSensitive", 17, 2611, 0, 0, 0, 1},
    {"CellBorderColor", 0, 2414, 5, 0, 1, 1},
    {"CellBorderStyle", 0, 2414, 4, 0, 1, 1},
    {"CellColor", 0, 2606, kActionCellColorRead, kActionSetCellColor, 0, 1},
    {"CellIsMerged", 13, 2601, kActionCellIsMerged, 0, 1, 0},
    {"Chars", 15, 2, kActionTextStatistics, 0, 1, 0},
    {"ComplexText", 14, 2644, kActionComplexText, 0, 1, 0},
    {"ContainsSomething", 14, 2304, kActionContainsSomething, 0, 1, 0},
    {"ContainsText", 14, 2305, kActionContainsText, 0, 1, 0},
    {"Definition", 0, 2306, 0, 0, 1, 1},
    {"Exists", 15, 2315, kActionPropertyExists, 0, 1, 1},
    {"FileName", 1, 2337, kActionFileNames, 0, 1, 0},
    {"FileSize", 19, 2629, kActionFileSize, 0, 1, 0},
    {"FirstRecord", 15, 2316, kActionLocate, 0, 1, 0},
    {"Font", 3, 2317, kActionTextFont, kActionChangeFont, 0, 1},
    {"FontColor", 3, 2318, kActionTextFont, kActionChangeFont, 0, 1},
    {"FontFace", 3, 2319, kActionTextFont, kActionChangeFont, 0, 1},
    {"ForbiddenContent", 15, 4, kActionTextStatistics, 0, 1, 0},
    {"GraphicAltText", 3, 91, kActionGraphicAltText, 0, 1, 0},
    {"GraphicExt", 1, 90, kActionGraphicExtension, 0, 1, 0},
    {"GraphicFormat", 1, 2617, kActionGraphicFormat, 0, 1, 0},
    {"GraphicHeight", 19, 2345, kActionGraphicHeightRead, 0, 0, 0},
    {"GraphicHeightPX", 19, 2345, kActionGraphicHeightPixels, 0, 0, 0},
    {"GraphicLen", 15, 2655, kActionGraphicLength, 0, 1, 0},
    {"GraphicMD5", 1, 2648, kActionGraphicMD5, 0, 1, 0},
    {"GraphicOffset", 1, 2618, kActionGraphicOffset, 0, 1, 0},
    {"GraphicRatio", 19, 2619, kActionGraphicRatio, 0, 1, 0},
    {"GraphicStorage", 1, 2630, kActionGraphicStorageRead, kActionGraphicStorageSet, 0, 0},
    {"GraphicUnit", 13, 2620, kActionGraphicUnit, 0, 1, 0},
    {"GraphicUnitAbbrev", 13, 2620, kActionGraphicUnitAbbrev, 0, 1, 0},
    {"GraphicWidth", 19, 2346, kActionGraphicWidthRead, 0, 0, 0},
    {"GraphicWidthPX", 19, 2346, kActionGraphicWidthPixels, 0, 0, 0},
    {"HideFormula", 0, 2333, kActionHideFormulaRead, kActionParagraphHideFormula, 0, 0},
    {"HotspotBorder", 11, 2320, kActionHotspotBorderRead, 0, 0, 0},
    {"ImageInPixels", 11, 2607, kActionImageInPixelsRead, 0, 0, 0},
    {"InsideHotspot", 14, 2615, 0, 0, 1, 0},
    {"LanguageTag", 3, 2645, kActionLanguageRead, kActionChangeLanguage, 0, 1},
    {"LastRecord", 16, 2321, kActionLocate, 0, 1, 0},
    {"LinkAnchorText", 3, 2338, kActionLinkValue, kActionChangeDoclinks, 0, 1},
    {"LinkHintServer", 3, 2339, kActionLinkValue, kActionChangeDoclinks, 0, 1},
    {"LinkNoteUniversalID", 3, 2322, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"LinkPopupText", 3, 2340, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"LinkReplicaID", 3, 2323, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"LinkURL", 3, 2341, kActionLinkValue, kActionChangeDoclinks, 1, 0},
    {"LinkViewUniversalID", 3, 2324, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"ListType", 3, 2659, kActionParagraphStyle, 0, 1, 0},
    {"MaxRightMargin", 19, 2604, kActionMarginsRead, 0, 1, 0},
    {"MinLeftMargin", 19, 2605, kActionMarginsRead, 0, 1, 0},
    {"OLEFileName", 1, 2621, kActionFileNames, 0, 1, 0},
    {"OnlyAttachments", 14, 2647, kActionOnlyAttachments, 0, 1, 0},
    {"OriginalFileName", 1, 2621, kActionFileNames, 0, 1, 0},
    {"PABID", 20, 2343, kActionParagraphId, 0, 1, 0},
    {"ParagraphStyle", 3, 2327, kActionParagraphStyle, kActionChangeParagraph, 0, 0},
    {"ParagraphType", 3, 2658, kActionParagraphStyle, 0, 1, 0},
    {"PassthruHTML", 11, 2612, kActionPassthruRead, kActionPassthruSet, 0, 1},
    {"PointSize", 19, 2328, kActionTextFont, 0, 0, 0},
    {"PopupText", 3, 2340, kActionLinkValue, kActionChangeDoclinks, 0, 0},
    {"RecordType", 18, 2330, 0, 0, 1, 0},
    {"RegularExpression", 17, 2632, 0, 0, 0, 1},
    {"ResourceName", 1, 2656, kActionResourceName, 0, 1, 0},
    {"RichTextLen", 15, 2653, kActionRichTextLength, 0, 1, 0},
    {"RichTextMD5", 0, 2651, kActionRichTextMD5, 0, 1, 0},
    {"RowCycleMilliseconds", 0, 2414, 2, 0, 1, 1},
    {"RowLabel", 1, 2608, kActionRowLabelRead, kActionRowLabel, 0, 0},
    {"SearchWordBoundaries", 17, 2613, 0, 0, 0, 1},
    {"SectionTitle", 1, 2331, kActionSectionTitleRead, kActionSectionTitleSet, 0, 0},
    {"SetImpliedProperties", 17, 2616, 0, 0, 0, 1},
    {"SimpleParagraphStyle", 3, 2614, kActionParagraphStyle, kActionChangeParagraph, 0, 1},
    {"StyleName", 1, 2344, kActionStyleName, 0, 1, 0},
    {"SubformName", 1, 2657, kActionResourceName, 0, 1, 0},
    {"TableBodyColor", 0, 2414, 8, 0, 1, 1},
    {"TableBorderEffects", 0, 2414, 11, 0, 1, 1},
    {"TableColor", 0, 2414, 7, 0, 1, 1},
    {"TableColorStyle", 0, 2414, 6, 0, 1, 1},
    {"TableFit", 0, 2414, 0, 0, 1, 1},
    {"TableFitToWindow", 11, 2347, kActionTableFitToWindowRead, 0, 0, 0},
    {"TableType", 0, 2414, 1, 0, 1, 1},
    {"TargetColumn", 19, 2602, 0, 0, 1, 1},
    {"TargetFrame", 1, 2609, kActionTargetFrameRead, kActionTargetFrameSet, 0, 0},
    {"TargetNth", 19, 2623, 0, 0, 1, 1},
    {"TargetRow", 19, 2603, 0, 0, 1, 1},
    {"TargetType", 1, 2348, 0, 0, 1, 1},
    {"Text", 0, 2332, kActionTextRead, kActionSetText, 0, 0},
    {"TextAttributes", 3, 2333, kActionTextFont, kActionChangeFont, 0, 0},
    {"TextDirection", 3, 2333, kActionTextDirection, 0, 1, 0},
    {"TextLen", 15, 2652, kActionTextLength, 0, 1, 0},
    {"TextMD5", 0, 2650, kActionTextMD5, 0, 1, 0},
    {"TextWildcards", 17, 2334, 0, 0, 0, 1},
    {"UnformattedText", 0, 2610, kActionTextRead, kActionSetText, 0, 1},
    {"UnzoomedDefinition", 0, 2335, 0, 0, 1, 1},
    {"Words", 15, 3, kActionTextStatistics, 0, 1, 0},
    {nullptr, 0, 0, 0, 0, 0, 0},
};

// name, type code, value class, ID, reserved, option flag, read-only, Yes/No,
// enabled; the ID is the script's code of the property of that name.
using namespace script_codes::item;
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

constexpr bool SameNameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (AsciiLower(*a) != AsciiLower(*b)) return false;
  return *a == *b;
}

// Every row up to the ending row has the code of a property of its own name
// (without regard to case) among the codes.
template <class Row, size_t N, size_t M>
constexpr bool RowsNameTheirCodes(const Row (&rows)[N], const script_codes::member_code (&codes)[M]) {
  for (const Row& row : rows) {
    if (!row.name) return true;
    bool named = false;
    for (const script_codes::member_code& code : codes)
      if (code.code == row.id && SameNameNoCase(code.name, row.name)) named = true;
    if (!named) return false;
  }
  return true;
}
static_assert(RowsNameTheirCodes(kItemProperties, kPropertyCodes),
              "an item property row has the code of another property");

template <class Row>
const Row* FindProperty(std::span<const Row> rows, const char* name) {
  const size_t limit = rows.size() < kMaxPropertyRows ? rows.size() : kMaxPropertyRows;
  return FindInSortedTable(rows.data(), limit, name, [](const Row& row) { return row.name; });
}

}  // namespace

std::span<const property_info> ChunkPropertyTable() { return kChunkProperties; }
std::span<const itemproperty_info> ItemPropertyTable() { return kItemProperties; }

const property_info* FindChunkProperty(const char* name) {
  return FindProperty(ChunkPropertyTable(), name);
}

const itemproperty_info* FindItemProperty(const char* name) {
  return FindProperty(ItemPropertyTable(), name);
}
