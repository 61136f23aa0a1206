// A rich text item of one note, or of a design element.
#pragma once
#include <cstdint>
#include <cstdio>

#include "tarno_api.h"

struct pabstring_info;  // the output block of ParseParagraphString
struct _StyleMapping_Info;
struct timezone_ics_info;  // the time zone of an iCalendar export

// The host reads the item's fields at the offsets of one packed record:
// packing to two bytes places every field there but the state block's
// pointer, which follows the 19-byte key at an odd offset and is kept as its
// bytes (the layout test checks each offset).
#pragma pack(push, 2)
class TARNO_API TARNO_HOST_RECORD KavelRTItem {
 public:
  RAZAviZiredod* Session{};
  KavelRTItem* Next{};            // link in the session's list of live items
  KavelRTChunk* Everything{};     // the item's default chunk
  char* Server{};
  char* FilePath{};
  char* FieldName{};              // the item name
  uint32_t DatabaseHandle{};
  uint32_t NoteID{};
  uint32_t Handle{};              // note handle of the connected note
  uint32_t EvalNoteHandle{};      // note against which formulas are evaluated; 0 = Handle
  char* ActionHotspotFont{};
  uint16_t AutoDecrypt{};
  uint16_t AutoMergeText{};
  uint16_t AutoSave{};
  uint16_t CacheRecords{};
  uint16_t CacheLinkMatching{};
  uint16_t ImportNativeImages{};
  TARNO_UNALIGNED char* URLFont{};
  TARNO_UNALIGNED char* HyperlinkFont{};
  TARNO_UNALIGNED char* HighlightFont{};
  TARNO_UNALIGNED char* PermanentPenFont{};
  TARNO_UNALIGNED char* PopUpFont{};
  uint16_t PermanentPen{};
  TARNO_UNALIGNED char* ImportExportFile{};
  uint16_t SuppressMessages{};
  uint8_t DefaultFont[4]{};       // point size, colour, attributes, face ID
  uint16_t DefaultTableWidth{};
  uint16_t IsConnected{};
  uint16_t Modified{};
  uint16_t Status{};
  uint16_t Error{};
  uint8_t AttachmentKey[19]{};
  UnalignedPointer<rtbackend_info> Backend{};  // the per-item state, owned

  explicit KavelRTItem(RAZAviZiredod* session);
  ~KavelRTItem();
  KavelRTItem(const KavelRTItem&) = delete;
  KavelRTItem& operator=(const KavelRTItem&) = delete;

