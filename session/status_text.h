// The text of a status: the library's own statuses have texts of their own,
// every other value gets the platform's text.
#pragma once
#include <cstdint>
#include <string>

// "Invalid rich text structure" for 1027, "File does not exist" for the
// platform's 602, "Unknown error N" for a value neither knows.
std::string StatusText(uint16_t status);
