// What a selection text names: a formula, every document, or a view.
#pragma once

// Begins "SELECT " (any case) and holds '@' or '='.
bool IsSelectionFormula(const char* text);
// "SELECT @All" (any case) and nothing more: every document, nothing to
// compile.
bool IsSelectAll(const char* text);
// The folder a common name stands for ("Inbox" -> "($InBox)"), or null.
const char* FolderAlias(const char* name);
