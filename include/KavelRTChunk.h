// A defined part (chunk) of a rich text item.
#pragma once
#include <cstdint>
#include <cstdio>

#include "tarno_api.h"

// One picture a MIME export has written, in the export's list of them; a
// run without content-ID pictures takes a link icon's picture from the
// entry named as its content would be ("_a_doclink", "_a_viewlink",
// "_a_dblink", "_an_anchorlink", "_a_collapse").
struct _Image_Offset_Info {
  uint32_t ImageOffset;
  int32_t Flag;
  int32_t OwnsName;           // the entry frees Name
  char* Name;
  char Stored[132];           // the picture's file name or content ID
  uint16_t Value;
  _Image_Offset_Info* Next;
};

// The host reads the chunk's fields at the offsets of one packed record, in
// the order listed up to Context; the fields of the library's own follow.
// Packing to two bytes places every field there (the layout test checks
// each offset).
#pragma pack(push, 2)
class TARNO_API TARNO_HOST_RECORD KavelRTChunk {
 public:
  RAZAviZiredod* Session{};
  KavelRTItem* Item{};
  KavelRTChunk* Next{};           // link in the session's list of live chunks
  char* Definition{};             // canonical text of the current levels
  char* UnzoomedDefinition{};
  uint16_t LastLevelType{};       // element type of the last level
  uint16_t Status{};
  uint16_t Error{};
  uint16_t AccentSensitive{};
  uint16_t CaseSensitive{};
  uint16_t RegularExpression{};
  uint16_t SearchWordBoundaries{};
  uint16_t SetImpliedProperties{};
  uint16_t TextWildcards{};
  TARNO_UNALIGNED uint32_t AppendFlag{};          // 1 append after the chunk, 0 insert before it
  uint16_t LinkKind{};
  char* EventRetString[6]{};      // slots 1 to 6
  ChunkContext* Context{};        // the working context, owned
  uint16_t LinkState{};           // cleared when an action starts
  // Event results: numbers a host handler leaves for the engine; a nonzero
  // EventRetShort2 stops the text, replace, link and field events. The
  // engine clears EventRetShort2 when an action starts.
  uint16_t EventRetShort1{};
  uint16_t EventRetShort2{};
  // The graphics repair's messages: a buffer the host lends (null: none
  // kept) of MessageListSize bytes, into which entries "%d) %s" are
  // appended, each closed by a zero byte; MessageListLength bytes are used.
  TARNO_UNALIGNED char* MessageList{};
  uint16_t MessageListSize{};
  uint16_t MessageListLength{};

  KavelRTChunk(RAZAviZiredod* session, KavelRTItem* item);
  ~KavelRTChunk();
  KavelRTChunk(const KavelRTChunk&) = delete;
  KavelRTChunk& operator=(const KavelRTChunk&) = delete;

  // Definition.
  KavelRTChunk* DefineChunk(KavelRTItem* item, const char* definition);
  KavelRTChunk* DefineSubChunk(const char* sub_definition);
  void CalculateDefinition(chunkdef_info* levels, char* buffer);
  int ZoomIn(const char* sub_definition);
  void ZoomOut();

  // The gateway to the action engine.
  void AlterRichText(uint16_t action, uint32_t number1, uint32_t number2, uint32_t number3,
                     uint32_t number4, char* text1, char* text2, const char* sub_definition,
                     KavelRTChunk* other);
  // The gateway's twin for items held as MIME: checks the request as the
  // gateway does and runs no action; the item's records never change.
  void AlterMIME(uint16_t action, uint16_t number1, uint16_t number2, uint16_t number3, uint16_t number4,
                 char* text1, char* text2, const char* sub_definition, KavelRTChunk* other);

  // Properties.
  double GetPropertyNumber(const char* name);
  uint16_t GetPropertyText(const char* name, char* buffer, uint16_t size);
  int SetPropertyText(const char* name, const char* value, uint16_t length);
  [[nodiscard]] uint16_t SetPropertyNumber(const char* name, double value);

