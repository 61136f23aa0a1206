// The state of one run of the iteration export (CSV, JSON, XML, HTML view
// table) and the steps its files share.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "collection/collection.h"
#include "collection/export/item_lists.h"
#include "platform/attach.h"
#include "platform/formula.h"
#include "platform/types.h"

class KavelCollection;
class KavelRTChunk;
class KavelRTItem;
class RAZAviZiredod;
struct kavel_collection;

inline constexpr uint16_t kIterPairMax = 40;
inline constexpr uint32_t kIterBufferSize = 65406;
inline constexpr uint32_t kIterBufferLimit = 61310;    // the loop stops before a document past this
inline constexpr uint32_t kIterValueFlush = 8192;      // flush after a value past this
inline constexpr uint16_t kIterFolderSize = 2048;
inline constexpr uint16_t kExclusionMax = 50;
inline constexpr uint16_t kIterFormatPlain = 4;
inline constexpr uint16_t kIterFormatHTML = 8;

enum class json_flavour : uint8_t { none, cloudant, domino, mongodb, salesforce, watson };
enum class repeat_mode : uint8_t { none, chunk, item, response, attachment };

// Rows repeated by chunk, item, response or attachment: the options, read
// once, and the state of the current document (see iter_repeat.cpp).
struct repeat_rows {
  char chunk[128] = {};      // RepeatChunk=
  char body[64] = "Body";    // RepeatBody=
  char selection[256] = {};  // RepeatChunkSelection=
  uint16_t items = 1;        // RepeatItems=
  bool at_least_once = false, info = false, hash = false, no_attachments = false;
  bool skip_attachment_only = false, skip_extracts = true, unid_as_folder = true;

  uint32_t count = 0;  // rows of the document
  uint32_t row = 0;    // the current row, from 1
  bool writing = false;  // item rows: the entries are collected, rows are written
  KavelRTItem* item = nullptr;     // the repeated field (chunk rows)
  KavelRTChunk* row_chunk = nullptr;  // the current row's chunk
  std::string definition;          // the current row's chunk definition
  std::vector<std::vector<std::string>> entries;  // item rows: the pieces of each repeated item
  std::vector<plat::AttachmentInfo> files;        // attachment rows: the document's "$FILE" items
  std::vector<const iter_item*> saved;            // attachment rows: the fields saved to files
  std::vector<plat::NOTEID> responses;            // response rows: the usable responses
};

// The HTML view table: the view's columns and colours, and where the
// current row and cell stand (see iter_view_table.cpp).
struct view_column;
struct view_table {
  view_column* columns = nullptr;  // from the session's pool
  uint16_t link_column = 0;
  char background[8] = "#ffffff", alternate[8] = "#ffffff";
  bool alternate_rows = false, toggle = false, embedded = false;
  bool row_open = false, cell_open = false, link_pending = false, link_open = false;
  uint32_t link_at = 0;               // output position after the open link's start tag
  uint32_t link_hand_ons = 0;         // the buffer's hand-ons then
  const view_column* column = nullptr;       // the current cell's column
  const view_column* next_column = nullptr;  // the next cell's column
  uint32_t category_at = 0;         // the category cell's "<td"
  uint32_t category_hand_ons = 0;   // the buffer's hand-ons when the category cell began
  bool keying = false;              // the category's value is being written
  std::string category_key;         // its first bytes, as written
  char last_category[64] = {};
  std::string link_base;       // escaped for an attribute, ending in "/"
  std::string link_extension;  // without its dot
};

struct iter_run {
  KavelCollection* collection = nullptr;
  RAZAviZiredod* session = nullptr;

  // The call.
  std::string path;  // the given path, or the format's default file name
  bool has_path = false;
  int to_file = 0;
  const plat::UNIVERSALNOTEID* unid = nullptr;
  uint16_t format = 0;
  const char* format_name = "";
  const char* properties = "";
  uint16_t properties_length = 0;
  const char* markup = nullptr;

  // The options, split once.
  const char* names[kIterPairMax] = {};
  uint16_t lengths[kIterPairMax] = {};
  uint16_t pairs = 0;
  char scratch[16] = {};

