// The session's package: the ZIP file that "Package=" names, kept open
// between JSON imports.
#pragma once

class RAZAviZiredod;

// With "Package=" in the properties: keeps the session's package when it
// was loaded from that path (compared without regard to case), else loads
// the file into a new one (a failed load leaves a package without entries).
// Without "Package=": closes and drops the session's package.
void PreparePackage(RAZAviZiredod* session, const char* properties);
