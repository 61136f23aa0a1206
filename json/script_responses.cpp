// Response texts of a script run. Each response is formatted whole in a
// growing text, so ids and details of any length go out complete.
#include "json/script_responses.h"

#include <cjson/cJSON.h>

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "RAZAviZiredod.h"
#include "json/json_nodes.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/status.h"
#include "session/session.h"

namespace {

struct RpcMessage {
  int32_t code;
  const char* text;
};

constexpr RpcMessage kMessages[] = {
    {-32700, "Error parsing JSON request"},
    {-32603, "Internal error while fulfilling JSON request"},
    {-32602, "Invalid parameters for request method"},
    {-32601, "Request method does not exist or is not available"},
    {-32600, "Invalid JSON request object"},
    {-32021, "Earlier error prevents fulfillment of JSON request"},
    {-32016, "Orvanti RTChunk object could not be created"},
    {-32015, "Orvanti RTItem object could not be created"},
    {-32014, "Orvanti Collection object could not be created"},
    {-32013, "Orvanti Document object could not be created"},
    {-32012, "Orvanti Database object could not be created"},
    {-32011, "Orvanti Session object could not be created"},
    {-32006, "Orvanti RTChunk object not available"},
    {-32005, "Orvanti RTItem object not available"},
    {-32004, "Orvanti Collection object not available"},
    {-32003, "Orvanti Document object not available"},
    {-32002, "Orvanti Database object not available"},
    {-32001, "Orvanti Session object not available"},
    {-32000, "Return value for request is inaccessible"},
};

// Each response ends in a comma, which the reader is not handed.
uint32_t AppendToResults(RAZAviZiredod* session, const std::string& response) {
  assert(!response.empty() && response.back() == ',');
  if (const SessionGlobals* g = session->Globals; g && g->script_response_reader)
    g->script_response_reader(g->script_response_context, response.data(), response.size() - 1);
  return session->CopyToCachedStuff(uint32_t(response.size()), kScriptResultCache, response.data(), 0);
}

// The name of the item a typed result is stored in: the id in the Notes
// character set (ids are UTF-8); empty when the result is not stored.
std::string StorableIdName(const cJSON* id, int save, plat::NOTEHANDLE note) {
  if (!save || note == 0 || !cJSON_IsString(id) || !id->valuestring || !*id->valuestring) return {};
  if (!IsScriptStorableItemName(id->valuestring)) return {};
  return JSONTextToLMBCS(id->valuestring);
}

uint16_t StoreNumber(const cJSON* id, double value, int save, plat::NOTEHANDLE note) {
  const std::string name = StorableIdName(id, save, note);
  return name.empty() ? 0 : plat::ItemSetNumber(note, name.c_str(), value);
}

// Opens a typed response: the value as JSON text.
uint16_t WriteValueResponse(RAZAviZiredod* session, const cJSON* id, const std::string& value) {
  std::string response = "{\"jsonrpc\": \"2.0\", \"result\": ";
  response += value;
  response += ", \"id\": ";
  AppendRpcId(response, id);
  response += "},";
  AppendToResults(session, response);
  return 0;
}

bool HasAnswerableId(const cJSON* id) { return id && !cJSON_IsNull(id); }

// A number id as the caller gave it, without its fraction: every digit of a
// whole number (past 32 bits too), so the caller can match the response.
std::string WholeNumberText(double value) {
  const double whole = std::trunc(value);
  if (!std::isfinite(whole)) return "null";  // past what a double holds: JSON has no spelling for it
  char text[32];
  std::snprintf(text, sizeof text, "%1.15g", whole);
  if (std::strtod(text, nullptr) != whole) std::snprintf(text, sizeof text, "%1.17g", whole);
  return text;
}

}  // namespace

const char* RpcErrorMessage(int32_t code) {
  for (const RpcMessage& m : kMessages)
    if (m.code == code) return m.text;
  return "Unknown internal error while fulfilling JSON request";
}

// The texts of a response are UTF-8 by now: escaped byte by byte, whole.
void AppendJsonString(std::string& out, const char* text) {
  out += '"';
  if (text) out += JSONEscaped(text, EscapeSet::kUtf8);
  out += '"';
}

void AppendRpcId(std::string& out, const cJSON* id) {
  if (cJSON_IsString(id) && id->valuestring) {
    AppendJsonString(out, id->valuestring);
  } else if (cJSON_IsTrue(id)) {
    out += "true";
  } else if (cJSON_IsFalse(id)) {
    out += "false";
  } else if (cJSON_IsNumber(id)) {
    out += WholeNumberText(id->valuedouble);
  } else {
    out += "null";
  }
}

