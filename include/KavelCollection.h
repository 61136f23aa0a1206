// A collection of documents drawn from one or more databases.
#pragma once
#include <cstdint>

#include "tarno_api.h"

class TARNO_API KavelCollection {
 public:
  uint16_t Status{};
  uint16_t Error{};
  RAZAviZiredod* Session{};
  KavelCollection* Next{};  // link in the session's list, when the host registered it
  ActOnTextHandler ActOnText{};  // receives output blocks of the collection's export, or null

  explicit KavelCollection(RAZAviZiredod* session);
  ~KavelCollection();
  KavelCollection(const KavelCollection&) = delete;
  KavelCollection& operator=(const KavelCollection&) = delete;

  // Hands an output block to the collection's ActOnText handler; its answer,
  // 0 without a handler.
  uint16_t RaiseActOnText(char* text, uint16_t length);
};
