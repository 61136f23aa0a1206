// How the session loads an image resource's records: through a temporary
// rich text item, registered with every item made.
#pragma once

// Registers the loader with the session's image resources.
void RegisterImageResourceRecords();
