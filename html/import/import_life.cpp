// The life of an import context: its option copy, the diversion of the
// record writer, the write-out of the collected records and the release.
#include <cassert>
#include <cstdlib>
#include <cstring>

#include "KavelRTItem.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "html/import/block_paragraphs.h"
#include "html/import/css_rules.h"
#include "html/import/image_attributes.h"
#include "html/import/import_context.h"
#include "html/import/import_driver.h"
#include "html/import/import_paragraphs.h"
#include "html/import/import_sink.h"
#include "html/import/style_chain.h"
#include "html/import/table_state.h"
#include "html/import/walk_memo.h"
#include "html/parser/parser.h"
#include "platform/database.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kLongOptions = 800;
constexpr uint32_t kOptionCopy = 1024;
constexpr uint32_t kOptionRoom = 201;
constexpr uint32_t kRichTextOptionCopy = 2048;
constexpr uint32_t kRichTextOptionRoom = 1401;
constexpr char kRichTextWord[] = " indent";

uint32_t EvenLength(uint32_t length) { return length + (length & 1); }

void FreeCollectedRecords(html_import_context* import) {
  cdrecord_info* node = import->list_tail;
  while (node && node->next) node = node->next;
  while (node) {
    cdrecord_info* before = node->prev;
    FreeRecordNode(import->session, node);
    node = before;
  }
  import->list_head = import->list_tail = import->last_record = import->insertion_point = nullptr;
  ForgetDefinitionNodes(import);
}

// The texts the entry points copied, and the resource database they opened.
void ReleaseImportTexts(html_import_context* import) {
  for (char** text : {&import->doclink_text, &import->local_resource_prefix, &import->blank_alt_text,
                      &import->passthru_start, &import->passthru_end}) {
    if (*text) TARNO_FREE(import->session, *text);
    *text = nullptr;
  }
  if (import->db_resource) {
    (void)plat::DbClose(import->resource_db);  // a release
    TARNO_FREE(import->session, import->db_resource);
    import->db_resource = nullptr;
    import->resource_db = 0;
  }
}

}  // namespace

html_import_context* CreateImportContext(RAZAviZiredod* session) {
  auto* import = static_cast<html_import_context*>(std::calloc(1, sizeof(html_import_context)));
  if (!import) {
    LogOutOfMemory(__LINE__, __FILE__);
    return nullptr;
  }
  import->session = session;
  return import;
}

uint32_t ImportOptionCopySize(uint32_t length, bool rich_text) {
  if (rich_text) return length > kLongOptions ? length + kRichTextOptionRoom : kRichTextOptionCopy;
  return length > kLongOptions ? length + kOptionRoom : kOptionCopy;
}

[[nodiscard]] plat::STATUS CopyImportOptions(html_import_context* import, const char* options, bool rich_text) {
  assert(import);
  const uint32_t length = options ? uint32_t(std::strlen(options)) : 0;
  const uint32_t size = ImportOptionCopySize(length, rich_text);
  char* copy = static_cast<char*>(std::calloc(size, 1));
  if (!copy) {
    LogOutOfMemory(__LINE__, __FILE__);
    return kStatusOutOfMemory;
  }
  if (length) std::memcpy(copy, options, length);
  if (rich_text) std::memcpy(copy + length, kRichTextWord, sizeof kRichTextWord);
  if (import->owns_options) std::free(import->options);
  import->options = copy;
  import->owns_options = 1;
  return 0;
}

void DivertRecordWriter(rtaction_info* context, html_import_context* import) {
  ActionWriter(context)->alternate_sink = import;
  ActionWriter(context)->alternate_append = AppendImportedRecord;
  import->node_writer = ActionWriter(context);
}

void EndRecordWriterDiversion(rtaction_info* context, html_import_context* import) {
  if (!context || ActionWriter(context)->alternate_sink != import) return;
  import->node_writer = nullptr;
  ActionWriter(context)->alternate_sink = nullptr;
  ActionWriter(context)->alternate_append = nullptr;
}

