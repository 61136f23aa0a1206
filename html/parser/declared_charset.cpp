// Whether the text of a page is in a character set the caller or the page
// names, or, raw, in the Notes character set.
#include <cstring>

#include "html/parser/attributes.h"
#include "html/parser/input.h"
#include "html/parser/lexer.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "platform/charset.h"
#include "session/session.h"

// Finds the character set that a page's meta element declares and answers how raw text is to be
// read because of it. NoteCharsetDeclaration stores the ID in the lexer's charset_declared, and
// the queries below it read that field, so their answers can change once a meta has been noted.
int MetaDeclaredCharset(const html_node* node, char* buffer) {
  if (!buffer) return 0;
  buffer[0] = '\0';
  if (!node || !node->element || CompareAsciiNoCase(node->element, "meta") != 0) return 0;
  const html_attribute* equiv = GetNodeAttribute(node, "http-equiv");
  if (!equiv || !equiv->value || CompareAsciiNoCase(equiv->value, "content-type") != 0) return 0;
  const html_attribute* content = GetNodeAttribute(node, "content");
  if (!content || !content->value) return 0;
  if (GetOptionValueN(content->value, "charset=", buffer, uint16_t(kMetaCharsetMax)) && *buffer) return 1;
  buffer[0] = '\0';
  return 0;
}

int32_t DeclaredCharsetOf(const char* name) {
  return name && *name ? CharsetNameToID(name, plat::CS_UTF8) : 0;
}

void NoteCharsetDeclaration(html_lexer* lexer, const html_node* node) {
  char name[kMetaCharsetMax + 1];
  // Zero stands for no declaration yet, so the first name that yields an ID wins and later metas
  // are not looked at.
  if (!lexer->charset_declared && MetaDeclaredCharset(node, name)) lexer->charset_declared = DeclaredCharsetOf(name);
}

bool ReadsHostCharacters(const html_input* input) {
  return input && input->encoding == kEncodingRaw && !(input->lexer && input->lexer->charset_declared);
}

uint16_t LexerTextCharset(const html_lexer* lexer) {
  // With an encoding option other than raw, the answer is UTF-8 whatever the page declares.
  if (g_parser_options.char_encoding != kEncodingRaw) return plat::CS_UTF8;
  return lexer && lexer->charset_declared ? uint16_t(lexer->charset_declared) : uint16_t(plat::CS_LMBCS);
}

bool ReadsDeclaredUtf8(const html_input* input) {
  return input && input->encoding == kEncodingRaw && input->lexer && input->lexer->charset_declared == plat::CS_UTF8;
}
