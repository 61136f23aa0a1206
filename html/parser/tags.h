// The tag dictionary: for every element name the HTML versions that define
// it, its content-model bits, the tree builder's routine for its content
// and the checker of its attributes.
#pragma once
#include <cstdint>

struct html_lexer;
struct html_node;

// HTML versions (of tags, attributes and what the lexer still allows).
enum : uint32_t {
  kVersionHtml20 = 0x01,
  kVersionHtml32 = 0x02,
  kVersionHtml40Strict = 0x04,
  kVersionHtml40Loose = 0x08,
  kVersionFrameset = 0x10,
  kVersionXmlOnly = 0x20,
  kVersionProprietary = 0x1C0,
  kVersionHtml40 = 0x1C,
  kVersionAll = 0x1DF,
};

// Content-model bits.
enum : uint32_t {
  kModelEmpty = 0x1,
  kModelHtml = 0x2,
  kModelHead = 0x4,
  kModelBlock = 0x8,
  kModelInline = 0x10,
  kModelList = 0x20,
  kModelDefList = 0x40,
  kModelTable = 0x80,
  kModelRowGroup = 0x100,
  kModelRow = 0x200,
  kModelField = 0x400,
  kModelObject = 0x800,
  kModelParam = 0x1000,
  kModelFrames = 0x2000,
  kModelHeading = 0x4000,
  kModelOptionalEnd = 0x8000,
  kModelImageLike = 0x10000,
  kModelMixed = 0x20000,
  kModelNoIndent = 0x40000,
  kModelObsolete = 0x80000,
  kModelUserDeclared = 0x100000,
  kModelOptionalStart = 0x200000,
  kModelStartsParagraph = 0x400000,
  kModelOffice = 0x800000,
};

using TagBuildRoutine = void (*)(html_lexer* lexer, html_node* element, int32_t mode);
using ElementChecker = void (*)(html_lexer* lexer, html_node* element);

struct html_tag {
  html_tag* next;           // hash chain
  const char* name;         // lower case
  uint32_t versions;
  uint32_t model;
  TagBuildRoutine build;    // null for elements without content
  ElementChecker checker;   // null: every attribute gets the general check
  int32_t owns_name;        // the name is the dictionary's own copy
};

// The entries that every parser Part compares nodes against.
struct cached_tags {
  const html_tag *html, *head, *body, *frameset, *frame, *noframes, *meta, *title, *base, *hr, *pre,
      *listing, *h1, *h2, *h3, *h4, *h5, *h6, *p, *ul, *ol, *dir, *li, *dl, *dt, *dd, *td, *th, *tr,
      *col, *br, *a, *abbr, *acronym, *link, *button, *b, *i, *strong, *em, *var, *dfn, *big, *small,
      *param, *option, *optgroup, *img, *map, *area, *input, *nobr, *wbr, *font, *tt, *samp, *code,
      *kbd, *spacer, *layer, *center, *style, *script, *noscript, *table, *caption, *form, *textarea,
      *blockquote, *applet, *object, *div, *span, *tbody, *thead, *tfoot, *colgroup, *v_imagedata,
      *w_wrap, *select, *fieldset, *legend, *address;
};
extern thread_local cached_tags g_tags;
// The one entry given to every element of XML input (null until initialised).
extern thread_local const html_tag* g_xml_tag;

void InitTagTable();
void FreeTagTable();
uint32_t TagHash(const char* name);
html_tag* LookupTag(const char* name);
html_tag* RegisterTag(const char* name, uint32_t versions, uint32_t model, TagBuildRoutine build,
                      ElementChecker checker);
// Run-time declarations (the dictionary keeps its own copy of a new name).
html_tag* DeclareInlineTag(const char* name);
html_tag* DeclareBlockTag(const char* name);
html_tag* DeclareEmptyTag(const char* name);
html_tag* DeclarePreTag(const char* name);

int AssignNodeTag(html_node* node);
TagBuildRoutine GetTagBuildRoutine(const html_node* node);
uint32_t LikelyHtmlVersion(const html_lexer* lexer);
// 1 when the name is, with case, an element name of the HTML versions of
// the static table (its rows up to w:wrap); works before initialisation too.
int IsKnownTagName(const char* name);

// For tests: the head of a bucket's chain, and the static table.
const html_tag* TagBucketHead(uint32_t bucket);
struct static_tag_row {
  const char* name;
  uint32_t versions;
  uint32_t model;
  TagBuildRoutine build;
  ElementChecker checker;
};
extern const static_tag_row kStaticTagRows[];
extern const uint32_t kStaticTagRowCount;
// The first rows, up to w:wrap: the elements of the HTML versions the
// dictionary knows (the sectioning blocks after them are of none).
extern const uint32_t kVersionTagRowCount;
// The cached entries by name, for tests.
struct cached_tag_slot {
  const char* name;
  const html_tag* cached_tags::*slot;
};
extern const cached_tag_slot kCachedTagSlots[];
extern const uint32_t kCachedTagSlotCount;
