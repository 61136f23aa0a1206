// How a session's kept generation options are released when it ends.
#pragma once

// Registers the release for the life of the process (at the library's
// start-up).
void RegisterGenerationCacheRelease();
