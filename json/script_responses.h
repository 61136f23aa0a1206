// The responses of a script run: each one JSON object and a comma appended
// to the session's named cache "JSONresult", from which the runner gathers
// the run's result text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

class RAZAviZiredod;
struct cJSON;

inline constexpr const char* kScriptResultCache = "JSONresult";

// Codes of failed requests.
inline constexpr int32_t kRpcParseError = -32700;
inline constexpr int32_t kRpcInvalidRequest = -32600;
inline constexpr int32_t kRpcMethodNotFound = -32601;
inline constexpr int32_t kRpcInvalidParams = -32602;
inline constexpr int32_t kRpcInternalError = -32603;
inline constexpr int32_t kRpcEarlierError = -32021;
inline constexpr int32_t kRpcNoChunk = -32006;
inline constexpr int32_t kRpcNoItem = -32005;
inline constexpr int32_t kRpcNoCollection = -32004;

// The message of a code ("Unknown internal error ..." for any other).
const char* RpcErrorMessage(int32_t code);

// Appends the id as JSON: null for none, a null, an array, an object or a
// text member without a value; a text between quotes, escaped; false and
// true; a number's integer value.
void AppendRpcId(std::string& out, const cJSON* id);
// Appends the text between double quotes, escaped for JSON.
void AppendJsonString(std::string& out, const char* text);

// An error response carrying the message of the code and, when given and
// not empty, ": " and the detail (escaped). The cache append's answer.
uint32_t JSONRPCError(RAZAviZiredod* session, int32_t code, const cJSON* id, const char* detail);
// A success response without a value.
uint32_t JSONRPCNullResult(RAZAviZiredod* session, const cJSON* id);

// Success responses carrying a value. Nothing is written for a request
// without an id (absent or null). With the save flag, a note and a text id
// that is not a reserved item name ("$..."), the value is also stored on the
// note in an item named by the id (translated into the Notes character
// set). Each answers 0, or the status of storing the value.
uint16_t JSONRPCBoolResult(RAZAviZiredod* session, const cJSON* id, int value, int save, plat::NOTEHANDLE note);
uint16_t JSONRPCDoubleResult(RAZAviZiredod* session, const cJSON* id, double value, int save,
                             plat::NOTEHANDLE note);
uint16_t JSONRPCUnsignedResult(RAZAviZiredod* session, const cJSON* id, uint32_t value, int save,
                               plat::NOTEHANDLE note);
uint16_t JSONRPCLongResult(RAZAviZiredod* session, const cJSON* id, int32_t value, int save,
                           plat::NOTEHANDLE note);
// A 16-bit value answers as its 32-bit form.
uint16_t JSONRPCShortResult(RAZAviZiredod* session, const cJSON* id, int16_t value, int save,
                            plat::NOTEHANDLE note);
uint16_t JSONRPCWordResult(RAZAviZiredod* session, const cJSON* id, uint16_t value, int save,
                           plat::NOTEHANDLE note);
// The text is in the Notes character set; the response carries it in UTF-8.
uint16_t JSONRPCTextResult(RAZAviZiredod* session, const cJSON* id, const char* text, int save,
                           plat::NOTEHANDLE note);
// The same for a text already in the output character set (generated HTML):
// the response carries it as it stands.
uint16_t JSONRPCOutputTextResult(RAZAviZiredod* session, const cJSON* id, const char* text, int save,
                                 plat::NOTEHANDLE note);

// Whether an item of that name may be written from a script's id: names
// beginning "$" are the system's own ($Readers, $Authors, $UpdatedBy ...).
bool IsScriptStorableItemName(const char* name);

// A JSON object (or an array whose first element is one) as an option text
// in the destination: false, true, null, numbers and texts as Name='value'
// and a blank, a text value translated into the Notes character set and
// delimited by the first of ' | " ~ it does not hold. Members stop being
// added once name and value would not fit. nullptr when there is nothing to
// convert or no room.
char* JSONObjectToPropertyString(RAZAviZiredod* session, const char* json, char* destination, size_t capacity);
