/*
 * Reads a request's arguments in order through one shared cursor, so handlers must ask for them in
 * the order they were given. Texts stay valid until the reader is destroyed.
 */
#include "json/script_arguments.h"

#include <cjson/cJSON.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"

ScriptArguments::ScriptArguments(KavelRTChunk* chunk, cJSON* params)
    : session_(chunk->Session),
      note_(chunk->Item ? (chunk->Item->EvalNoteHandle ? chunk->Item->EvalNoteHandle : chunk->Item->Handle) : 0),
      cursor_(params) {}

ScriptArguments::~ScriptArguments() {
  for (char*& text : texts_) FreeArgText(&text);
}

const char* ScriptArguments::Text(const char* default_text, uint16_t* length, arg_strings strings) {
  bool too_long = false;
  char* text = GetArgText(session_, note_, &cursor_, nullptr, default_text, length, session_->ReturnArea,
                          kTextArgumentRoom, strings, &too_long);
  if (!text) throw std::bad_alloc();
  if (too_long) {
    // Freed here because the destructor only knows texts already in texts_.
    FreeArgText(&text);
    throw ArgumentTooLong{};
  }
  texts_.push_back(text);
  return text;
}

// An empty array counts as no argument.
bool ScriptArguments::Given() const { return cursor_ && !(cJSON_IsArray(cursor_) && !cursor_->child); }