  // Targets.
  int Exists();
  long GetCount(const char* element_type);
  int GetNextTarget(int unused = 1);
  int GetPreviousTarget(int unused = 1);
  int GetLastTarget(int unused = 1);
  uint32_t FindNamedChunk(int inside_chunk, const char* element_type, const char* name,
                          uint16_t name_length, const char* match_kind, const char* unused);
  uint32_t FindTextChunk(int inside_chunk, const char* text, uint16_t text_length,
                         const char* match_kind, const char* font_spec);

  // Values.
  uint32_t GetTextValue(const char* sub_definition, char* buffer, uint32_t size, int mode,
                        const char* options);
  [[nodiscard]] uint16_t SetTextValue(const char* sub_definition, const char* text, uint16_t length,
                        const char* options);
  int32_t GetRichTextStat(uint16_t kind);
  [[nodiscard]] uint16_t GetTextMD5(const char* unused);
  [[nodiscard]] uint16_t GetRichTextMD5(const char* unused);
  char* GetEncodedValue(uint16_t approximate_maximum, uint16_t object_to_encode,
                        uint16_t encoding);
  char* GetTargetProperties(const char* element_type, const char* property_name);
  char* GetHTMLValue(const char* tag_name, const char* target);
  void SetHTMLValue(const char* tag_name, const char* value, const char* target);
  char* GetCellBorder(const char* edge);
  char* GetTableProperties(uint16_t index, int flag, const char* sub_definition);
  char* GetTableProperties(const char* property_name);

