// The renderer's part of the engine's rendering runs.
#pragma once

// Registers the renderer's hook with the engine (once is enough; again does
// no harm). Every render context the renderer makes registers it.
void RegisterEngineRendering();
