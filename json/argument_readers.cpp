// Reading a request's arguments by position (or by name from a params
// object), with "@evaluate" formulas run on the request's note.
#include "json/argument_readers.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "json/json_nodes.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "render/render.h"
#include "session/session.h"

namespace {

// Room a numeric reader gives a formula's text.
constexpr uint16_t kNumberFormulaRoom = 20;
constexpr uint32_t kTypeWordSize = 2;
// The ISO form of a time: "2026-03-01T14:05:09.25+01:00".
constexpr uint16_t kISODateTimeWithZone = 0;

// The "@evaluate" formula of an object argument (the script's UTF-8; it is
// compiled in the Notes character set), or nullptr.
const char* EvaluateFormulaOf(const cJSON* item) {
  if (!cJSON_IsObject(item) || !item->child || !item->child->string) return nullptr;
  if (std::strcmp(item->child->string, "@evaluate") != 0) return nullptr;
  return cJSON_IsString(item->child) && item->child->valuestring ? item->child->valuestring : "";
}

// An object whose first member is named (and is not "@evaluate"): the
// arguments are its members by name.
bool IsNamedArguments(const cJSON* item) {
  return cJSON_IsObject(item) && item->child && item->child->string &&
         std::strcmp(item->child->string, "@evaluate") != 0;
}

// The item a numeric read converts; moves the cursor past it.
const cJSON* NextNumericItem(cJSON** cursor, const char* name, bool* by_name) {
  *by_name = false;
  if (!cursor || !*cursor) return nullptr;
  cJSON* at = *cursor;
  if (name && IsNamedArguments(at)) {
    *by_name = true;
    return cJSON_GetObjectItem(at, name);
  }
  *cursor = at->next;
  if (cJSON_IsArray(at) && at->child) {
    // The cursor moves into the array, past its first element.
    *cursor = at->child->next;
    return at->child;
  }
  return at;
}

// A formula argument's text for a numeric reader: empty when the formula
// gives nothing or does not fit its small room.
const char* NumericFormulaText(RAZAviZiredod* session, plat::NOTEHANDLE note, const cJSON* item) {
  const char* formula = EvaluateFormulaOf(item);
  if (!formula || note == 0 || !session) return nullptr;
  session->ReturnArea[0] = '\0';
  const std::string lmbcs = JSONTextToLMBCS(formula);
  (void)EvaluateArgFormula(session, note, lmbcs.c_str(), uint16_t(lmbcs.size()), nullptr,  // a value past the
                           session->ReturnArea, kNumberFormulaRoom);                     // room is no number
  return *session->ReturnArea ? session->ReturnArea : nullptr;
}

bool IsFalseText(const char* text) {
  return !*text || CompareAsciiNoCase(text, "false") == 0 || CompareAsciiNoCase(text, "no") == 0;
}

// A string argument into the buffer, cut at size - 1 bytes before a
// character that does not fit.
void StringAsText(const char* text, arg_strings strings, char* buffer, uint16_t size) {
  const std::string lmbcs = strings == arg_strings::kNotesCharset ? JSONTextToLMBCS(text, size - 1u) : std::string();
  const char* from = strings == arg_strings::kNotesCharset ? lmbcs.c_str() : text;
  const size_t n = strnlen(from, size - 1u);
  std::memcpy(buffer, from, n);
  buffer[n] = '\0';
}

// A number given where a text is read: a whole number as its digits (123,
// not 123.000000), any other with six decimals.
void NumberAsText(double value, char* buffer, uint16_t size) {
  constexpr double kExactWholeLimit = 9007199254740992.0;  // 2^53: every whole double below it is exact
  const bool whole = std::isfinite(value) && std::fabs(value) < kExactWholeLimit && value == std::trunc(value);
  if (whole)
    std::snprintf(buffer, size, "%.0f", value == 0 ? 0.0 : value);
  else
    std::snprintf(buffer, size, "%f", value);
}

// Converts the item into the buffer; false when it is not found.
bool ItemAsText(RAZAviZiredod* session, plat::NOTEHANDLE note, const cJSON* item, arg_strings strings, char* buffer,
                uint16_t size, bool* too_long = nullptr) {
  if (!item) return false;
  switch (item->type & 0xFF) {
    case cJSON_False:
      if (size >= 6) std::memcpy(buffer, "false", 6);
      return true;
    case cJSON_True:
      if (size >= 5) std::memcpy(buffer, "true", 5);
      return true;
    case cJSON_Number:
      if (size >= 10) NumberAsText(item->valuedouble, buffer, size);
      return true;
    case cJSON_String:
      StringAsText(item->valuestring ? item->valuestring : "", strings, buffer, size);
      return true;
    default:
      break;
  }
  const char* formula = EvaluateFormulaOf(item);
  if (!formula || note == 0) return false;
  buffer[0] = '\0';
  const std::string lmbcs = JSONTextToLMBCS(formula);
  if (lmbcs.size() > UINT16_MAX) {  // a formula's length is 16 bits: a longer one is not run cut
    if (too_long) *too_long = true;
    return true;
  }
  const bool fits =
      EvaluateArgFormula(session, note, lmbcs.c_str(), uint16_t(lmbcs.size()), nullptr, buffer, uint16_t(size - 1));
  if (too_long) *too_long = !fits;
  return true;
}

// A formula's value (type word first) as an argument's text: texts and text
// lists in the session's output character set, a translated text taking no
// more bytes than the value; numbers as "%g", the first number of a list,
// times and the single times of a time list in the ISO form with its zone
// (else the platform's text), time ranges in the platform's text.
void ArgumentResultText(RAZAviZiredod* session, const uint8_t* value, uint32_t length, uint16_t type,
                        char* buffer, uint16_t size) {
  const char* data = reinterpret_cast<const char*>(value + kTypeWordSize);
  const uint32_t data_length = length - kTypeWordSize;
  plat::NlsInfo* converter = session && session->Globals ? session->Globals->export_converter : nullptr;
  switch (type) {
    case plat::TYPE_TEXT: {
      uint32_t room = data_length + 1 < size ? data_length + 1 : size;
      (void)TranslateTextToCharsetPlain(session, data, data_length, buffer, &room);  // always 0: the text as far as it translated
      return;
    }
    case plat::TYPE_TEXT_LIST:
      (void)JoinTextListTranslated(data, buffer, ";", size, converter,  // the length; the text stays in the buffer
                                   session && session->Globals ? session->Globals->charset_info : nullptr);
      return;
    default: {
      valuetext_form form;
      form.iso_times = true;
      form.iso_list_times = true;
      form.iso_style = kISODateTimeWithZone;
      (void)FormulaResultTextInto(type, value, length, form, buffer, size);  // the length; the text stays in the buffer
      return;
    }
  }
}

// The default of an argument that is not there, cut at size - 1 bytes;
// nothing without one.
void CopyDefault(const char* default_text, char* buffer, uint16_t size) {
  if (!default_text) return;
  const size_t n = strnlen(default_text, size - 1u);
  std::memcpy(buffer, default_text, n);
  buffer[n] = '\0';
}

}  // namespace