  // Connecting to an item of a note, or creating it blank. The document-ID
  // text is a note ID in hexadecimal (optionally "N" plus one character
  // first) or a universal ID of 32 hexadecimal digits. The options are not
  // read. A result of 0 alone does not mean connected: see IsConnected.
  [[nodiscard]] uint16_t Connect(const char* server, const char* path, const char* document_id,
                   const char* item_name, int create, const char* options);
  [[nodiscard]] uint16_t Connect(const char* server, const char* path, uint32_t note_id,
                   const char* item_name, int create, const char* options);
  [[nodiscard]] uint16_t Connect(const char* server, const char* path, plat::UNIVERSALNOTEID* unid,
                   const char* item_name, int create, const char* options);
  [[nodiscard]] uint16_t Create(const char* server, const char* path, const char* document_id,
                  const char* item_name, int replace);
  [[nodiscard]] uint16_t Create(const char* server, const char* path, uint32_t note_id,
                  const char* item_name, int replace, const char* options);
  [[nodiscard]] uint16_t Create(const char* server, const char* path, plat::UNIVERSALNOTEID* unid,
                  const char* item_name, int replace, const char* options);
  // The same on a note the caller holds open; its handles stay the caller's.
  [[nodiscard]] uint16_t ConnectBackend(uint32_t note_handle, const char* item_name, int create);
  [[nodiscard]] uint16_t CreateBackend(uint32_t note_handle, const char* item_name, int replace);
  [[nodiscard]] uint16_t ConnectMimeBackend(uint32_t note_handle, const char* item_name, int unused,
                              const char* unused_options);
  // Binds this item to an item of another item's note (mode 0 rich text,
  // 3 MIME left as it is).
  void ConnectBackendInternal(KavelRTItem* other, const char* item_name);
  void ConnectBackendInternalExt(KavelRTItem* other, const char* item_name, uint16_t mode);
  void ReconnectBackendInternal();
  // Replaces the item on the note by an empty rich text item.
  [[nodiscard]] uint16_t CreateBlankRichTextItem();
  // Design elements: the element found by name and design-flag pattern (a
  // new unsaved working copy of it under the copy name when one is given)
  // and its content item ("$Body", "$FrameSet", "$ImageData" or
  // "$FileData"), created blank when missing. XPages and custom controls
  // get ".xsp" added to a name that lacks it. See IsConnected.
  uint16_t ConnectForm(const char* server, const char* path, const char* name, const char* copy_name);
  [[nodiscard]] uint16_t ConnectFormBody(const char* server, const char* path, const char* name,
                           const char* copy_name);
  uint16_t ConnectSubform(const char* server, const char* path, const char* name,
                          const char* copy_name);
  uint16_t ConnectSubformBody(const char* server, const char* path, const char* name,
                              const char* copy_name);
  uint16_t ConnectPage(const char* server, const char* path, const char* name, const char* copy_name);
  uint16_t ConnectPageBody(const char* server, const char* path, const char* name,
                           const char* copy_name);
  uint16_t ConnectSharedField(const char* server, const char* path, const char* name,
                              const char* copy_name);
  uint16_t ConnectFrameSet(const char* server, const char* path, const char* name,
                           const char* copy_name);
  uint16_t ConnectImageResource(const char* server, const char* path, const char* name,
                                const char* copy_name);
  uint16_t ConnectFileResource(const char* server, const char* path, const char* name,
                               const char* copy_name);
  uint16_t ConnectXPage(const char* server, const char* path, const char* name, const char* copy_name);
  uint16_t ConnectCustomControl(const char* server, const char* path, const char* name,
                                const char* copy_name);
  // Any design element: its pattern and content item given. A null name
  // opens the note NoteID instead.
  [[nodiscard]] uint16_t ConnectFormBody(const char* server, const char* path, const char* name,
                           const char* copy_name, const char* pattern, const char* item_name);
  // The same in the database the item opened itself (the first argument is
  // not read); Server and FilePath stay.
  [[nodiscard]] uint16_t ConnectFormBodyInDB(uint32_t unused_database, const char* name, const char* copy_name,
                               const char* pattern, const char* item_name);
  // Writes the connected item as a file resource's content: a file header
  // record with the extension, then the content in segments of 10,240 bytes;
  // "$FileSize" gets the size. The old item is replaced only once the new
  // one is written. 259 for a file that cannot be read, 263 for content
  // above 64,382 bytes, 1028 when the extension does not fit beside it, 257
  // for an item that is not connected.
  [[nodiscard]] uint16_t CreateFileResourceRichTextItem(const char* extension, const char* file_path);
  [[nodiscard]] uint16_t CreateFileResourceRichTextItemFromBuffer(const char* extension, const char* content,
                                                    uint32_t size);

  // Replaces a MIME item of the note by a rich text item of this item's name.
  [[nodiscard]] uint16_t ConvertFromMIMEBackend(uint32_t note_handle, const char* mime_item_name,
                                  const char* options, uint16_t unused1, const char* unused2,
                                  uint16_t unused3);
  // Replaces the item by rich text imported from the HTML that the note's
  // item `source_item_name` holds ("UseStyleSheet=": a file resource of the
  // database read as the import's style sheet; a prefix: the import's
  // "LocalResourcePrefix="). The error word the import left in the new
  // default chunk (14409 for tables nested too deep); 257 when the source or
  // the item cannot be read. After a failed import the item holds what it
  // held before.
  [[nodiscard]] uint16_t ConvertFromHTMLBackend(uint32_t unused_note_handle, const char* source_item_name,
                                                const char* options, uint16_t options_length,
                                                const char* prefix, uint16_t prefix_length);
  // Design elements: copies the connected element (its name, or its own
  // "$TITLE" when none is given) into another database, refreshes the
  // elements its XPage source names that the destination has, and the
  // database theme's style sheets; "Overwrite=Yes" lets an existing element
  // or style sheet be replaced. 257 for an item that is no design element's
  // body or no path, 1283 when the destination is the source or a replica.
  [[nodiscard]] uint16_t CopyWithDependencies(const char* server, const char* path, const char* element_name,
                                              const char* properties);
  // Reports, as messages, which of the elements that the connected
  // element's source names the database holds, and its theme's style sheets.
  [[nodiscard]] uint16_t FindDependencies(const char* options);
  KavelRTChunk* DefineChunk(const char* definition);
  void CleanupTraces();
  uint8_t DefineFont(const char* face_name);
  uint16_t GetContainerType();

