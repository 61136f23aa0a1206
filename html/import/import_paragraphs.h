// The paragraph records of the import's converters: the paragraph settings
// of the action, new paragraph definitions that share an equal earlier one,
// paragraph records, references and the empty runs that carry the font.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct cdrecord_info;
struct html_import_context;
struct html_node;
struct rtaction_info;

inline constexpr uint16_t kImportTabStops = 20;  // a definition's tab array

// Clears the action's parsed paragraph settings for a new element.
void ResetParagraphSettings(rtaction_info* context, const html_import_context* import);
// Parses paragraph words into the action's settings (a refusal leaves them);
// during a walk, words read before over the same settings are not read again.
void ParseParagraphWords(rtaction_info* context, html_import_context* import, const char* words);
// A new definition (90 bytes at `pab`): the default one under a new ID
// (with `clear_flags`, its flags but page break and the top bits cleared),
// with the parsed settings applied.
void NewParagraphDefinition(rtaction_info* context, html_import_context* import, uint8_t* pab, bool clear_flags,
                            const uint8_t* from = nullptr);
// A paragraph ID above every one in use (the item's, the import's and the
// table converter's).
uint16_t NextParagraphId(rtaction_info* context, html_import_context* import);
// 90 bytes of the definition written under that ID, when this import wrote it.
bool FindWrittenDefinition(const html_import_context* import, uint16_t id, uint8_t* pab);
// Writes the definition unless an equal one was written before, whose ID it
// then takes; the ID in force becomes the definition's. 0 or 263.
[[nodiscard]] plat::STATUS WriteSharedDefinition(html_import_context* import, uint8_t* pab);
// A definition already in the list is one that later equal ones share; the
// ID in force becomes its.
void RememberDefinition(html_import_context* import, const uint8_t* pab);
// A definition taken out of the list is shared no more.
void ForgetDefinition(html_import_context* import, uint16_t id);
// A paragraph record unless the record at the insertion point is one.
[[nodiscard]] plat::STATUS WriteParagraphRecord(html_import_context* import);
// A paragraph reference to the ID in force.
// The paragraph ID a reference names now: the one in force, else the one
// the import started from.
uint16_t ParagraphIdInForce(const html_import_context* import);
[[nodiscard]] plat::STATUS WriteParagraphReference(html_import_context* import);
// A text run in the current font (a zero byte alone is a line break).
[[nodiscard]] plat::STATUS WriteCurrentFontRun(html_import_context* import, const char* text, uint32_t length);
// An empty text run in the current font; the paragraph's text count restarts.
[[nodiscard]] plat::STATUS WriteEmptyRun(html_import_context* import);
// A paragraph record, a reference to the ID in force and an empty run.
[[nodiscard]] plat::STATUS StartNextParagraph(html_import_context* import);
// The font in force (face, attributes, colour, size): an open heading's,
// else the innermost font scope's, else face 1 at the base size.
uint32_t CurrentImportFont(const html_import_context* import);
// The current font's 8-byte text-record header.
void CurrentFontHeader(const html_import_context* import, uint8_t* header);
// Frees the index of written definitions.
void ReleaseParagraphIndex(html_import_context* import);
// The "--notestabs" words ("L0.5 C2 R3.25") as tab stops of the definition;
// at most kImportTabStops are kept.
void ApplyNotesTabs(uint8_t* pab, const char* words);

// The node is the first child of a td or th inside a table of the import.
bool IsFirstInCell(const html_import_context* import, const html_node* node);
// A text record that holds text.
bool HoldsText(const cdrecord_info* r);
// The cell's own definition gives way to that of its first element: from
// the insertion point back to a cell, a definition or a text record that
// holds text; a definition found there is dropped with the references to
// it up to the insertion point, which moves to the record before it. True
// when one was dropped (never when text written before uses it).
bool DropCellDefinition(html_import_context* import);
// Inside a cell: the records from the insertion point back to the cell
// record hold text, with no definition between (the content of an earlier
// element already went into the cell).
bool CellHoldsText(const html_import_context* import);
// Inside a table: the extension's two margin offsets lose an inch (when
// they have one).
void ReduceCellIndent(const html_import_context* import, uint8_t* pab);
// Inside a table: the indent reduced, and a definition without a right
// margin takes the width of the column of the cell it is in.
void FitDefinitionToCell(const html_import_context* import, uint8_t* pab);
// Applies the action's parsed paragraph settings to a definition.
void ApplyParagraphSettings(rtaction_info* context, uint8_t* pab);
// Inside a table, a cell that holds only its own empty paragraph: the
// definition before the reference before the empty text at the insertion
// point; else null.
cdrecord_info* CellOwnParagraph(const html_import_context* import);
// Inside a table: the paragraph that follows a block in a cell takes the
// table's saved paragraph, written once more an inch less indented when its
// extension carries an inch; `*id` gets its ID (which the table keeps), 0
// outside a table. 0 or the status of the definition's write.
[[nodiscard]] plat::STATUS TableParagraphAfterBlock(rtaction_info* context, html_import_context* import,
                                                    uint16_t* id);
// The output list's definitions by ID: the sink tells of each definition
// it links or unlinks, and a converter finds the one of an ID without
// walking the list (null when the list holds none).
void NoteDefinitionLinked(html_import_context* import, const cdrecord_info* node);
void NoteDefinitionUnlinked(html_import_context* import, const cdrecord_info* node);
const cdrecord_info* ImportedDefinitionNode(const html_import_context* import, uint16_t id);
// The list's nodes are gone (written out or freed).
void ForgetDefinitionNodes(html_import_context* import);