char* GetArgText(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                 const char* default_text, uint16_t* length, char* buffer, uint16_t size, arg_strings strings,
                 bool* too_long) {
  if (length) *length = 0;
  if (too_long) *too_long = false;
  const cJSON* item = nullptr;
  if (cursor && *cursor) {
    cJSON* at = *cursor;
    if (cJSON_IsArray(at) && at->string && CompareAsciiNoCase(at->string, "params") == 0 && at->child) {
      item = at->child;
      *cursor = at->child->next;
    } else if (!cJSON_IsObject(at)) {
      item = at;
      *cursor = at->next;
    } else {
      item = at;
      // An "@evaluate" object is one argument: the cursor moves past it.
      if (EvaluateFormulaOf(at) && note != 0) *cursor = at->next;
    }
  }
  if (!buffer || size == 0) return nullptr;
  buffer[0] = '\0';
  if (name && IsNamedArguments(item)) item = cJSON_GetObjectItem(item, name);
  if (!ItemAsText(session, note, item, strings, buffer, size, too_long)) CopyDefault(default_text, buffer, size);
  const size_t n = std::strlen(buffer);
  const bool properties = name && CompareAsciiNoCase(name, "properties") == 0 && n + 132 < size;
  char* text = static_cast<char*>(properties ? std::calloc(n + 133, 1) : std::malloc(n + 1));
  if (!text) return nullptr;
  std::memcpy(text, buffer, n + 1);
  if (length) *length = uint16_t(n);
  return text;
}