  // The font table and style mappings.
  [[nodiscard]] uint16_t InitialFontTable();
  uint16_t RecordFontFaces(char* record);
  uint8_t AddToFontTable(const char* face_name, uint8_t family);
  int ListFontFaces(char* destination);
  int ListFontFacesAsRTF(char* destination, uint16_t* wingdings_number);
  void ClearStyleMappings(int which);
  void ClearStyleMappings();
  void CreateInternalStyleMapping(const char* style_name, const char* class_name,
                                  uint32_t font_id);
  _StyleMapping_Info* GetStyleMappingByFontID(uint32_t font_id, int which);

  // Properties by name (the item's property table). The text getter writes
  // at most size - 1 bytes and a terminator into the destination.
  double GetPropertyNumber(const char* name);
  uint16_t SetPropertyNumber(const char* name, double value);
  uint16_t GetPropertyText(const char* name, char* destination, uint16_t size);
  int SetPropertyText(const char* name, const char* value, uint16_t length);
  // The text a font or file property is to hold: the shared default, the
  // current text, or a new copy (the current copy freed).
  char* SetPropertyTextWithDefault(const char* value, uint16_t length, char* current,
                                   const char* shared_default);

  // Formula items of the note ("$WEBQueryOpen", "$WindowTitle", ...): a
  // length of 0 removes the item. The getter writes the formula's text into
  // the destination (the session's return area size at most) and answers
  // its length, 0 when there is none.
  uint16_t SetFormulaItem(const char* item_name, const char* formula, uint16_t length);
  uint16_t GetFormulaItem(const char* item_name, char* destination);
  // The print header and footer of the note.
  uint16_t SetHeader(const char* text, const char* font_spec, const char* face_name);
  uint16_t SetFooter(const char* text, const char* font_spec, const char* face_name);
  uint16_t ResetHeaderFooter(int header, const char* text, uint32_t font_id, const char* face_name);

  // Copies this item's rich text into an item of a note the caller holds
  // open (an existing item is kept when overwrite is 0), and back: the
  // item of another open note replaces this item's content.
  [[nodiscard]] uint16_t CopyBackend(uint32_t target_note, const char* target_name, int overwrite);
  [[nodiscard]] uint16_t CopyFromBackend(uint32_t source_note, const char* source_name, int unused);
  // Copies this item's rich text into an item of a document that the call
  // opens by document-ID text, note ID or universal ID, and stores that
  // document; the last argument is the overwrite switch of CopyBackend.
  // This item stays connected to its own note.
  [[nodiscard]] uint16_t CopyItem(const char* server, const char* path, const char* document_id,
                                  const char* item_name, int overwrite);
  [[nodiscard]] uint16_t CopyItem(const char* server, const char* path, uint32_t note_id,
                                  const char* item_name, int overwrite);
  [[nodiscard]] uint16_t CopyItem(const char* server, const char* path, plat::UNIVERSALNOTEID* unid,
                                  const char* item_name, int overwrite);
  // The names of the note's rich text items (MIME items and names beginning
  // "$" when asked), joined by ",", into destination (4,096 bytes).
  [[nodiscard]] uint16_t GetRTFields(char* destination, int with_mime, int with_dollar_names);
  // The note's form name (64 bytes), or the database's default form, which
  // sets *from_default to 1.
  [[nodiscard]] uint16_t GetFormName(char* destination, int* from_default);
  // Writes the item to a file: "$FileData" as the file it holds, else
  // through the export filter for the format or extension, else as a
  // CD-record file when the format or the path ends in ".cd".
  [[nodiscard]] uint16_t Export(const char* file_path, const char* format);

