// The paragraph records of the import's converters: the paragraph settings
// of the action, new paragraph definitions that share an equal earlier one,
// paragraph records, references and the empty runs that carry the font.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

inline constexpr uint16_t kImportTabStops = 20;  // a definition's tab array

// Clears the action's parsed paragraph settings for a new element.
void ResetParagraphSettings(rtaction_info* context, const html_import_context* import);
// Parses paragraph words into the action's settings (a refusal leaves them).
void ParseParagraphWords(rtaction_info* context, const char* words);
// A new definition (90 bytes at `pab`): the default one under a new ID
// (with `clear_flags`, its flags but page break and the top bits cleared),
// with the parsed settings applied.
void NewParagraphDefinition(rtaction_info* context, html_import_context* import, uint8_t* pab, bool clear_flags,
                            const uint8_t* from = nullptr);
// 90 bytes of the definition written under that ID, when this import wrote it.
bool FindWrittenDefinition(const html_import_context* import, uint16_t id, uint8_t* pab);
// Writes the definition unless an equal one was written before, whose ID it
// then takes; the ID in force becomes the definition's. 0 or 263.
[[nodiscard]] plat::STATUS WriteSharedDefinition(html_import_context* import, uint8_t* pab);
// A paragraph record unless the record at the insertion point is one.
[[nodiscard]] plat::STATUS WriteParagraphRecord(html_import_context* import);
// A paragraph reference to the ID in force.
[[nodiscard]] plat::STATUS WriteParagraphReference(html_import_context* import);
// An empty text run in the current font; the paragraph's text count restarts.
[[nodiscard]] plat::STATUS WriteEmptyRun(html_import_context* import);
// A paragraph record, a reference to the ID in force and an empty run.
[[nodiscard]] plat::STATUS StartNextParagraph(html_import_context* import);
// The current font's 8-byte text-record header.
void CurrentFontHeader(const html_import_context* import, uint8_t* header);
// Frees the index of written definitions.
void ReleaseParagraphIndex(html_import_context* import);
// The "--notestabs" words ("L0.5 C2 R3.25") as tab stops of the definition;
// at most kImportTabStops are kept.
void ApplyNotesTabs(uint8_t* pab, const char* words);