uint16_t GetArgTextInto(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                        const char* default_text, char* destination, uint16_t size) {
  const cJSON* item = nullptr;
  if (cursor && *cursor) {
    item = *cursor;
    *cursor = item->next;
    // Without a name, nested arrays are entered down to their first value.
    while (!name && cJSON_IsArray(item) && item->child) {
      item = item->child;
      *cursor = item->next;
    }
  }
  if (!destination || size == 0) return 0;
  destination[0] = '\0';
  if (name && cJSON_IsObject(item)) item = cJSON_GetObjectItem(item, name);
  if (!ItemAsText(session, note, item, arg_strings::kNotesCharset, destination, size))
    CopyDefault(default_text, destination, size);
  return uint16_t(std::strlen(destination));
}

void FreeArgText(char** text) {
  if (!text || !*text) return;
  std::free(*text);
  *text = nullptr;
}

int32_t GetArgBoolean(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                      int32_t default_value) {
  bool by_name = false;
  const cJSON* item = NextNumericItem(cursor, name, &by_name);
  if (!item) return default_value;
  if (cJSON_IsBool(item)) return cJSON_IsTrue(item) ? 1 : 0;
  if (cJSON_IsNumber(item)) return item->valuedouble != 0 ? 1 : 0;
  if (cJSON_IsString(item)) return item->valuestring && !IsFalseText(item->valuestring) ? 1 : 0;
  if (const char* text = NumericFormulaText(session, note, item)) return std::atol(text) != 0 ? 1 : 0;
  return default_value;
}

uint16_t GetArgWord(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                    uint16_t default_value) {
  bool by_name = false;
  const cJSON* item = NextNumericItem(cursor, name, &by_name);
  if (!item) return default_value;
  if (cJSON_IsBool(item)) return cJSON_IsTrue(item) ? 1 : 0;
  if (cJSON_IsNumber(item)) return uint16_t(item->valueint);
  if (const char* text = NumericFormulaText(session, note, item)) return uint16_t(std::atoi(text));
  return default_value;
}

double GetArgNumber(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                    double default_value) {
  bool by_name = false;
  const cJSON* item = NextNumericItem(cursor, name, &by_name);
  if (!item) return default_value;
  if (cJSON_IsBool(item)) return cJSON_IsTrue(item) ? 1 : 0;
  if (cJSON_IsNumber(item)) return item->valuedouble;
  if (const char* text = NumericFormulaText(session, note, item)) return std::atof(text);
  return default_value;
}

int64_t TruncatedWhole(double value) {
  if (!(value == value)) return 0;
  if (value >= 9.2e18) return INT64_MAX;
  if (value <= -9.2e18) return INT64_MIN;
  return int64_t(value);
}

int32_t GetArgLong(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                   int32_t default_value) {
  bool by_name = false;
  const cJSON* item = NextNumericItem(cursor, name, &by_name);
  if (!item) return default_value;
  if (cJSON_IsBool(item)) return cJSON_IsTrue(item) ? 1 : 0;
  if (cJSON_IsNumber(item)) return int32_t(TruncatedWhole(item->valuedouble));
  if (const char* text = NumericFormulaText(session, note, item)) return int32_t(std::atol(text));
  return default_value;
}

uint32_t GetArgDword(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                     uint32_t default_value) {
  bool by_name = false;
  const cJSON* item = NextNumericItem(cursor, name, &by_name);
  if (!item) return default_value;
  if (cJSON_IsBool(item)) return cJSON_IsTrue(item) ? 1 : 0;
  if (cJSON_IsNumber(item)) return uint32_t(uint64_t(TruncatedWhole(item->valuedouble)));
  if (const char* text = NumericFormulaText(session, note, item)) return uint32_t(std::atol(text));
  return default_value;
}