  // Exports of the item and its document: HTML, MIME messages (.eml, .mbox,
  // .mht, or MIME part items of the note), iCalendar and EPUB. Failures stay
  // in Status and Error. A length of 0 means the text runs to its NUL.
  void ConvertToHTML(const char* field_name, const char* markup, const char* options,
                     uint16_t options_length, QueryLinkDataHandler query_link_data);
  void ConvertToHTMLText(const char* field_name, const char* markup, const char* options,
                         uint16_t options_length, QueryLinkDataHandler query_link_data);
  void ExportToHTML(const char* path, const char* markup, const char* options, uint16_t options_length,
                    QueryLinkDataHandler query_link_data);
  void ExportToHTMLAttachment(const char* file_name, const char* markup, const char* options,
                              uint16_t options_length, QueryLinkDataHandler query_link_data);
  void GenerateHTMLForRTItem(uint16_t sequence, const char* markup, const char* options,
                             uint16_t options_length, char* buffer, uint32_t* length,
                             ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                             uint16_t* attachment_count, uint16_t* graphic_count);
  void GenerateHTMLForRTItem(uint16_t sequence, const char* markup, const char* options,
                             uint16_t options_length, char* buffer, uint32_t* length,
                             ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                             std::FILE* file, uint16_t* attachment_count, uint16_t* graphic_count);
  void ConvertToMIME(const char* path, const char* body_header, const char* alternative_header,
                     const char* markup, const char* options, uint16_t options_length,
                     const char* generation_options, uint16_t generation_length,
                     QueryLinkDataHandler query_link_data);
  void ConvertToMIME(const char* path, const char* body_header, const char* alternative_header,
                     const char* markup, const char* options, uint16_t options_length,
                     const char* generation_options, uint16_t generation_length,
                     QueryLinkDataHandler query_link_data, uint16_t force_mixed, std::FILE* file);
  void ExportToMIME(const char* path, const char* body_header, const char* alternative_header,
                    const char* markup, const char* options, uint16_t options_length,
                    const char* generation_options, uint16_t generation_length,
                    QueryLinkDataHandler query_link_data);
  void GenerateMIMEForRTItem(int sequence, const char* body_header, const char* alternative_header,
                             const char* markup, const char* options, uint16_t options_length,
                             const char* generation_options, uint16_t generation_length, char* buffer,
                             uint32_t* length, ActOnTextHandler act_on_text,
                             QueryLinkDataHandler query_link_data, uint16_t* count1, uint16_t* count2);
  void GenerateMIMEForRTItem(int sequence, const char* body_header, const char* alternative_header,
                             const char* markup, const char* options, uint16_t options_length,
                             const char* generation_options, uint16_t generation_length, char* buffer,
                             uint32_t* length, ActOnTextHandler act_on_text,
                             QueryLinkDataHandler query_link_data, std::FILE* file, uint16_t* count1,
                             uint16_t* count2);
  void GenerateMIMEForRTItem(int sequence, const char* body_header, const char* alternative_header,
                             const char* markup, const char* options, uint16_t options_length,
                             const char* generation_options, uint16_t generation_length, char* buffer,
                             uint32_t* length, KavelCollection* collection, ActOnTextHandler act_on_text,
                             QueryLinkDataHandler query_link_data, std::FILE* file, uint16_t* count1,
                             uint16_t* count2);
  void GenerateICSForRTItem(const char* markup, const char* options, uint16_t options_length,
                            const char* generation_options, uint16_t generation_length,
                            ActOnTextHandler act_on_text, QueryLinkDataHandler query_link_data,
                            std::FILE* file, int* first, timezone_ics_info* time_zone, int last);
  void ExportToEPub(const char* path, const char* markup, const char* options, uint16_t options_length,
                    QueryLinkDataHandler query_link_data);
  // Kept for the MIME interface: the icon every attachment reference links
  // to, and a removal that does nothing.
  const char* AddFileImageToMime(const char* name);
  int RemoveFileImageFromMime(const char* name);
  // The n-th picture of the item (from 1) as base64 in the named cache
  // "ActOnText"; 1 when there is one, its length in *length.
  int RetrieveImageForHTML(uint16_t n, uint32_t* length);