  // Edits.
  // Text edits: each Append form adds after the chunk, its Insert twin
  // before it; both leave AppendFlag at 1.
  uint16_t AppendText(const char* text, uint16_t length, const char* font_spec);
  uint16_t InsertText(const char* text, uint16_t length, const char* font_spec);
  uint16_t AppendPassthruHTML(const char* html, uint16_t length, const char* font_spec);
  uint16_t InsertPassthruHTML(const char* html, uint16_t length, const char* font_spec);
  [[nodiscard]] uint16_t AppendTextInternal(const char* text, uint16_t length, const char* font_spec, int append,
                              int passthru);
  // 1 on success, 0 on failure (Status tells why).
  int AppendParagraph(const char* paragraph_style, const char* font_spec, const char* hide_formula,
                      uint16_t formula_length);
  int InsertParagraph(const char* paragraph_style, const char* font_spec, const char* hide_formula,
                      uint16_t formula_length);
  int AppendParagraphInternal(const char* paragraph_style, const char* font_spec,
                              const char* hide_formula, uint16_t formula_length, int append);
  uint16_t AppendNewLines(uint16_t count, int new_paragraph);
  uint16_t InsertNewLines(uint16_t count, int new_paragraph);
  uint16_t AppendNewLinesInternal(uint16_t count, int new_paragraph, int append);
  uint16_t AppendTabs(uint16_t count);
  uint16_t InsertTabs(uint16_t count);
  uint16_t AppendTabs(uint16_t count, int append);
  uint16_t AppendPageBreak();
  uint16_t InsertPageBreak();
  uint16_t AppendPageBreakInternal(int append);
  uint16_t AppendAnchor(const char* name, uint16_t length);
  uint16_t InsertAnchor(const char* name, uint16_t length);
  [[nodiscard]] uint16_t Sort(const char* key_type, int numeric, int reverse);
  [[nodiscard]] uint16_t SortByRow(uint16_t Row, int SkipTitle, int NumericSort, int ReverseSort,
                     const char* options);
  int MergeCells(uint16_t Top, uint16_t Left, uint16_t Bottom, uint16_t Right);
  [[nodiscard]] uint16_t SplitCells();
  [[nodiscard]] uint16_t ChangeTable(const char* TableProperties, uint16_t length);
  void SetCellColor(const char* Color);
  // Border code of four sides (top, bottom, left, right): "Single" or "1",
  // "Double" or "2", "None" or "0", another single digit as given; a null
  // or other text leaves its side as it is.
  void SetCellBorders(const char* Top, const char* Bottom, const char* Left, const char* Right);
  // Wraps the chunk in a section; the third text is an option string (with
  // "=") or a border colour.
  [[nodiscard]] uint16_t MakeSection(const char* Title, const char* title_font, const char* options_or_colour);
  // Turns the chunk into a link to the target (a URL when it holds ":").
  [[nodiscard]] uint16_t MakeLink(const char* target, const char* view_unid, const char* note_unid, const char* popup_text,
                    uint16_t unused1, const char* server_hint, uint16_t unused2, const char* anchor_text,
                    uint16_t unused3);
  [[nodiscard]] uint16_t AppendRow(int CopyContents, uint16_t RowToCopy, char** cells, int append);
  [[nodiscard]] uint16_t InsertRow(int CopyContents, uint16_t RowToCopy, char** cells);
  [[nodiscard]] uint16_t AppendRTChunk(KavelRTChunk* Chunk, int RespectParagraphStyles);
  [[nodiscard]] uint16_t Remove();
  uint16_t RemoveFields(const char* field_spec, uint16_t length);
  uint16_t RemoveHotspots();
  uint16_t RemoveLinks(int exclude_urls);
  uint16_t RemoveSections();
  // 1028 without a path.
  [[nodiscard]] uint16_t ExtractOLEFile(const char* path, const char* properties);
  [[nodiscard]] uint16_t ReplaceTextW(const char* Target, uint16_t target_length, const char* ReplaceWith,
                        uint16_t replacement_length, const char* Include_Filter);
  uint16_t ChangeDoclinks(const char* ReplicaID, const char* ViewUNID, const char* NoteUNID,
                          const char* PopupText, uint16_t unused1, const char* ServerHint,
                          const char* MatchReplicaID, const char* MatchViewUNID,
                          const char* MatchNoteUNID, const char* MatchPopupText,
                          uint16_t unused2, const char* MatchHintServer,
                          const char* AnchorText, uint16_t unused3,
                          const char* MatchAnchorText, uint16_t unused4);
  // Fonts, paragraphs and highlights of the chunk's text.
  [[nodiscard]] uint16_t ChangeFont(const char* FontSpecs, const char* MatchFontSpecs, int IncludeNonTextFlag);
  [[nodiscard]] uint16_t ChangeParagraph(const char* ParagraphSpecs, const char* MatchParagraphSpecs, int ForceSetFlag);
  // 1 when a text run of the chunk uses a font matching the specification.
  int FontInUse(const char* FontSpecs);
  uint16_t Highlight(int IncludeNonText);
  // Highlights every occurrence of the text's first `characters` characters
  // (0: the whole text).
  [[nodiscard]] uint16_t HighlightText(const char* Text, uint16_t characters);
  [[nodiscard]] uint16_t ReplaceTextWithJSON(const char* JSONDef, const char* options, const char* Include_Filter);
  void ExpandPabDefs(const char* options);
  [[nodiscard]] uint16_t SwitchRTFieldsToHTMLEditor(int kind, const char* properties, char* result);
  [[nodiscard]] uint16_t SwitchRTFieldToNotSaveAsMIME(const char* field_name);
  uint16_t AppendRenderedNote(uint32_t note_handle, const char* form_name, const char* unused);
  [[nodiscard]] uint16_t SetImageHotspot(const char* HotspotType, const char* Value, uint16_t value_length,
                           const char* area_options, const char* shape,
                           uint16_t options_length);
  uint16_t RefreshAttachmentIcon(int kind, const char* properties);
  uint16_t RenameAttachment(const char* display_name, int icon_kind, const char* options);
  uint16_t RenameAttachment(const char* display_name, const char* options);

  // Graphics and repairs.
  char* ExportGraphic(const char* path, const char* format_override);
  void ConvertBitmaps(const char* properties);
  uint16_t ResetGraphicDimensions(int kind, const char* properties);
  uint16_t Fixup(uint16_t kind, const char* options);
  uint16_t FixupGraphics(uint16_t mode, const char* options);
  uint16_t VerifyGraphics(uint16_t mode);

