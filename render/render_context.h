// The renderer context: everything one rendering run needs and everything the
// renderers share while it runs. Every renderer takes it as its first
// argument; no renderer keeps state of its own between records.
//
// The record has two parts: the per-run part (Session through RecordsRewritten),
// cleared before each run of a reused context, and the kept part
// (ImprovementCount to the end): the generation options with the main output
// buffer and what was derived from the options. Texts are NUL-terminated;
// "pool" texts and blocks come from the session's tracked pool; record nodes
// belong to the item's record list, which the context points into but does
// not own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/charset.h"
#include "platform/types.h"

class RAZAviZiredod;
class KavelRTChunk;
class KavelRTItem;
class KavelCollection;
class zipstorage;
struct cdrecord_info;
struct rtaction_info;
struct mime_image_part;
struct css_stylesheet;
struct css_rule;
struct _StyleMapping_Info;
struct _Image_Offset_Info;
struct consolidation_survey;

// A word of a loaded record that a run rewrote, with the word it replaced.
struct record_word_edit {
  cdrecord_info* record;
  uint32_t offset;
  uint16_t original;
};

inline constexpr uint16_t kTableLevels = 10;
inline constexpr uint16_t kMaxOptionPairs = 40;
inline constexpr uint32_t kSideBufferSize = 4096;
inline constexpr uint32_t kMainBufferSize = 65406;
inline constexpr uint16_t kParagraphDefSlots = 2048;
inline constexpr uint16_t kStyleNameSlots = 256;
inline constexpr uint16_t kInternedTextSlots = 1024;
inline constexpr uint16_t kParagraphCSSSlots = 2048;
inline constexpr uint16_t kHiddenIdSlots = 512;
inline constexpr uint16_t kBorderClassSlots = 64;
inline constexpr uint16_t kHotspotDepthSlots = 50;
inline constexpr uint16_t kListDepthSlots = 50;
inline constexpr uint16_t kDefinitionSetSlots = 512;
inline constexpr uint32_t kBasePathnameSize = 2048;
inline constexpr uint32_t kDocumentUniqueIdSize = 64;
// The longest attachment name a "<[name]>" marker of the bottom attachments holds.
inline constexpr uint32_t kBottomMarkerNameMax = 254;
inline constexpr uint16_t kCapsuleHandleSlots = 16;
inline constexpr uint16_t kFaceTextSlots = 8;

// A face of the rendered item as the run's font markup names it, worked out
// once: the escaped family text when no symbol face stands for it, and the
// symbol face (1 to 5) its name is, 0 when none.
struct face_text_slot {
  uint8_t filled;
  uint8_t face;
  uint8_t symbol;
  char text[125];
};

// The filled slots of one of the run's record tables ordered by the
// paragraph-definition ID each names (as the run translates IDs), the later
// slot first within an ID; valid for the tables and remaps it was ordered
// for (`tables`: RecordTablesTaken + 1, 0 when never ordered).
template <uint16_t N>
struct slots_by_id {
  uint16_t slots[N];
  uint16_t ids[N];
  uint16_t count;
  uint16_t remaps;
  uint32_t tables;
};

// One entry of an element stack: the closing tag that will be written, a
// number the pusher attaches (0 when none) and the entry below. The tag
// text is kept whole, in the same heap allocation as the entry.
struct open_element_info {
  const char* closing;
  uint16_t value;
  open_element_info* next;
};

// The generation option string split into "Name=" words: pointers into
// OptionText, lengths counting the name with its "=", and their count.
struct option_pairs_info {
  const char* names[kMaxOptionPairs];
  uint16_t lengths[kMaxOptionPairs];
  uint16_t count;
};

struct cell_border_memo;
struct written_ids;