  // The workers behind the exports. The MIME worker writes the document as
  // a message to a file (toFile, a FILE, or "<stdout>."), into the caller's
  // buffer (with a buffer: the path is the part number) or, with neither,
  // as MIME part items of the note named by the path. The overload without
  // a file writes no forced mixed level and hands the counters back too.
  void SaveAsMimeInternal(const char* path, const char* body_header, const char* alternative_header,
                          const char* markup, const char* options, uint16_t options_length,
                          const char* generation_options, uint16_t generation_length, char* buffer,
                          uint32_t* length, int convert_first, int to_file, KavelCollection* collection,
                          void* act_on_text, void* query_link_data, plat::ORIGINATORID* originator,
                          uint16_t render_index, uint16_t force_mixed, std::FILE* file, uint16_t* count1,
                          uint16_t* count2);
  void SaveAsMimeInternal(const char* path, const char* body_header, const char* alternative_header,
                          const char* markup, const char* options, uint16_t options_length,
                          const char* generation_options, uint16_t generation_length, char* buffer,
                          uint32_t* length, int convert_first, int to_file, KavelCollection* collection,
                          void* act_on_text, void* query_link_data, plat::ORIGINATORID* originator,
                          uint16_t render_index, uint16_t* count1 = nullptr, uint16_t* count2 = nullptr);
  void SaveAsHTMLInternal(const char* path, const char* markup, const char* options, uint16_t options_length,
                          char* buffer, uint32_t* length, int to_file, KavelCollection* collection,
                          void* act_on_text, void* query_link_data, plat::ORIGINATORID* originator,
                          uint16_t render_index, std::FILE* file, uint16_t* attachment_count,
                          uint16_t* graphic_count);
  void SaveAsICSInternal(const char* path, const char* markup, const char* options, uint16_t options_length,
                         const char* generation_options, uint16_t generation_length, int convert_first,
                         int to_file, KavelCollection* collection, void* act_on_text, void* query_link_data,
                         plat::ORIGINATORID* originator, uint16_t render_index, std::FILE* file, int* first,
                         timezone_ics_info* time_zone, int last);
  void SaveAsEPubInternal(const char* path, const char* markup, const char* options, uint16_t options_length,
                          QueryLinkDataHandler query_link_data);

  // Link matching over the whole item (the default chunk); the outcome is
  // also in Status. Codes 2801 to 2806 choose the variant; others link.
  uint16_t LinkMatching(const char* server, const char* path, const char* view, const char* field,
                        const char* field2, const char* properties, uint16_t action);
  uint16_t LinkMatching(const char* server, const char* path, const char* view, const char* field,
                        const char* field2, const char* properties);

  // Kept for hosts written against earlier versions; they do nothing.
  void CleanupArgBuffer(uint16_t unused);
  uint16_t ConvertFromHTML(char* unused1, char* unused2, uint32_t unused3, char* unused4,
                           char* unused5, uint16_t unused6);
  uint16_t ReplaceTextInFileResource(char* unused1, char* unused2);
  char* SuggestOutputFormat(char* unused1, char* unused2, char* unused3);