  // Matching.
  uint16_t LinkMatching(const char* server, const char* path, const char* view,
                        const char* field, const char* field2, const char* properties,
                        uint16_t action);
  uint16_t LinkMatching(const char* server, const char* path, const char* view,
                        const char* field, const char* field2, const char* properties);
  uint16_t AppendMatching(const char* server, const char* path, const char* view,
                          const char* field, const char* field2, const char* properties);
  uint16_t HighlightMatching(const char* server, const char* path, const char* view,
                             const char* field, const char* field2, const char* properties);
  uint16_t InsertMatching(const char* server, const char* path, const char* view,
                          const char* field, const char* field2, const char* properties);
  char* KeywordMatching(const char* server, const char* path, const char* view,
                        const char* field, const char* field2, const char* properties);
  uint16_t PopupMatching(const char* server, const char* path, const char* view,
                         const char* field, const char* field2, const char* properties);
  uint16_t ReplaceMatching(const char* server, const char* path, const char* view,
                           const char* field, const char* field2, const char* properties);
  uint16_t WikiMatching(const char* server, const char* path, const char* view,
                        const char* field, const char* formula, const char* properties);
  // Pattern matching is not offered: these do nothing (RegexKeywords answers
  // the session's return area as it is).
  uint16_t RegexLink(const char* pattern, const char* target, const char* options);
  uint16_t RegexLink(const char* pattern, const char* target, const char* options, const char* kind);
  uint16_t RegexHighlight(const char* pattern, const char* target, const char* options);
  uint16_t RegexPopup(const char* pattern, const char* target, const char* options);
  uint16_t RegexReplace(const char* pattern, const char* target, const char* options);
  char* RegexKeywords(const char* pattern, const char* target, const char* options);