struct render_info {
  // ---- per-run part --------------------------------------------------------
  RAZAviZiredod* Session;
  cdrecord_info* CurrentRecord;
  cdrecord_info* CurrentCellRecord;  // the table cell record the table renderer works in
  cdrecord_info* LastRecord;
  zipstorage* EPubZip;
  char* EPubEntryName;
  int32_t EPubFirstBlock;
  int32_t HotspotLinkOpen;
  // While a hotspot's content renders: the opening tag of its anchor, which
  // a new paragraph block writes again when closing the previous block
  // closed the anchor (owned by the hotspot renderer).
  const char* HotspotAnchorTag;
  uint16_t RecordOutput;
  uint16_t DebugLevel;  // the trace level, read when the driver enters the run at its top level
  cdrecord_info* HotspotBeginRecords[kHotspotDepthSlots];
  // Per hotspot depth: the entries of element stack 0 when the section
  // recorded there began; its end closes only what was opened above them.
  uint32_t HotspotBeginElements[kHotspotDepthSlots];
  // Per hotspot depth: ListDepth when the section recorded there began; the
  // lists below it enclose the section, and its body's lists go above them.
  uint16_t HotspotBeginLists[kHotspotDepthSlots];
  uint16_t HighestParagraphDefId;
  int32_t LevelTableFlag[kTableLevels];
  int32_t LevelTableDiv[kTableLevels];
  int32_t LevelFitToWindow[kTableLevels];     // table renderer: the table takes the window width
  int32_t MailHeaderSection;
  int32_t LevelFixedLayout[kTableLevels];     // table renderer: the table may be laid out fixed
  int16_t LevelRowCount[kTableLevels];        // table renderer: rows of the level's table
  int16_t LevelTabLabelCount[kTableLevels];   // table renderer: tab labels of the level's table
  char LevelBackgroundColours[kTableLevels][20];
  cdrecord_info* LevelFirstCell[kTableLevels];
  int32_t WritingBaseFont;
  int32_t AtBlockStart;
  int32_t NewlineOnParagraph;
  int32_t TableOpenAcrossRuns;
  int32_t RowOpenAcrossRuns;
  int32_t DeferredFinish;
  int32_t ParagraphPending;
  int32_t ComputedTextPending;
  // While pending: the computed text that the next text record renders in
  // place of its own (owned by the hotspot renderer that set it).
  const char* ComputedText;
  uint32_t ComputedTextLength;
  int32_t ForceDirection;
  cdrecord_info** ParagraphDefs;
  uint16_t ParagraphDefCount;
  uint16_t ParagraphDefIndex;
  uint16_t PrevParagraphDefIndex;
  int32_t ParagraphDefsOrdered;  // kept definitions in non-decreasing record order
  cdrecord_info* StyleNameRecords[kStyleNameSlots];
  // Entries of StyleNameRecords and the one in effect: they count the
  // run's own table, and are cleared with it.
  uint16_t StyleNameCount;
  uint16_t StyleNameIndex;
  // Bumped each time the run takes its tables of definitions and style names.
  uint32_t RecordTablesTaken;
  slots_by_id<kStyleNameSlots> StyleNamesById;
  slots_by_id<kParagraphDefSlots> DefinitionsById;
  _StyleMapping_Info* CurrentStyleMapping;
  uint16_t OpenStyleMappingCount;
  _StyleMapping_Info* OpenStyleMappings[10];
  int32_t LanguageActive;
  int32_t LanguagePropertyId;
  char LanguageTag[8];
  char PartFileName[256];
  char* PartFilePath;
  // A run of an export part writes the files that have no folder of their
  // own into a private folder of the run (render/private_folder.h); its
  // path, a pool text, once made.
  int32_t PrivateFiles;
  char* PrivateFolder;
  plat::ORIGINATORID GivenOriginatorId;
  const _Image_Offset_Info* ImageList;  // the MIME export's written pictures (a run's; null for none)
  uint16_t ParagraphCSSCount;
  uint16_t InternedTextCount;
  uint16_t HiddenParagraphCount;
  uint16_t HideFormulaCount;
  uint16_t FormulaFlagCount;
  uint16_t BufferLength;
  char SideBuffer1[kSideBufferSize];
  char* SideCursor1;
  char SideBuffer2[kSideBufferSize];
  char* SideCursor2;
  // Markup of attached pictures kept for the end of the body (owned by
  // bottom_attachments.cpp; null while none is kept).
  std::string* BottomAttachments;
  cdrecord_info* LevelResumeRecord[kTableLevels];
  int32_t LevelResumePending[kTableLevels];
  uint16_t HotspotDepth;
  cdrecord_info* ListStack[kListDepthSlots];
  uint16_t ListDepth;
  uint8_t FaceCounts[256];
  uint8_t SizeCounts[256];
  uint8_t ColourCounts[256];
  int32_t HasCaptionTables;
  int32_t HasClickTables;
  int32_t HasTabbedTables;
  int32_t HasSections;
  char* InternedTexts[kInternedTextSlots];
  char* ParagraphCSSTexts[kParagraphCSSSlots];
  uint16_t ParagraphCSSIds[kParagraphCSSSlots];
  int16_t HiddenParagraphIds[kHiddenIdSlots];
  int16_t HideFormulaIds[kHiddenIdSlots];
  uint32_t HideFormulaResults[kHiddenIdSlots];
  int16_t FormulaFlagIds[kHiddenIdSlots];
  char* BorderClassTexts[kBorderClassSlots];
  char BorderClassKeys[kBorderClassSlots][5];
  char* WikiBase;
  // The run's cells' resolved border widths, by cell record (owned by
  // table_navigation.cpp; freed with the run's lists).
  cell_border_memo* CellBorderMemo;
  // The ids the run wrote from the records' HTML attributes (owned by
  // element_attributes.cpp; freed with the run's lists).
  written_ids* WrittenIds;
  uint16_t BorderClassCount;
  uint16_t TabbedTableCount;
  int16_t LevelTableNumber[kTableLevels];     // table renderer: number of the level's table
  int32_t LevelTabbedTable[kTableLevels];
  int32_t LevelAllBordersOne[kTableLevels];   // table renderer: every cell border is 1
  int32_t LevelAllBordersZero[kTableLevels];  // table renderer: every cell border is 0
  int16_t LevelBorderMode[kTableLevels];      // table renderer: -1 unsettled, 0 none, 1 all one
  int16_t LevelTableWidth[kTableLevels];      // table renderer: width in twips
  uint16_t SectionCount;
  int16_t InLargeParagraph;
  cdrecord_info* DefinitionSet[kDefinitionSetSlots];
  cdrecord_info* PreTableRecord;
  cdrecord_info* TableBeginRecord;
  cdrecord_info* LevelTableExtension[kTableLevels];
  int16_t LevelCellSpacingH[kTableLevels];
  int16_t LevelCellSpacingV[kTableLevels];
  uint8_t LastFont[4];
  char* MainCursor;
  uint16_t PartFileCount;
  uint16_t AttachmentCount;
  std::FILE* PartFile;
  std::FILE* OutputFile;
  open_element_info* ElementStack;
  open_element_info* ElementStack2;
  uint16_t LastParagraphID;
  KavelRTChunk* RenderedChunk;
  KavelRTItem* RenderedItem;
  KavelCollection* CollectionBeingExported;
  uint16_t LayerStartLevel;
  // Where MainCursor writes while a renderer captures markup into a buffer
  // of its own (BeginCapture), and that buffer's end; null otherwise.
  char* CaptureBuffer;
  char* CaptureLimit;
  // The first status a bounded write ran into (263: the text did not fit
  // and could not be flushed); the record loop ends with it.
  uint16_t WriteStatus;
  int32_t FlushRunning;  // a flush made from inside a write is running
  // Bytes at the start of the main buffer that earlier flushes translated,
  // encoded and kept for the caller; later flushes work on the text after them.
  uint32_t KeptLength;
  // Base64 output: the input bytes of an unfinished group (or line, when the
  // lines go to a file) carried over to the next block, padded only at the end.
  uint8_t Base64Carry[64];
  uint16_t Base64CarryCount;
  uint32_t EncodedBlocks;   // blocks the encoder worked on in this run
  uint16_t ICSColumn;       // octets on the iCalendar line the last block ended on
  int32_t DataValueOpen;    // the encoder wrote the opening quote of a value not yet closed
  uint32_t DataValueBytes;  // bytes the encoder wrote of the current CSV field
  uint16_t* RemapFromIds;
  uint16_t* RemapToIds;
  uint16_t RemapCount;
  // Table renderer: per level the data-table mode ("TarnoDataTable="), a
  // first row with a cell under a column span, and the row display kind
  // (kRowDisplay*); the in-cell flag and a right-to-left table written.
  int16_t LevelDataTableMode[kTableLevels];
  int32_t LevelSpannedFirstRow[kTableLevels];
  uint16_t LevelRowDisplay[kTableLevels];
  int32_t InTableCell;
  int32_t RtlTableWritten;
  int32_t BasePathMade;  // cell backgrounds: the base path was made for this run's pictures
  // Cell colours: the paper colour of PaperColourNote (0: none read yet),
  // read once a run.
  plat::NOTEHANDLE PaperColourNote;
  uint32_t PaperColour;
  uint16_t TableLevelOverflow;  // tables begun past level 9, which share level 9
  // Paragraph consolidation: the definitions it chose (a pool block).
  cdrecord_info** ConsolidatedDefs;
  uint16_t ConsolidatedDefCount;
  // The chunk was rendered with a sub-definition: the ranges of its targets
  // are rendered as parts of one document.
  int32_t SubDefinitionRun;
  int32_t RangeRendered;  // the engine's run has rendered a range of records
  // What consolidation needs of the loaded list, taken by the walk that
  // gathers the paragraph definitions (null: none).
  consolidation_survey* ConsolidationSurvey;
  // Consolidation's rewrites of paragraph IDs in the loaded records, which
  // the run puts back when it ends (a pool block).
  record_word_edit* ConsolidationEdits;
  uint32_t ConsolidationEditCount;
  uint32_t ConsolidationEditCapacity;
  // The run rewrote records of the item's loaded list in a way it cannot put
  // back (delimited HTML, or consolidation without room for its edits): the
  // entry point lets the item load them again.
  int32_t RecordsRewritten;
  // Font markup: faces already named, each in the slot of its ID modulo
  // kFaceTextSlots.
  face_text_slot FaceTexts[kFaceTextSlots];

