// The element family's table, HTML-value, field, graphic-export and
// image-map edits: the bodies PerformElementAction hands their records to,
// and the content tests of the complex-text and attachment families. Each
// follows the contract of the per-record routine (action_families.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;
struct cdrecord_info;
struct ReemitRecord;

// AppendRow, SetCellBorders, SetCellColor, Sort, SortByRow, MergeCells,
// SplitCells, GetCellBorder, ChangeTable, GetTableProperties.
[[nodiscard]] plat::STATUS PerformTableEdit(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context,
                              ReemitRecord* out);
// GetHTMLValue and SetHTMLValue.
[[nodiscard]] plat::STATUS PerformHtmlValueAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                    rtaction_info* context, ReemitRecord* out);
// RemoveFields and UserModifyField.
[[nodiscard]] plat::STATUS PerformFieldEdit(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context,
                              ReemitRecord* out);
// ExportGraphic.
[[nodiscard]] plat::STATUS PerformGraphicExport(const uint8_t* record, uint16_t signature, uint32_t length,
                                  rtaction_info* context);
// SetImageHotspot.
[[nodiscard]] plat::STATUS PerformImageHotspot(const uint8_t* record, uint16_t signature, uint32_t length,
                                 rtaction_info* context, ReemitRecord* out);
// OnlyAttachments: raises the found counter and ends the walk (546) at the
// first record that is neither structure nor part of a file attachment.
[[nodiscard]] plat::STATUS PerformOnlyAttachments(const uint8_t* record, uint16_t signature, uint32_t length,
                                    rtaction_info* context);

// The first table cell met fixes the table the action works in; cells of
// tables nested in it belong to none of its rows or columns.
bool InFirstCellsTable(rtaction_info* context);

// The END record of a graphic.
bool IsGraphicEnd(const cdrecord_info* node);
// A hotspot begin (0xFFA9 or 0xFFAD) of a file attachment (kind 4 or 10).
bool IsFileHotspotBegin(const uint8_t* record, uint16_t signature, uint32_t length);

// An exported graphic's file name: the path when it names a picture
// extension (".gif" alone for a bitmap), else the path with the extension,
// else the export file (default "default.cd") cut at its first ".cd" with
// the extension, into `size` bytes with its terminator. False (and an empty
// name) when it does not fit.
[[nodiscard]] bool ComposeExportFileName(const char* path, const char* export_file, const char* extension, bool bitmap,
                           char* out, size_t size);
// ".gif", ".jpg" or ".png" by an image header's type.
const char* ExportExtension(uint16_t image_type);
