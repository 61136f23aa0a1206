// Builders of rich text construction that the inserting actions reach:
// each writes its construct through the record writer of the action context
// at the current point and returns a 16-bit status (0 on success).
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

plat::STATUS CreateTable(uint16_t columns, uint16_t rows, rtaction_info* context);
plat::STATUS CreateSection(rtaction_info* context, const char* unused, int32_t zero);
plat::STATUS CreateLayer(int32_t number, rtaction_info* context, const char* text1, const char* text2);
plat::STATUS ImportImage(int32_t number1, int32_t number2, const char* source, const char* options,
                         int32_t zero, rtaction_info* context);
plat::STATUS ApplyImageOptions(int32_t number, const char* text, const char* options, rtaction_info* context);
plat::STATUS CreateButton(uint16_t kind, uint32_t style, const char* text, uint16_t text_length,
                          const char* options, uint16_t options_length, rtaction_info* context);
plat::STATUS CreateNotesLink(const char* text, uint16_t length, rtaction_info* context, int32_t link_kind,
                             int32_t begin);
plat::STATUS AppendNotesLinkHotspot(const char* text, uint16_t length, rtaction_info* context, int32_t flag);
plat::STATUS AppendHotspotEnd(rtaction_info* context, uint16_t end_signature, int32_t flag);
plat::STATUS CreateImageMapHotspot(const char* shape, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e,
                                   int32_t f, const char* options, uint16_t code_length,
                                   rtaction_info* context);
plat::STATUS AppendFieldRecords(const char* definition, const char* properties, int32_t one,
                                const char* mode, rtaction_info* context);
plat::STATUS AttachFileWithIcon(const char* path, const char* stored_name, const char* shown_name,
                                int32_t own_icon, const char* options, rtaction_info* context);
// Fills or changes a border record (0xFFFC) from the border keys of the text.
plat::STATUS ParseBorderProperties(class RAZAviZiredod* session, uint16_t signature, uint8_t* record,
                                   const char* properties, int32_t new_record);
// The table builder's process-wide view switch (AppendViewAsTable clears it).
void SetTableViewSwitch(int32_t on);