  // ---- kept part -----------------------------------------------------------
  uint16_t ImprovementCount;
  char* OptionText;
  option_pairs_info OptionPairs;
  char* MainBuffer;
  uint32_t BufferCapacity;  // kept with MainBuffer, which it measures
  int32_t OwnsMainBuffer;   // MainBuffer is a pool block of the context
  const char* PendingCloseText;
  uint16_t MaxLineLength;
  uint32_t BlockSize;
  plat::NlsInfo* OutputCharset;
  plat::NlsInfo* OutputCharsetInfo;
  int32_t ForceFontSize;
  int32_t ForceFontFace;
  int32_t ForceFontColor;
  uint8_t ReplicaId[8];                // RunReplicaId's, once read
  plat::DBHANDLE ReplicaIdDatabase;    // where RunReplicaId reads it from; 0 once read
  uint8_t BaseFont[4];
  uint16_t CharsetNum;
  uint16_t PreserveTabs;
  uint16_t Flavour;
  const char* EmptyTagEnd;
  int32_t MimeOutput;
  uint16_t Capsule;
  int32_t HasGivenOriginatorId;
  uint16_t ChunkDefinitionKind;  // value of the chunk definition the table renderer compares with 6
  uint16_t ImageHandling;
  uint16_t AttachmentHandling;
  uint16_t MimePartNumber;
  const char* NbspText;
  char* ImageURLDirectory;
  char* AttachmentURLDirectory;
  char* InPlaceImageURLDirectory;
  char* InPlaceAttachmentURLDirectory;
  char* ImageDirectory;
  char* AttachmentDirectory;
  char* DefaultSubdirectory;
  char* ResourcePath;
  char* DBResource;
  char* AttachmentGraphic;
  char Extension[64];
  char DocumentUniqueId[kDocumentUniqueIdSize];
  int32_t InAttachmentHotspot;
  // What closes the caption wrapper that the open attachment hotspot wrote
  // (and its link, where no element entry does): the caption of its picture
  // closes it, else the hotspot's end. Null when none is open.
  const char* AttachmentCaptionClose;
  // The wrapped link's element entry: kCaptionLinkEntry while it is open,
  // kCaptionLinkClosed once the caption closed it; 0 otherwise.
  int32_t AttachmentLinkEntry;
  char AttachmentName[256];
  char AttachmentNameHTML[256];
  char AttachmentFileName[256];
  char AttachmentFileNameHTML[256];
  int32_t AttachmentTextInLink;
  int32_t NoAttachmentImageInLink;
  int32_t FloatPending;
  int32_t LineHeightOverride;
  char DisabledScriptNote[132];
  int32_t ImageDirectoryCreated;
  int32_t AttachmentDirectoryCreated;
  int32_t IconDirectoryCreated;
  char* LinkURLDirectory;
  char* BrokenLinkURL;
  char* BrokenLinkGraphic;
  char* CollapseIconURL;
  char* ExpandIconURL;
  char* CSSBulletGraphics[4];
  char* DBLinkGraphic;
  char* ViewLinkGraphic;
  char* DoclinkGraphic;
  char* AnchorLinkGraphic;
  char* OpenURLStrings[5];
  char* PendingLinkStart;
  const char* InlineStyleOpen;
  const char* InlineStyleClose;
  char* TabColours[6];
  char* ExportStylesheet;
  char* IncludeCSSLinks[4];
  char* IncludeJavaScripts[4];
  char* Onload;
  char* BlankAltString;
  char* FileNamesFld;
  char* SeeAttachedMsg;
  char* CollectionPrefix;
  char PrependBody[131];
  mime_image_part* MimeImageParts;
  uint16_t FontSizes[6];
  uint16_t TableLevel;
  uint16_t LayerDepth;
  // Entries of element stack 0 when the innermost open layer began: its end
  // closes only what was opened inside it.
  uint32_t LayerElementMark;
  plat::DBHANDLE ImageDbHandle;
  uint32_t OptionFlagsA;
  uint32_t OptionFlagsB;
  uint32_t OptionFlagsC;
  uint32_t OptionFlagsD;
  uint32_t OptionFlagsE;
  uint32_t OptionFlagsF;
  uint32_t OptionFlagsG;
  uint16_t CSS3Features;
  uint32_t OutputFormat;
  uint32_t FormulaTrueFlags;
  int32_t DataOutput;
  uint32_t DataImagesLimit;
  uint16_t DatabaseIndex;
  char DefaultFontNames[5][32];
  char FontFamilies[6][64];
  int32_t LocalDominoSymbols;
  int32_t DbLinkIconUsed;
  int32_t ViewLinkIconUsed;
  int32_t DocLinkIconUsed;
  int32_t AnchorLinkIconUsed;
  int32_t BrokenLinkIconUsed;
  int32_t SectionIconsUsed;  // the section icons a page named that its book or message carries (format/section_icons.h)
  int32_t CapsuleImageWritten;
  int32_t IncludeTOC;
  int32_t MimeGenerationRun;
  int32_t CapsuleNoteOpened;
  int32_t CapsuleDatabase;
  int32_t LevelCellEmpty[kTableLevels];
  int32_t ParagraphRTL;
  uint16_t SymbolFont;
  char BasePathname[kBasePathnameSize];
  // The status of an option value the procedure refused (0 = none): every
  // run of the context answers it instead of rendering without the value.
  uint16_t RefusedOptionStatus;
  char IconFont[64];
  uint32_t IconPtSize;
  css_stylesheet* RestoredStyles;
  css_rule* CurrentRestoredStyle;
  rtaction_info* ActionContext;
  // Database and note handles that the running export registered for the
  // document markers of its text, with their kinds.
  uint32_t CapsuleHandles[kCapsuleHandleSlots];
  uint16_t CapsuleHandleKinds[kCapsuleHandleSlots];
  uint16_t CapsuleHandleCount;
};

// The per-run part ends where the kept part begins.
inline constexpr size_t kRenderPerRunSize = offsetof(render_info, ImprovementCount);

// A zero-filled context from the session's pool, with Session set; null when
// no memory can be had.
render_info* AllocateRenderContext(RAZAviZiredod* session);
// Gives the context's texts and buffers back (as CleanupXMLProperties does)
// and then the context itself; a context the session keeps is left alone.
void ReleaseRenderContext(render_info* context);
// Gives the context a main output buffer: the caller's (capacity bytes) or,
// with a null buffer, a pool block of kMainBufferSize owned by the context.
// The cursor goes to its start and the text is emptied. 0, or 263.
[[nodiscard]] uint16_t AttachMainBuffer(render_info* context, char* buffer, uint32_t capacity);
// The replica ID of the database of the run's item, read when the run
// first asks for it (most runs never do).
const uint8_t* RunReplicaId(render_info* context);