namespace {

// Whether the records written so far leave a paragraph with content open:
// walking back over paragraph definitions, references and empty text runs,
// the first other record is neither a paragraph start nor a table record.
bool WrittenParagraphHasContent(rtaction_info* context) {
  const KavelRTItem* item = ActionWriter(context)->item;
  const rtbody_info* list = item && item->Backend ? item->Backend->OutputRecords : nullptr;
  for (const cdrecord_info* r = list ? list->last_record : nullptr; r; r = r->prev) {
    const uint16_t s = r->record_type;
    if (s == kSigPabDefinition || s == kSigPabReference) continue;
    if (IsTextSignature(s) && r->record_length <= kTextChars) continue;
    return s != kSigParagraph && !IsTableBeginSignature(s) && !IsTableCellSignature(s) && !IsTableEndSignature(s);
  }
  return false;
}

}  // namespace

[[nodiscard]] plat::STATUS WriteImportedRecords(rtaction_info* context, html_import_context* import) {
  EndRecordWriterDiversion(context, import);
  cdrecord_info* node = import->list_tail;
  while (node && node->prev) node = node->prev;
  import->list_head = import->list_tail = import->last_record = import->insertion_point = nullptr;
  ForgetDefinitionNodes(import);
  plat::STATUS first_failure = 0;
  cdwriter_info* writer = ActionWriter(context);
  // A page whose first block opened the body without a paragraph of its own:
  // what was written before that block's paragraph reference is marked when
  // the reference comes.
  if (import->body_first_paragraph) writer->mark_before_pab_ref = 1;
  // That block left out its paragraph start, which it needs when it follows
  // text of the paragraph the import is appended to: a paragraph start under
  // the paragraph definition in force there, whose reference takes the mark.
  if (node && import->body_first_paragraph && WrittenParagraphHasContent(context)) {
    first_failure = AppendCDRecord(ActionParagraphRecord(context), kSigParagraph, 2, writer);
    if (!first_failure)
      first_failure = AppendCDRecord(writer->current_pab_ref, kSigPabReference, sizeof writer->current_pab_ref, writer);
    writer->mark_before_pab_ref = 0;
  }
  // Each node goes to the output list as it is, where the writer takes it,
  // or is released once its record was copied.
  while (node) {
    cdrecord_info* next = node->next;
    node->next = nullptr;
    if (next) next->prev = nullptr;
    const uint16_t signature = node->record_type;
    bool taken = false;
    const plat::STATUS status = AppendCDRecordNode(node, EvenLength(node->record_length), writer, &taken);
    if (signature == kSigPabReference) writer->mark_before_pab_ref = 0;
    if (status && !first_failure) first_failure = status;
    if (!taken) FreeRecordNode(import->session, node);
    node = next;
  }
  writer->mark_before_pab_ref = 0;
  return first_failure;
}

void ReleaseImportContext(rtaction_info* context, html_import_context* import, bool owned) {
  if (!import) return;
  EndRecordWriterDiversion(context, import);
  FreeCollectedRecords(import);
  if (import->root) DestroyNodeList(import->root);
  import->root = nullptr;
  if (import->lexer) DestroyLexer(import->lexer);
  import->lexer = nullptr;
  if (import->owns_options) std::free(import->options);
  import->options = nullptr;
  import->owns_options = 0;
  DeleteCssStyleSheet(import->style_sheet);
  DeleteCssStyleSheet(import->second_sheet);
  import->style_sheet = import->second_sheet = nullptr;
  ReleaseImportTables(import);
  ReleaseImportTexts(import);
  ReleaseParagraphIndex(import);
  ReleaseImageMapIndex(import);
  ReleaseBlockFonts(import);
  ReleaseStyleChain(import);
  ReleaseWalkMemo(import);
  if (owned) std::free(import);
}
