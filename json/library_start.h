// The library's start-up: the one step that registers every hook a folder
// keeps for a folder above it.
#pragma once

// Registers every hook, once; later calls do nothing. It runs by itself when
// the library is loaded, before the host can make a session or start
// threads. extern "C" so that a program linking the static archive can name
// it to the linker (--undefined), which keeps the start-up in the program.
extern "C" void TarnoStartLibrary();