uint16_t GetArgNumberWord(RAZAviZiredod* session, plat::NOTEHANDLE note, cJSON** cursor, const char* name,
                          uint16_t default_value) {
  return uint16_t(uint32_t(GetArgLong(session, note, cursor, name, int32_t(default_value))));
}

int CountArgItems(const cJSON* item) {
  if (!item) return 0;
  if (!cJSON_IsArray(item) && !cJSON_IsObject(item)) return 1;
  return cJSON_GetArraySize(item);
}

int ArgIsNumeric(const cJSON* item, const char* name) {
  if (name && IsNamedArguments(item)) item = cJSON_GetObjectItem(item, name);
  if (cJSON_IsArray(item)) item = item->child;
  return cJSON_IsNumber(item) || cJSON_IsBool(item) ? 1 : 0;
}

int ArgIsText(const cJSON* item, const char* name) {
  if (name && IsNamedArguments(item)) item = cJSON_GetObjectItem(item, name);
  if (cJSON_IsArray(item)) item = item->child;
  return cJSON_IsString(item) ? 1 : 0;
}

bool EvaluateArgFormula(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* formula, uint16_t length,
                        uint16_t* type, char* buffer, uint16_t size) {
  if (note == 0 || !buffer || size == 0 || !formula) return true;
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  if (plat::FormulaCompile(formula, length, &compiled, &compiled_length) != 0) return true;
  plat::FORMULAHANDLE compute = 0;
  const plat::STATUS started = plat::FormulaComputeStart(plat::MemLock(compiled), compiled_length, &compute);
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  if (started != 0) return true;
  plat::FormulaResult result{};
  if (plat::FormulaComputeEvaluate(compute, note, &result) != 0) {
    plat::FormulaComputeEnd(compute);
    return true;
  }
  buffer[0] = '\0';
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  const bool fits = !value || result.length < 2 || result.is_error || result.length - 2 < size;
  if (value && result.length >= 2 && result.length - 2 < size && !result.is_error) {
    if (type) *type = result.type;
    ArgumentResultText(session, value, result.length, result.type, buffer, size);
  }
  plat::MemUnlock(result.value);
  plat::MemFree(result.value);
  plat::FormulaComputeEnd(compute);
  return fits;
}

uint16_t EvaluateFormulaValue(RAZAviZiredod* session, plat::NOTEHANDLE note, const char* formula,
                              uint16_t length, uint16_t* type) {
  if (!session || note == 0 || !formula) return kStatusBadInput;
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  if (const plat::STATUS status = plat::FormulaCompile(formula, length, &compiled, &compiled_length)) return status;
  plat::FORMULAHANDLE compute = 0;
  const plat::STATUS started = plat::FormulaComputeStart(plat::MemLock(compiled), compiled_length, &compute);
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  if (started != 0) return started;
  plat::FormulaResult result{};
  if (const plat::STATUS status = plat::FormulaComputeEvaluate(compute, note, &result)) {
    plat::FormulaComputeEnd(compute);
    return status;
  }
  uint16_t status = 0;
  const auto* value = static_cast<const uint8_t*>(plat::MemLock(result.value));
  if (!value || result.length < 2) {
    session->ReturnLength = 0;
    status = kStatusFormulaValueTooLong;
  } else {
    uint16_t value_type = 0;
    std::memcpy(&value_type, value, 2);
    if (type) *type = value_type;
    const uint32_t value_length = result.length - 2;
    if (value_length >= kReturnAreaSize) {
      session->ReturnLength = 0;
      status = kStatusFormulaValueTooLong;
    } else {
      std::memcpy(session->ReturnArea, value + 2, value_length);
      session->ReturnLength = uint16_t(value_length);
    }
  }
  plat::MemUnlock(result.value);
  plat::MemFree(result.value);
  plat::FormulaComputeEnd(compute);
  return status;
}
