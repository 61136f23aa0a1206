// The running HTML import's part in the links the builders write, reached
// through a hook: while records go to an import (the writer's alternate
// sink), a link's visible text is the import's current text node in the
// fonts its elements give, a URL link takes the import's link colour, and an
// image map goes in at the import's insertion point. The import, which lies
// above the builders, registers the hook at the library's start-up. Without
// it a link's text cannot be written while an import runs: that answers
// kStatusDependencyFailed.
#pragma once
#include "platform/types.h"

struct cdrecord_info;
struct rtaction_info;

struct ImportLinkHook {
  // Writes the import's current text node as text records in the fonts of
  // its elements: false (nothing written) when the import stands at no text
  // node, else true with the status of the writing in *status.
  bool (*write_current_text)(rtaction_info* context, void* import, plat::STATUS* status);
  // The colour of the `font` element nearest around the import's node;
  // empty when none.
  const char* (*link_colour)(void* import);
  // The record at which new records go: the import's insertion point, else
  // its last record; null when its list is empty.
  cdrecord_info* (*anchor_record)(void* import);
};

// The hook stays registered for the life of the process.
void RegisterImportLinkHook(const ImportLinkHook* hook);

// The calls below take the writer's alternate sink: null while no import
// runs.
// The link's visible text as the running import gives it: true with the
// status of the writing in *status (kStatusDependencyFailed while an import
// runs without its hook), false when no import runs or it stands at no text
// node (the caller writes the text itself).
bool WriteImportedLinkText(rtaction_info* context, void* import_sink, plat::STATUS* status);
// The running import's link colour; null when no import runs, empty when it
// gives none.
const char* ImportedLinkColour(void* import_sink);
// True while records go to a running import; its anchor record in *anchor.
bool ImportedAnchorRecord(void* import_sink, const cdrecord_info** anchor);