  // HTML generation. The text returned is the caller's (free it with the
  // session's KavelDeallocPtr); null when the run produced nothing. A null
  // kind renders HTML; a sub-definition narrows the chunk for this call.
  char* GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                     uint16_t options_length, KavelCollection* collection, std::FILE* file,
                     void* act_on_text, void* query_link_data, void* query_export_names);
  char* GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                     uint16_t options_length);
  char* GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                     uint16_t options_length, KavelCollection* collection, std::FILE* file,
                     void* act_on_text, void* query_link_data);
  char* GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                     uint16_t options_length, KavelCollection* collection, void* act_on_text,
                     void* query_link_data, void* query_export_names);
  char* GenerateHTML(const char* sub_definition, const char* kind, const char* options,
                     uint16_t options_length, KavelCollection* collection, void* act_on_text,
                     void* query_link_data);
  // Renders the chunk as one part of a MIME message or of an HTML file.
  // The four icon flags (document, view, database, anchor link icon written)
  // and the fifth word (set when a section used the built-in collapse icon)
  // are the caller's across one export; `buffer_size` is
  // in the capacity of `buffer`, out the result length. Without an output
  // file, a body too long for the buffer goes into a part file attached to
  // the item's note; its name lands in `attachment_name` (at least 8 bytes),
  // which is otherwise zeroed.
  void GenerateHTMLToMime(int reserved, int mime, const char* kind, const char* options,
                          uint16_t options_length, char* buffer, uint32_t* buffer_size,
                          uint16_t part_file_number, char* attachment_name, std::FILE* file,
                          const char* file_name, KavelCollection* collection,
                          ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                          int32_t* icon_flags, int32_t* fifth, _Image_Offset_Info* images,
                          plat::ORIGINATORID* originator, uint16_t database_number);
  // Renders the chunk as an XHTML content document into the package entry
  // of that name (CR LF line ends), with a context of its own. The four
  // icon flags (document, view, database, anchor link icon used) and the
  // fifth word (the section icons named: 1 collapse, 2 expand) are the
  // caller's across one export, set by the icons the page names; the
  // originator ID and the database number (slot + 1, 0 for none) name the
  // page's document.
  // The text and the counter are not read. An empty text.
  const char* GenerateHTMLToEPub(zipstorage* package, const char* entry_name, const char* options,
                                 uint16_t options_length, const char* unused_text, uint32_t* unused_counter,
                                 KavelCollection* collection, QueryLinkDataHandler query_link_data,
                                 int32_t* icon_flags, int32_t* fifth, _Image_Offset_Info* images,
                                 plat::ORIGINATORID* originator, uint16_t database_number);
  // Renders a design element's rich text into HTML in place ("DesignToHTML=").
  uint16_t GenerateHTMLForDesignInPlace(const char* options, uint16_t options_length);
  void ConvertInPlaceToHTML(const char* options);
  // The document frame of a run, inside the prepared context of the chunk's
  // generation; the output is in the context, its length the session's
  // ReturnLength.
  void GenerateXML(int reserved, int mime, const char* sub_definition, const char* kind,
                   const char* options, uint16_t options_length, char* buffer,
                   const uint32_t* buffer_size, uint16_t part_file_number, std::FILE* file,
                   void* unused, const char* file_name, KavelCollection* collection,
                   ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                   QueryExportNamesHandler query_export_names);
  void GenerateXML(int reserved, int mime, const char* sub_definition, const char* kind,
                   const char* options, uint16_t options_length, char* buffer,
                   const uint32_t* buffer_size, uint16_t part_file_number, std::FILE* file,
                   void* unused, const char* file_name, KavelCollection* collection,
                   ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data);

  // Events and packages.
  void SetActOnText(ActOnTextHandler handler);
  // Hands a text (an output block) to the chunk's ActOnText handler; its
  // answer, 0 without a handler.
  uint16_t RaiseActOnText(char* text, uint16_t length);
  // Asks the QueryLinkData handler about a link: the replica ID text
  // ("XXXXXXXX:XXXXXXXX", 16 digits, or "_" and a server-qualified form) and
  // the two 32-digit UNID texts are decoded; other forms give zero values.
  void RaiseQueryLinkData(const char* unused_text, int unused_number, uint16_t link_kind,
                          char* replica_text, char* view_unid_text, char* note_unid_text,
                          char* text1, char* text2, char* text3);
  void RaiseQueryExportNames(char* text1, char* text2, char* text3);
  int RaiseReplaceHTMLScripting(const char* text1, const char* text2, const char* text3,
                                const char* text4, const char* text5);
  // Slots 1 to 6; other numbers do nothing.
  void SetEventRetString(uint16_t slot, const char* text, uint16_t length);
  void CleanupEventRetString(uint16_t slot);
  uint16_t AddAttachmentsToZip(zipstorage* package, const char* name);
  uint16_t AddImageToZip(zipstorage* package, const char* name);
  // ---- Appends of elements, structure and copies; property reads and writes.
  // Every Append form adds after the chunk's target and its Insert twin
  // before it; AppendFlag is 1 again whenever a method returns.
  [[nodiscard]] uint16_t AppendField(const char* Fieldname = nullptr, const char* FieldType = nullptr,
                       const char* EditType = nullptr, const char* DefaultFormula = nullptr,
                       uint16_t default_length = 0, const char* InputTranslation = nullptr,
                       uint16_t translation_length = 0, const char* InputValidation = nullptr,
                       uint16_t validation_length = 0, const char* FontSpecs = nullptr,
                       const char* Choices = nullptr, uint16_t choices_length = 0,
                       const char* Description = nullptr, const char* properties = nullptr);
  [[nodiscard]] uint16_t InsertField(const char* Fieldname = nullptr, const char* FieldType = nullptr,
                       const char* EditType = nullptr, const char* DefaultFormula = nullptr,
                       uint16_t default_length = 0, const char* InputTranslation = nullptr,
                       uint16_t translation_length = 0, const char* InputValidation = nullptr,
                       uint16_t validation_length = 0, const char* FontSpecs = nullptr,
                       const char* Choices = nullptr, uint16_t choices_length = 0,
                       const char* Description = nullptr, const char* properties = nullptr);
  // The import's result text, a JSON error object (the caller releases it
  // with the session's KavelDeallocPtr), or null.
  char* AppendFieldsWithJSON(const char* JSONDef, const char* text1, const char* text2,
                             const char* text3);
  // Runs a JSON-RPC 2.0 script on this chunk and its item; with
  // save_on_finish the item is saved afterwards. The responses as one text
  // (give it back with the session's KavelDeallocPtr), or null.
  char* JSONScript(const char* script, int save_on_finish, const char* properties);
  [[nodiscard]] uint16_t AppendFileAttachment(const char* Pathname, const char* DisplayFileName, const char* options);
  uint16_t InsertFileAttachment(const char* Pathname, const char* DisplayFileName, const char* options);
  [[nodiscard]] uint16_t AppendFileAttachment(const char* Pathname, const char* DisplayFileName, int icon_kind,
                                const char* options, int append);
  [[nodiscard]] uint16_t AppendGraphic(const char* ImageType, const char* Value, const char* options);
  [[nodiscard]] uint16_t AppendHTML(const char* SourceType, const char* Source, const char* options);
  uint16_t AppendHotspot(const char* HotspotType, const char* Value, uint16_t value_length,
                         const char* properties, const char* label, uint16_t label_length);
  uint16_t InsertHotspot(const char* HotspotType, const char* Value, uint16_t value_length,
                         const char* properties, const char* label, uint16_t label_length);
  [[nodiscard]] uint16_t AppendLayer(const char* Top, const char* Left, const char* Height, const char* Width,
                       uint16_t ZIndex, const char* properties, const char* position,
                       const char* formula, uint16_t formula_length);
  [[nodiscard]] uint16_t AppendResource(const char* ResourceType, const char* ResourceName, const char* Properties,
                          uint16_t unused);
  uint16_t InsertResource(const char* ResourceType, const char* ResourceName, const char* Properties,
                          uint16_t unused);
  [[nodiscard]] uint16_t AppendResource(const char* ResourceType, const char* ResourceName, const char* Properties,
                          uint16_t unused, int append);
  [[nodiscard]] uint16_t AppendTable(uint16_t RowCount, uint16_t ColumnCount, const char* TableProperties = nullptr,
                       const char* Col1 = nullptr, const char* Col2 = nullptr, const char* Col3 = nullptr, const char* Col4 = nullptr, const char* Col5 = nullptr, const char* Col6 = nullptr, const char* Col7 = nullptr, const char* Col8 = nullptr, const char* Col9 = nullptr, const char* Col10 = nullptr, const char* Col11 = nullptr, const char* Col12 = nullptr, const char* Col13 = nullptr, const char* Col14 = nullptr, const char* Col15 = nullptr, const char* Col16 = nullptr, const char* Col17 = nullptr, const char* Col18 = nullptr, const char* Col19 = nullptr, const char* Col20 = nullptr);
  [[nodiscard]] uint16_t InsertTable(uint16_t RowCount, uint16_t ColumnCount, const char* TableProperties = nullptr,
                       const char* Col1 = nullptr, const char* Col2 = nullptr, const char* Col3 = nullptr, const char* Col4 = nullptr, const char* Col5 = nullptr, const char* Col6 = nullptr, const char* Col7 = nullptr, const char* Col8 = nullptr, const char* Col9 = nullptr, const char* Col10 = nullptr, const char* Col11 = nullptr, const char* Col12 = nullptr, const char* Col13 = nullptr, const char* Col14 = nullptr, const char* Col15 = nullptr, const char* Col16 = nullptr, const char* Col17 = nullptr, const char* Col18 = nullptr, const char* Col19 = nullptr, const char* Col20 = nullptr);
  // `column_texts` holds 20 column texts (or is null).
  [[nodiscard]] uint16_t AppendTable(uint16_t RowCount, uint16_t ColumnCount, int fit, const char* TableProperties,
                       const char* const* column_texts, int append);
  [[nodiscard]] uint16_t AppendRow(int CopyContents, uint16_t RowToCopy, const char* Col1 = nullptr, const char* Col2 = nullptr, const char* Col3 = nullptr, const char* Col4 = nullptr, const char* Col5 = nullptr, const char* Col6 = nullptr, const char* Col7 = nullptr, const char* Col8 = nullptr, const char* Col9 = nullptr, const char* Col10 = nullptr, const char* Col11 = nullptr, const char* Col12 = nullptr, const char* Col13 = nullptr, const char* Col14 = nullptr, const char* Col15 = nullptr, const char* Col16 = nullptr, const char* Col17 = nullptr, const char* Col18 = nullptr, const char* Col19 = nullptr, const char* Col20 = nullptr);
  [[nodiscard]] uint16_t InsertRow(int CopyContents, uint16_t RowToCopy, const char* Col1 = nullptr, const char* Col2 = nullptr, const char* Col3 = nullptr, const char* Col4 = nullptr, const char* Col5 = nullptr, const char* Col6 = nullptr, const char* Col7 = nullptr, const char* Col8 = nullptr, const char* Col9 = nullptr, const char* Col10 = nullptr, const char* Col11 = nullptr, const char* Col12 = nullptr, const char* Col13 = nullptr, const char* Col14 = nullptr, const char* Col15 = nullptr, const char* Col16 = nullptr, const char* Col17 = nullptr, const char* Col18 = nullptr, const char* Col19 = nullptr, const char* Col20 = nullptr);
  [[nodiscard]] uint16_t AppendLink(const char* HyperlinkText, uint16_t link_text_length, const char* target,
                      const char* view_unid, const char* note_unid, const char* popup_text,
                      uint16_t popup_length, const char* hint_server, uint16_t hint_length,
                      const char* anchor_text, uint16_t anchor_length);
  uint16_t InsertLink(const char* HyperlinkText, uint16_t link_text_length, const char* target,
                      const char* view_unid, const char* note_unid, const char* popup_text,
                      uint16_t popup_length, const char* hint_server, uint16_t hint_length,
                      const char* anchor_text, uint16_t anchor_length);
  [[nodiscard]] uint16_t AppendLinkInternal(const char* HyperlinkText, uint16_t link_text_length, const char* target,
                              const char* view_unid, const char* note_unid, const char* popup_text,
                              uint16_t popup_length, const char* hint_server, uint16_t hint_length,
                              const char* anchor_text, uint16_t anchor_length, int append);
  uint16_t InsertRTChunk(KavelRTChunk* Chunk, int RespectParagraphStyles);
  [[nodiscard]] uint16_t AppendRTChunkInternal(KavelRTChunk* Chunk, int RespectParagraphStyles, int append);
  [[nodiscard]] uint16_t AppendRTChunk(const char* server, const char* path, uint32_t note_id, const char* item_name,
                         const char* definition, int RespectParagraphStyles);
  [[nodiscard]] uint16_t AppendRTItem(KavelRTItem* ServerOrRTItem);
  uint16_t InsertRTItem(KavelRTItem* ServerOrRTItem);
  [[nodiscard]] uint16_t AppendRTItemInternal(KavelRTItem* item, int append, uint16_t PABID);
  [[nodiscard]] uint16_t AppendRTItem(const char* server, const char* path, uint32_t note_id, const char* item_name);
  [[nodiscard]] uint16_t AppendRTItem(const char* server, const char* path, const char* note_id, const char* item_name);
  uint16_t AppendFormBody(const char* form_name);
  uint16_t InsertFormBody(const char* form_name);
  uint16_t AppendFormBody(const char* form_name, int append);
  uint16_t AppendPageBody(const char* page_name);
  uint16_t InsertPageBody(const char* page_name);
  uint16_t AppendPageBody(const char* page_name, int append);
  uint16_t AppendSubformBody(const char* subform_name);
  uint16_t InsertSubformBody(const char* subform_name);
  uint16_t AppendSubformBody(const char* subform_name, int option, int append);
  uint16_t AppendImportFile(const char* path, const char* filter_name);
  uint16_t InsertImportFile(const char* path, const char* filter_name);
  // Properties narrowed by a sub-definition for the one request; the
  // internal reader answers the length of the text copied (mode 1: number).
  uint16_t GetPropertyInternal(const char* name, char* buffer, uint16_t size, double* number, uint16_t mode,
                               const char* text2, const char* sub_definition);
  double GetPropertyNumber(const char* name, const char* sub_definition);
  uint16_t GetPropertyText(const char* name, char* buffer, uint16_t size, const char* sub_definition);
  uint16_t GetPropertyText(const char* name, char* buffer, uint16_t size, const char* unused1,
                           const char* unused2);
  uint16_t GetPropertyText(const char* name, char* buffer, uint16_t size, const char* unused1,
                           const char* unused2, const char* sub_definition);
  [[nodiscard]] uint16_t SetPropertyNumber(const char* name, double value, const char* sub_definition);
  int SetPropertyText(const char* name, const char* value, uint16_t length, const char* sub_definition);
};
#pragma pack(pop)
