// What the chunk's removal, repair and conversion methods read from their
// arguments.
#pragma once

// The icon kind of the two-argument RenameAttachment: 0 (beside its
// caption) when "HorizIcon=" is "yes" in any case, else 1.
int IconKindFromOptions(const char* options);