uint32_t JSONRPCError(RAZAviZiredod* session, int32_t code, const cJSON* id, const char* detail) {
  std::string response = "{\"jsonrpc\":\"2.0\",\"error\": {\"code\": ";
  response += std::to_string(code);
  response += ", \"message\": ";
  std::string message = RpcErrorMessage(code);
  if (detail && *detail) {
    message += ": ";
    message += detail;
  }
  AppendJsonString(response, message.c_str());
  response += "}, \"id\": ";
  AppendRpcId(response, id);
  response += "},";
  return AppendToResults(session, response);
}

uint32_t JSONRPCNullResult(RAZAviZiredod* session, const cJSON* id) {
  std::string response = "{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": ";
  AppendRpcId(response, id);
  response += "},";
  return AppendToResults(session, response);
}

uint16_t JSONRPCBoolResult(RAZAviZiredod* session, const cJSON* id, int value, int save, plat::NOTEHANDLE note) {
  if (!HasAnswerableId(id)) return 0;
  const uint16_t status = StoreNumber(id, value ? 1 : 0, save, note);
  WriteValueResponse(session, id, value ? "true" : "false");
  return status;
}

uint16_t JSONRPCDoubleResult(RAZAviZiredod* session, const cJSON* id, double value, int save,
                             plat::NOTEHANDLE note) {
  if (!HasAnswerableId(id)) return 0;
  const uint16_t status = StoreNumber(id, value, save, note);
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  // JSON has no spelling for infinities and NaN.
  WriteValueResponse(session, id, std::strpbrk(text, "ni") ? "null" : text);
  return status;
}

uint16_t JSONRPCUnsignedResult(RAZAviZiredod* session, const cJSON* id, uint32_t value, int save,
                               plat::NOTEHANDLE note) {
  if (!HasAnswerableId(id)) return 0;
  const uint16_t status = StoreNumber(id, value, save, note);
  WriteValueResponse(session, id, std::to_string(value));
  return status;
}

uint16_t JSONRPCLongResult(RAZAviZiredod* session, const cJSON* id, int32_t value, int save,
                           plat::NOTEHANDLE note) {
  if (!HasAnswerableId(id)) return 0;
  const uint16_t status = StoreNumber(id, value, save, note);
  WriteValueResponse(session, id, std::to_string(value));
  return status;
}

uint16_t JSONRPCShortResult(RAZAviZiredod* session, const cJSON* id, int16_t value, int save,
                            plat::NOTEHANDLE note) {
  return JSONRPCLongResult(session, id, value, save, note);
}

uint16_t JSONRPCWordResult(RAZAviZiredod* session, const cJSON* id, uint16_t value, int save,
                           plat::NOTEHANDLE note) {
  return JSONRPCUnsignedResult(session, id, value, save, note);
}

namespace {

// Stores the text under the id when asked, and answers it: `answer` is the
// text as the response carries it.
uint16_t WriteTextResult(RAZAviZiredod* session, const cJSON* id, const char* text, const char* answer, int save,
                         plat::NOTEHANDLE note) {
  uint16_t status = 0;
  if (const std::string name = StorableIdName(id, save, note); !name.empty()) {
    const size_t length = text ? std::strlen(text) : 0;
    const uint16_t stored = uint16_t(length < 65342 ? length : 65342);
    const uint16_t name_length = uint16_t(name.size());
    status = plat::ItemDelete(note, name.c_str(), name_length);
    if (status == plat::ERR_ITEM_NOT_FOUND) status = 0;
    if (status == 0)
      status = plat::ItemAppend(note, length < 16384 ? plat::ITEM_SUMMARY : 0, name.c_str(), name_length,
                                plat::TYPE_TEXT, text ? text : "", stored);
  }
  std::string value;
  AppendJsonString(value, answer);
  WriteValueResponse(session, id, value);
  return status;
}

}  // namespace

uint16_t JSONRPCTextResult(RAZAviZiredod* session, const cJSON* id, const char* text, int save,
                           plat::NOTEHANDLE note) {
  if (!HasAnswerableId(id)) return 0;
  // A response is UTF-8 JSON; the stored item keeps the Notes character set.
  const std::string utf8 = plat::LmbcsToUtf8(text ? text : "");
  return WriteTextResult(session, id, text, utf8.c_str(), save, note);
}

uint16_t JSONRPCOutputTextResult(RAZAviZiredod* session, const cJSON* id, const char* text, int save,
                                 plat::NOTEHANDLE note) {
  if (!HasAnswerableId(id)) return 0;
  return WriteTextResult(session, id, text, text, save, note);
}

bool IsScriptStorableItemName(const char* name) { return name && *name && *name != '$'; }
