// The private folder of a run that renders a part of an export (a MIME part,
// a calendar entry's description, a page of a book). Such a run has no
// folder of its own: the files it writes besides its text (pictures, image
// resources, attachments, icons) go into a folder that only this user may
// read, made below the temporary folder when the run's options are read and
// removed, with what it holds, when the run ends. Every picture the part
// needs travels in the part itself; nothing is left outside the output.
#pragma once
#include <string>

#include "render/render_context.h"

// The temporary folder of the renderer: the "$TarnoTempDirectory" setting
// as it stands, else the system's (ending in a separator).
std::string RendererTempFolder();
// The run renders a part of an export.
void KeepRunFilesPrivate(render_info* context);
// The run's private folder, made on the first call: its path, or "" when it
// cannot be made (the run then writes no file that has no folder).
const char* RunPrivateFolder(render_info* context);
// The folder goes with what it holds; the run has none afterwards.
void RemoveRunPrivateFolder(render_info* context);
