// Properties of the session read and set by name.
#pragma once
#include <cstdint>

class RAZAviZiredod;

// The session's compiled-version number: it reads 0 until the session
// records the library's version in it (which it does when it is made), and
// 0 without a session.
void RecordCompiledVersion(RAZAviZiredod* session);
double CompiledVersion(const RAZAviZiredod* session);
