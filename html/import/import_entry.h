// What the three entry points of an HTML import share: the options they
// read alike, and the options each reads after its parse.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTItem;
struct html_import_context;
struct rtaction_info;

// Fonts and sizes (BasePtSize=, Size1= to Size7=, H1Fmt= to H6Fmt=), the
// resource prefix, the resource database and image view, and the
// round-trip and image-note switches, from the context's option copy.
// 0 or 263.
[[nodiscard]] plat::STATUS ReadSharedImportOptions(rtaction_info* context, html_import_context* import);
// "Yes" (any case) sets the flag, "NO" clears it, anything else keeps it.
void ReadSwitch(const char* options, const char* key, int32_t* field);
// "AutoAttachFiles=": absent or "Yes" 1, any other value 0.
void ReadAutoAttach(html_import_context* import);
// The alternate editor's settings when `editor` names one: 0 or 263.
[[nodiscard]] plat::STATUS ReadEditorOption(html_import_context* import, const char* editor, bool file_source);
// The editor that "RavelmontEditor=" names ("yes" the standard one), else
// null; the file source's "Ravelmont=" or "Orvanti=".
const char* EditorNameOf(const char* options, char* scratch);
const char* FileEditorNameOf(const char* options, char* scratch);
// "BasePathname=", else (with `from_database`) the folder of the item's
// database, else empty; '\\' becomes '/'.
void ReadBasePathname(html_import_context* import, KavelRTItem* item, bool from_database);
// "UseStyleSheet=": the file resource of that name in the item's database,
// read into the import's style sheet; a sheet that cannot be had adds no rules.
void ReadNamedStyleSheet(rtaction_info* context, html_import_context* import);
// The paragraph definition the rich-text source resets the writer to: ID
// 1, margins of one inch, the standard flags (90 bytes at `pab`, zeroed).
void LayOutStandardImportPab(uint8_t* pab);
