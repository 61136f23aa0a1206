// The files the renderer writes for pictures and attachments: the folders
// they go into and the host's renaming of them (QueryExportNames).
#pragma once
#include <string>

struct render_info;

// Makes a folder and its parents: false when it cannot be made.
bool MakeOutputFolder(const std::string& folder);

// Asks the host, when it handles QueryExportNames, for the file's path and
// URL (`kind` says what the file holds), takes the answers it gives for
// this file and makes the folders of the path. A folder that cannot be made
// fails the later write.
void AskHostForFileNames(render_info* c, const std::string& kind, std::string* path, std::string* url);
