// The platform's text of a failed note open, put where a host reads it.
#include "rtitem/open_failure_text.h"

#include <cstring>

#include "RAZAviZiredod.h"

void LeaveOpenFailureText(RAZAviZiredod* session, const OpenFailureText& text) {
  if (!session || !text) return;
  const size_t length = text->size() < kScratchTextSize - 1 ? text->size() : kScratchTextSize - 1;
  std::memcpy(session->ScratchText2, text->data(), length);
  session->ScratchText2[length] = '\0';
}
