// Builders of rich text construction that the inserting actions reach:
// each writes its construct through the record writer of the action context
// at the current point and returns a 16-bit status (0 on success).
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

// A complete table of 1 to 64 columns and 1 to 255 rows, from the action's
// option text (text 1) and the table layout lent in the session state.
plat::STATUS CreateTable(uint16_t columns, uint16_t rows, rtaction_info* context);
// The opening of a collapsible section titled by the action's text 1, its
// options lent through the session's current option string. The title font
// (null: the action's font settings alone) and its colour come from callers
// that computed them.
plat::STATUS CreateSection(rtaction_info* context, const uint32_t* title_font, uint32_t colour);
plat::STATUS CreateLayer(int32_t number, rtaction_info* context, const char* text1, const char* text2);
plat::STATUS ImportImage(uint16_t type, uint16_t resource_class, const char* name, const char* options,
                         uint32_t background, rtaction_info* context, uint16_t width = 0, uint16_t height = 0,
                         const char* alt_text = nullptr, const char* align = nullptr,
                         const char* hspace = nullptr, const char* vspace = nullptr,
                         const char* border_width = nullptr);
plat::STATUS ApplyImageOptions(int32_t number, const char* text, const char* options, rtaction_info* context);
plat::STATUS CreateButton(uint16_t kind, uint32_t style, const char* text, uint16_t text_length,
                          const char* options, uint16_t options_length, rtaction_info* context);
plat::STATUS CreateNotesLink(const char* text, uint16_t length, rtaction_info* context, int32_t link_kind,
                             int32_t begin);
plat::STATUS AppendNotesLinkHotspot(const char* text, uint16_t length, rtaction_info* context, int32_t flag);
// The hotspot end record of the signature (174) and the END that closes the
// hotspot's group; the status of the END. EndImportHotspot is the same under
// the name the HTML import uses.
plat::STATUS AppendHotspotEnd(rtaction_info* context, uint16_t end_signature, int32_t unused);
plat::STATUS EndImportHotspot(rtaction_info* context, uint16_t end_signature, int32_t unused);
plat::STATUS CreateImageMapHotspot(const char* shape, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                   int32_t f, const char* options, uint16_t code_length,
                                   rtaction_info* context);
plat::STATUS AppendFieldRecords(const char* definition, const char* properties, int32_t one,
                                const char* mode, rtaction_info* context);
plat::STATUS AttachFileWithIcon(const char* path, const char* stored_name, const char* shown_name,
                                int32_t own_icon, const char* options, rtaction_info* context);