  // Run switches.
  uint16_t debug = 0;
  json_flavour flavour = json_flavour::none;
  bool metadata = false, include_unid = false, include_parent_unid = false, single = false;
  bool plain_text = false;  // the definition note asks for plain text
  uint16_t charset = 0;
  bool bom = false;
  char separator[12] = ",";
  bool pretty = false;
  uint16_t iso_date = 0;
  bool all_items = true;
  bool field_titles = false;
  bool resume = false;
  plat::UNIVERSALNOTEID resume_unid{};
  plat::UNIVERSALNOTEID exclusions[kExclusionMax] = {};
  uint16_t exclusion_count = 0;
  bool event_output = false;
  uint32_t block_size = 0;
  uint32_t report_interval = 0;
  bool raise_on_buffer_limit = false;
  uint32_t max_rows = 0;
  repeat_mode repeat = repeat_mode::none;
  bool include_responses = false;
  bool include_parent = false;
  bool related_given = false;  // IncludeRelated= (or the definition note's "IterType") not empty
  char restrict_form[132] = {};
  bool rss = false;
  char link_extension[12] = {};
  char link_base[134] = {};
  char root[64] = {}, group[64] = {}, doc_element[64] = {};
  plat::NOTEHANDLE definition_note = 0;
  char* generation = nullptr;  // the option text of rich text renderings

  // Folders and files.
  char output_folder[kIterFolderSize] = {};
  char attachment_folder[kIterFolderSize] = {};
  FILE* file = nullptr;
  std::string file_path;  // the name `file` is kept under once written whole
  std::string part_file;  // the part file it is written under meanwhile ("" when in place)
  std::string head_copy;  // the CSV head, for split files

  // The output buffer.
  char* buffer = nullptr;
  bool own_buffer = false;
  uint32_t used = 0;
  // How often the buffer's content went out to the file or the event: a
  // position remembered before a hand-on no longer points into it.
  uint32_t hand_ons = 0;

  // Item lists.
  iter_itemlists* lists = nullptr;
  bool lists_given = false;  // from the call or a definition note, not gathered

  // The documents.
  plat::DBHANDLE run_db = 0;
  plat::NOTEHANDLE note = 0;
  plat::NOTEHANDLE response = 0;
  char unid_text[33] = {};
  char document_name[64] = {};
  uint32_t processed = 0;
  uint32_t rows = 0;
  uint32_t checked = 0;
  uint32_t scanned = 0;
  bool separator_pending = false;
  std::string open_group;  // the group object or element the current record has open
  repeat_rows repeat_state;
  view_table view;
  // Answer units (Watson flavour with a definition note): the two
  // templates, prepared once; empty when absent.
  std::string body_template, iteration_template;
  bool answer_units = false;
  const char* view_name = nullptr;
  // The HTML view table over a view: its documents in view order, and the
  // view's selection formula started for the run (0: every document passes).
  view_iterator view_read{};
  bool view_backed = false;
  plat::FORMULAHANDLE view_selection = 0;
  bool chunk_row = false;     // the record is a chunk row: its header names the UNID
  std::string tag_extra;      // attributes the next XML start tag carries
  std::string long_value;     // a converted text too long for the return area: the value's text
  plat::TIMEDATE run_start{}, interval_start{}, record_start{};
};

// Options (see iter_options.cpp).
void ReadDefinitionNote(iter_run& run);
void ReadRunSwitches(iter_run& run);
void ReadRecordSwitches(iter_run& run);
void ReadRelatedAndEvents(iter_run& run);
uint16_t RepeatItemCount(iter_run& run);
[[nodiscard]] bool BuildGenerationText(iter_run& run);
void ChooseCharset(iter_run& run);
void ReadExclusions(iter_run& run);
// Copies a cleaned name (ObjectName=, GroupTag=, DocTag=); false when nothing is copied.
bool CleanName(const char* value, char* out, size_t size);
const char* PairText(iter_run& run, const char* key, char* out, uint16_t maximum);
bool PairYesNo(iter_run& run, const char* key, bool default_value);

