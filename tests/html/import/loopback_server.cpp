// The loopback HTTP server of the platform's remote-file tests, linked here
// for the pictures whose size is asked of a web address.
#include "tests/platform/http_server.cpp"  // NOLINT(bugprone-suspicious-include)
