// Folders of the file system the library writes into.
#pragma once

// Makes every missing folder of the path ("/" and "\" both separate
// folders): 1 when the folder exists afterwards, 0 otherwise, with the
// failure written to the log.
int CreateDirectoryPath(const char* path);
