// Text for the XML of a book's package documents and pages.
#pragma once
#include <string>

// Text for XML content and attribute values: the five special characters
// as references, control characters but the tab dropped.
std::string EpubXmlText(const std::string& utf8);
