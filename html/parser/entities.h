// Character entities: the entity list of HTML with each character's code
// point and its text in the host character set (LMBCS), the entity
// dictionary that the lexer looks names up in, and the tables that name the
// characters of the symbol fonts for the renderers.
#pragma once
#include <cstdint>

namespace plat {
struct NlsInfo;
}

// One row of the static entity list.
struct html_entity {
  const char* name;
  uint32_t code;
  const char* host_text;  // the character in LMBCS, or null
  uint16_t host_size;     // bytes of host_text
};
inline constexpr uint32_t kEntityRowCount = 252;
// The list, in the order of the HTML entity sets, ended by a row without name.
extern const html_entity g_entity_list[kEntityRowCount + 1];

// One named reference that HTML defines beyond the list: read, never printed.
struct html_entity_name {
  const char* name;
  uint32_t code;
};
inline constexpr uint32_t kMoreEntityNameCount = 1780;
// Ended by a row without name.
extern const html_entity_name g_more_entity_names[kMoreEntityNameCount + 1];

// An installed entry of the dictionary.
struct html_entity_node {
  html_entity_node* next;
  const char* name;
  uint32_t code;
};

// One row of a symbol-font table; a table ends with a row whose byte is 0.
struct symbol_char_row {
  uint8_t byte;
  const char* name;       // entity name, or null
  const char* reference;  // numeric reference text such as "#x1F589" or "#8704", or null
};
// Symbol-font kinds as the renderer codes a text run's font.
enum : int32_t {
  kSymbolPictureFont = 1,
  kSymbolSecondPictureFont = 2,
  kSymbolThirdPictureFont = 3,
  kSymbolFourthPictureFont = 4,  // the same characters as the third
  kSymbolGreekFont = 5,
};
// The rows of a kind (1 to 5), null for other kinds.
const symbol_char_row* SymbolFontTable(int32_t kind);

void InitEntityTable();
void FreeEntityTable();
uint32_t EntityHash(const char* name);
html_entity_node* LookupEntity(const char* name);
html_entity_node* RegisterEntity(const char* name, uint32_t code);

// The code of a reference as the lexer collected it ("&name", "&#65",
// "&#x41", without ";"); 0 when there is none.
uint32_t EntityCodeFromText(const char* text);
// The name of the first row with that code, or null.
const char* EntityNameFromCode(uint32_t code);
// The entity of one host-set character (`length` bytes), or null. With an
// out buffer (room for at least 12 bytes) it also receives "#<code>".
const char* EntityNameFromChar(plat::NlsInfo* info, const char* bytes, uint32_t length, char* out);
// The entity name or numeric reference of a symbol-font character, or null.
const char* EntityNameFromCodePageChar(uint8_t byte, int32_t kind, int prefer_name);

// For tests.
const html_entity_node* EntityBucketHead(uint32_t bucket);
