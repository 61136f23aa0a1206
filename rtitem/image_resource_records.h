// How the session loads an image resource's records: through a temporary
// rich text item.
#pragma once

// Registers the loader with the session's image resources; the library's
// start-up calls it once.
void RegisterImageResourceRecords();
