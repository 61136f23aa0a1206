// Properties of the session read and set by name.
#pragma once
#include <cstdint>

// The compiled-version number: a process-wide value that reads 0 until the
// library records its version in it.
void RecordCompiledVersion();
double CompiledVersion();
