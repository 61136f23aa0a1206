// The renderer's part of the engine's rendering runs.
#pragma once

// Registers the renderer's hook with the engine; the library's start-up
// calls it once.
void RegisterEngineRendering();
