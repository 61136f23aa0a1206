// The HTML parser as the rest of the library sees it: its runtime and
// memory, dictionaries, options, input and output streams, reports, node
// tree, lexer, tree builders, doctype and style texts, the clean-up
// passes and the printers.
#pragma once
#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/doctype.h"
#include "html/parser/entities.h"
#include "html/parser/fragment_xhtml.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/output.h"
#include "html/parser/passes.h"
#include "html/parser/printer.h"
#include "html/parser/runtime.h"
#include "html/parser/strings.h"
#include "html/parser/style_text.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"
#include "html/parser/writeback_mime.h"
