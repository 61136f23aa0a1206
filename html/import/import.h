// The HTML import as the rest of the library sees it: the import entry
// points, the record sink that the record writer diverts records to, and the
// CSS rule store.
#pragma once
#include "html/import/attachment_links.h"
#include "html/import/borders.h"
#include "html/import/cid_links.h"
#include "html/import/css_fonts.h"
#include "html/import/css_rules.h"
#include "html/import/css_lookup.h"
#include "html/import/element_converters.h"
#include "html/import/html_import.h"
#include "html/import/import_driver.h"
#include "html/import/import_entry.h"
#include "html/import/import_context.h"
#include "html/import/import_links.h"
#include "html/import/import_sink.h"
#include "html/import/linked_style_sheet.h"
#include "html/import/list_images.h"
#include "html/import/node_helpers.h"
#include "html/import/paragraph_spacing.h"
#include "html/import/parse_setup.h"
#include "html/import/style_sheet.h"
#include "html/import/style_value.h"
