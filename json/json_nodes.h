// Walking and reading parsed JSON for the imports: member look-up without
// regard to case, the node an option path names, numbers as text and texts
// in the Notes character set.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct cJSON;

// Parses a JSON text that is one value, blanks around it allowed: null when
// the text does not parse or more text follows the value, with *error_at
// (when given) at the point of failure. The caller deletes the tree.
cJSON* ParseJSONValue(const char* text, const char** error_at = nullptr);

// The member of that name of an object (no case), or null.
const cJSON* JSONMember(const cJSON* object, const char* name);

// How a path step treats arrays.
enum class json_path_arrays {
  kKeep,          // a step only looks up the member by name
  kIntoFirstObject,  // an array whose first element is an object gives way to it before each step
};
// The node a "ChildOf=" path names: names joined by ".", "/" or "\"; a name
// the node lacks changes nothing. Null or empty path: the root.
const cJSON* JSONPathNode(const cJSON* root, const char* path, json_path_arrays arrays);
// The same path read from the "ChildOf=" option of the properties.
const cJSON* JSONChildOfNode(const cJSON* root, const char* properties, json_path_arrays arrays);

// A number as text: "%ld" of its whole value when that equals it exactly,
// else "%g"; returns text.
char* JSONNumberText(double value, char* text, size_t size);

// A UTF-8 text in the Notes character set: the whole text, or with a
// maximum at most that many bytes, cut before a character that does not fit.
std::string JSONTextToLMBCS(const char* text, size_t maximum = SIZE_MAX);
// A text in the Notes character set cut to at most `maximum` bytes, before a
// character that does not fit.
std::string CutToWholeCharacters(std::string lmbcs, size_t maximum);

// How a label is made from a name.
struct label_rules {
  size_t read_max = 63;       // characters of the name read (and written at most)
  bool raise_first = true;    // a lower-case first letter not followed by an upper-case one is raised
  bool drop_first_sign = true;  // a first character that is neither letter nor digit is dropped
  bool drop_custom_suffix = true;  // two blanks and "c" at the end of a label of five or more go
};
// A label made from a name: "_" and "$" as blanks, a blank before an
// upper-case letter that follows a lower-case one (firstName: First Name).
// A character of several bytes is kept whole, or left out when it does not
// fit.
std::string LabelFromName(const char* name, const label_rules& rules);