  // Writes the loaded records back into the note in memory (then drops them).
  [[nodiscard]] uint16_t Commit();
  // Commits cached records and stores the note; the status of storing it.
  [[nodiscard]] uint16_t Save();
  // The same, with this item's structure checks relaxed (nonzero) or strict.
  [[nodiscard]] uint16_t Save(int nesting_tolerance);
  // ParagraphSpecs sets, MatchParagraphSpecs (may be null) selects the
  // paragraphs a change applies to.
  uint16_t ParseParagraphString(const char* ParagraphSpecs, const char* MatchParagraphSpecs,
                                pabstring_info* output);
  // Merges the source note's "$Fonts" (or a CDFONTTABLE record in stored
  // form) into this note's and fills the session's face-ID remap table.
  [[nodiscard]] uint16_t MergeFontTables(uint32_t source_note_handle);
  [[nodiscard]] uint16_t MergeWithCDFONTTABLE(const char* record, uint16_t signature, uint32_t length);
  // The name of the face of that ID in the item's font table, leading blanks
  // skipped, into destination (32 bytes or more): 1, or 0 when none.
  uint32_t FindFaceByID(uint8_t face_id, char* destination);
  // Replaces every subform reference of the item (a form's body) by the
  // subform's body; computed subforms are dropped. Formulas see the
  // evaluation note meanwhile; with a form note both notes are computed
  // with it first. Always 0.
  uint16_t FlattenForm(uint32_t note_handle);
  uint16_t FlattenForm(uint32_t note_handle, uint32_t form_note_handle);
  // The document as its form shows it: the form's body (subforms inlined)
  // with each rich text field replaced by the document's item of that name,
  // the form's background and the document's links ("NativeRender=Yes":
  // the platform's rendering; "FormulaTrue=" as in the generation options).
  // The form is the given note, the one named, or the document's own (0 or
  // no name). The item's Status.
  uint16_t RenderNoteBackend(uint32_t note_handle, uint32_t form_note_handle,
                             const char* options);
  uint16_t RenderNoteBackend(uint32_t note_handle, const char* form_name, const char* options);
  // Removes the stored-form items from the connected note (options of
  // UnstoreFormItems, copy/stored_form.h).
  uint16_t UnstoreForm(const char* options);
  // Writes the form's HTML events ("$HTMLCode") and head formula
  // ("$HTMLHeadTag") for a browser editor of the field (toolbar set null:
  // "RavelmontDefault"). 1028 for a name that cannot stand inside the
  // formula's script.
  uint16_t SetupAlternateEditor(const char* editor_name, const char* field_name,
                                uint16_t name_length, const char* default_text);
  uint16_t CanonicalLength(uint16_t signature, uint16_t length);
  uint16_t NonCanonicalLength(uint16_t signature, uint16_t length);
  char* ConvertFromCanonicalData(char* record, uint16_t signature, uint32_t* length);
  char* ConvertToCanonicalData(char* record, uint16_t signature, uint32_t* length);
  [[nodiscard]] uint16_t CalculateRTItemCRC(char* buffer, uint16_t length_digits, uint16_t sum_digits);
  [[nodiscard]] uint16_t ConvertCIDToDisk(const char* directory, int* converted);
  // The memo frame of a mail document (banner, summary row, address table),
  // values whole: to the file when one is given, else into the buffer
  // (kReturnAreaSize bytes); the logo and spacer pictures go beside the HTML
  // file of the path; with head it begins with the document head. 0; 1033
  // when it does not fit the buffer (then the empty text, as after a file).
  uint16_t WrapMailFields(const char* path, char* buffer, std::FILE* file, int head);
  // Runs a JSON-RPC 2.0 script on this item and a chunk of it: one defined
  // from the definition for the run (when given and not "Everything"), else
  // the item's default chunk; with save_on_finish the item is saved
  // afterwards. The responses as one text (give it back with the session's
  // KavelDeallocPtr), or null.
  char* JSONScript(const char* script, int save_on_finish, const char* properties, const char* definition);
  char* JSONScript(const char* script, int save_on_finish, const char* properties);
  // Updates the item's note from JSON (the object whose "@unid" names the
  // note, else the members of a root object); the source type words are the
  // session's. The status, also kept in Status; 1028 for a refused word.
  [[nodiscard]] uint16_t UpdateWithJSON(const char* source_type, const char* source, const char* properties);
  // Appends labelled editable text fields, or a table of them ("AsTable="),
  // at the end of the item from a JSON list of field names or descriptions.
  // Null, or on a JSON parse error a JSON error object (give it back with
  // the session's KavelDeallocPtr).
  char* AppendFieldsWithJSON(const char* script, const char* properties, const char* label_properties,
                             const char* field_properties);
  // The item's note as JSON (the item list: empty for the item itself, "*"
  // for the writer's own choice), in memory of the session (KavelDeallocPtr),
  // or null.
  char* GetJSON(const char* item_list, const char* properties);

 private:
  uint16_t MapFontTable(char* unused1, uint16_t unused2, uint32_t unused3, void* unused4);
};
#pragma pack(pop)