// Output (see iter_output.cpp).
void Append(iter_run& run, const char* text, size_t length);
void Append(iter_run& run, const char* text);
void AppendFormat(iter_run& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
// A text escaped for an XML attribute or element (JSONEscaped, of the
// session's escapers, for a JSON string); empty, and the run failed, when
// memory for the escaping cannot be had.
std::string XMLEscaped(iter_run& run, const std::string& text);
// Memory for a piece of the output ran out: the run fails with 263 (inside
// a document it ends as interrupted) instead of writing a damaged text.
void FailRunForMemory(iter_run& run);
// A text of the Notes character set in the run's output character set (as
// it is without one).
std::string InOutputCharset(iter_run& run, const std::string& text);
// A text of the Notes character set converted for HTML in the run's output
// character set: '"', '&', '<' and '>' as entities.
std::string HTMLEscaped(const iter_run& run, const std::string& text);
// One member of a row's JSON object: the separator when one was written
// before, the line-break prefix of pretty output, and the member.
void RowMember(iter_run& run, const std::string& member);
void ChooseFolders(iter_run& run);
void OpenLog(iter_run& run);
void CloseLogWith(iter_run& run, const char* text);
void LogLine(iter_run& run, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[nodiscard]] bool OpenOutputFile(iter_run& run);
// How the output file is closed: kept only whole (when the run has not
// failed and the file took every write; a close that loses writes fails the
// run, and its part file is removed), or kept as far as it was written (an
// interrupted run leaves what it wrote).
enum class run_file_close { whole, as_written };
void CloseRunFile(iter_run& run, run_file_close how);
void FlushOutput(iter_run& run);
void FlushAfterValue(iter_run& run);
// Writes the buffer to the file; without one, with event output, hands the
// event the buffer up to its last blank or colon and keeps the rest.
void FlushAtBreak(iter_run& run);
[[nodiscard]] bool SplitFile(iter_run& run);
// Shows the text and writes it to the Notes log with the status; answers the text.
std::string ShowAndLog(uint16_t status, const char* format, const char* a, const char* b);
void ReportProgress(iter_run& run, bool at_end);
// The progress line after the pre-scan, every ReportInterval= nodes checked.
void ReportPrescanProgress(const iter_run& run);
void LogAboutToProcess(iter_run& run);
void LogRecordDone(iter_run& run);
// "CSV", "JSON", "XML" or "HTML View" line end.
const char* LineEnd(const iter_run& run);

// Frames (see iter_frames.cpp).
// Marks the entries every row leaves out, so that all rows and the CSV head
// have the same columns.
void MarkPassedOver(iter_run& run);
void WriteOpening(iter_run& run);
void WriteRecordClosing(iter_run& run, bool more_rows);
void WriteClosing(iter_run& run);

// Values (see iter_values.cpp and csv_fields.cpp).
// Whether the document's rows and values go on: no failure, or a CSV field
// cut at its size limit, which ends the run after this document.
bool DocumentGoesOn(const iter_run& run);
void WriteRecordValues(iter_run& run);
struct item_value {
  uint16_t status = 0;  // 0 read; 257 no source; else missing
  uint16_t type = 0;
  uint16_t item_flags = 0;   // the item's flags, when read from an item
  bool flags_known = false;
  bool html_text = false;    // a text item converted with its characters escaped for HTML
  bool stored_empty = false; // an item that holds nothing after its type word
  uint32_t length = 0;
  const char* text = nullptr;
  // XML: the entries of a text list item or of a formula's text list one by
  // one (the joined text cannot tell an entry's own ";" from the separator);
  // empty for any other value.
  std::vector<std::string> list_entries;
};
// The word rules of the Boolean option: whether a text reads as true.
// When no word decides, a text item's value looks for "f" against "t",
// "y", "pos" or "certain"; a rich text property's for "f", "n" or "0"
// against "t", "y" or "pos".
enum class boolean_markers : uint8_t { text_item, property };
bool TextIsTrue(const std::string& v, boolean_markers markers);
void WriteCSVField(iter_run& run, const iter_item& item, const item_value& value, bool separator_after);
void WriteCSVMissing(iter_run& run, const iter_item& item);
// A cell the row writes of its own (the repeat cells): quoted, its quotes
// doubled, when it holds the separator, a double quote or a line end.
std::string CSVCell(const iter_run& run, const std::string& text);
// A rich text or MIME part value rendered, counted or written to a file,
// in the run's format (iter_rich_text.cpp). 0, or the failure that leaves
// the value empty.
[[nodiscard]] uint16_t WriteRichTextValue(iter_run& run, const iter_item& item, item_value& value);
// An entry with the P option on a rich text item (one without a property
// goes to KeepRichTextRendering). With a property: a count of a chunk goes into the number item "$$<name>.<property>", a text
// of the whole item into the text item of that name; nothing is written.
// 0, or the failure of the read (logged).
[[nodiscard]] uint16_t KeepRichTextProperty(iter_run& run, const iter_item& item);
// An entry with the P option on a rich text item without a property: the
// item rendered as it would be written (XHTML, plain text or MIME) is kept
// in the text item "$$<name>" (cut to 65,341 bytes), in place of what the
// value held; nothing is written. 0, or the failure of the rendering.
[[nodiscard]] uint16_t KeepRichTextRendering(iter_run& run, const iter_item& item);
// Whether a property entry is read as a list (JSON or XML with the A or O
// option), and the list of every target of its chunk: a JSON array or object, or
// XML elements, by the target type of the definition's last level
// (iter_property_lists.cpp).
bool WantsPropertyList(const iter_run& run, const iter_item& item);
std::string ChunkPropertyList(iter_run& run, KavelRTChunk* chunk, const iter_item& item, const std::string& definition);
// The same over the whole item: its further properties and its property as
// one JSON array or object, or an "Obj" element. With the P option each
// property goes into its own "$$" item instead (a number property itself
// is not kept), and the list is empty.
std::string ItemPropertyList(iter_run& run, KavelRTChunk* chunk, const iter_item& item);
// The "$$" item a kept property of an entry goes into: "$$<name>.<property>".
std::string KeptPropertyName(const iter_item& item, const std::string& property);

// Record openings (iter_records.cpp), JSON members (iter_json.cpp) and
// XML elements (iter_xml.cpp). Each answers 0, or the status that ends the run.
[[nodiscard]] uint16_t WriteRecordOpening(iter_run& run);
[[nodiscard]] uint16_t WriteJSONMember(iter_run& run, const iter_item& item, const item_value& value);
[[nodiscard]] uint16_t WriteXMLElement(iter_run& run, const iter_item& item, const item_value& value);
// Closes the group object (JSON) or element (XML) the record has open.
void CloseOpenGroup(iter_run& run);
// The key or element name of an entry, escaped for HTML in the output set.
std::string EntryName(iter_run& run, const iter_item& item);
// Whether a value is rich text or a MIME part.
bool IsRichTextValue(const item_value& value);

// Repeated rows (iter_repeat.cpp). The options; the rows of the opened
// document (0 when it writes none); the start of row n (false when the row
// is skipped); the step to the next row; the release after the document.
void ReadRepeatOptions(iter_run& run);
uint32_t PrepareRows(iter_run& run, plat::DBHANDLE db);
[[nodiscard]] bool StartRow(iter_run& run, uint32_t n);
// The repeat members of a JSON row, after its header.
void WriteRowMembers(iter_run& run);
void EndRow(iter_run& run);
void ReleaseRows(iter_run& run);
// Item rows: the current piece of a repeated entry, or null when the entry
// does not repeat in this row.
const std::string* RepeatedPiece(const iter_run& run, const iter_item& item);
// Item rows with their repeat information: the attribute that gives a
// repeated entry's XML element the row number; else empty.
std::string ItemPosition(const iter_run& run, const iter_item& item);
// Chunk rows: the chunk definition the entry renders in this row, or empty
// when the entry is not the repeated field.
std::string RowChunkDefinition(const iter_run& run, const iter_item& item);
// The converted text of an entry, as the item-row pass collects it.
std::string EntryText(iter_run& run, iter_item& item, plat::NOTEHANDLE note);

// Whether the rich text item holds an element the code text names ("+":
// buttons, action hotspots, OLE objects): 1 found, 0 not, 257 for no item
// or code, 263 without memory. The element's name goes to `result` when
// given (item_element_scan.cpp).
[[nodiscard]] uint16_t ScanItemForIterExport(KavelRTItem* item, const char* code, char* result);

// Answer units (iter_answer_units.cpp): the templates, read once; the
// record's end with its units, in place of the JSON record closing.
void PrepareAnswerUnits(iter_run& run);
void WriteAnswerUnits(iter_run& run);

// Writes a rich text item as a web archive file at `path`; 0, or a failure
// status (mht_pending.cpp).
class KavelRTItem;
[[nodiscard]] uint16_t ExportItemAsWebArchive(iter_run& run, KavelRTItem* item, const char* path);

// The HTML view table (iter_view_table.cpp): the page head, columns and
// title row; the start of a document's row; a cell before its value and
// after it (`written`: a value was written, else the value was missing);
// the row's end; the table's end; the release of the columns.
[[nodiscard]] uint16_t WriteViewTableStart(iter_run& run);
[[nodiscard]] uint16_t WriteViewRow(iter_run& run);
void ViewCellStart(iter_run& run);
// Keeps the first bytes of the category value being written, which the
// category cell's end compares: the buffer may have gone out meanwhile.
void KeepCategoryKey(view_table& view, const char* text, size_t length);
void ViewCellEnd(iter_run& run, bool written);
void ViewRowEnd(iter_run& run);
void ViewTableEnd(iter_run& run);
void ReleaseViewTable(iter_run& run);

// The documents of the HTML view table over a view (iter_view_read.cpp):
// the view opened for the run's read; the first and the next document of
// the loop (from the view when it is read, else the collection's nodes);
// the view's selection formula started, applied to a note and ended with
// the read.
void OpenViewRead(iter_run& run);
kavel_collection* FirstLoopNode(iter_run& run);
kavel_collection* NextLoopNode(iter_run& run, kavel_collection* node);
void StartViewSelection(iter_run& run);
[[nodiscard]] bool PassesViewSelection(iter_run& run);
void CloseViewRead(iter_run& run);
