// The title and category pass of a collection: every document gets a title
// and up to two category texts, from a formula or an item, and joins the
// category record of its texts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection_node.h"
#include "collection/title_text.h"
#include "platform/alloc_hook.h"
#include "platform/charset.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

constexpr uint32_t kItemTextSize = 64;  // an item converted to text: at most 63 characters
constexpr uint16_t kIsoFormMax = 7;

// One of the pass's texts: the argument, or the option that stands in for it.
struct pass_text {
  std::string option;  // the option's value, whole: a formula or an item name
  const char* text;    // null or empty: none
  bool given() const { return text && *text; }
};

// A formula compiled and started for the pass, or nothing.
struct running_formula {
  plat::FORMULAHANDLE compute = 0;
  ~running_formula() {
    if (compute) plat::FormulaComputeEnd(compute);
  }
};

struct title_pass {
  KavelCollection* collection;
  RAZAviZiredod* session;
  pass_text title, category, category2;
  running_formula title_formula, category_formula, category2_formula;
  int allow_blanks;
  int translate;
  uint16_t iso_form;
  uint32_t opened;  // documents opened so far
};

bool IsFormulaText(const char* text) {
  return text && (strchr(text, '"') || strchr(text, '@') || strchr(text, '('));
}

void SettleText(pass_text* text, const char* argument, const char* properties, const char* key,
                bool from_option) {
  text->text = argument;
  text->option.clear();
  if (!argument && from_option && properties && GetOptionValueWhole(properties, key, &text->option))
    text->text = text->option.c_str();
}

// 1028 when the collection has no node, 257 for a view-backed node; else
// every single-document node has its record.
[[nodiscard]] uint16_t PrepareRecords(KavelCollection* collection) {
  if (!collection->FirstNode) return kStatusBadArgument;
  for (kavel_collection* node = collection->FirstNode; node; node = node->next) {
    if (node->IsViewBacked()) return kStatusBadInput;
    if (!node->AllocateDocRecord()) return kStatusOutOfMemory;
  }
  return 0;
}

// Compiles and starts a formula; on failure shows and logs its message.
[[nodiscard]] plat::STATUS StartFormula(RAZAviZiredod* session, const char* text, const char* label,
                          running_formula* formula) {
  plat::DHANDLE compiled = 0;
  uint32_t compiled_length = 0;
  plat::STATUS status =
      plat::FormulaCompile(text, static_cast<uint32_t>(strlen(text)), &compiled, &compiled_length);
  const char* failure = "failed to compile";
  if (status == 0) {
    status = plat::FormulaComputeStart(plat::MemLock(compiled), compiled_length, &formula->compute);
    plat::MemUnlock(compiled);
    plat::MemFree(compiled);
    failure = "may be corrupted";
    if (status != 0) formula->compute = 0;
  }
  if (status == 0) return 0;
  // The formula shown is cut between whole characters.
  const int shown = static_cast<int>(plat::WholeCharacterLength(plat::CS_LMBCS, text, 400));
  snprintf(session->MessageText, kMessageTextSize, "TARNO: %s formula '%.*s' %s.", label, shown, text, failure);
  ShowStatusMessage(session->MessageText);
  LogText(status, "%s", session->MessageText);
  return status;
}

[[nodiscard]] plat::STATUS StartFormulas(title_pass* pass) {
  // Every pass clears the titles and categories it computes: a formula runs
  // again on a repeated pass rather than being read as an item name.
  if (IsFormulaText(pass->title.text)) {
    if (plat::STATUS status = StartFormula(pass->session, pass->title.text, "Title", &pass->title_formula))
      return status;
  }
  if (IsFormulaText(pass->category.text)) {
    if (plat::STATUS status =
            StartFormula(pass->session, pass->category.text, "Category", &pass->category_formula))
      return status;
    if (IsFormulaText(pass->category2.text)) {
      if (plat::STATUS status = StartFormula(pass->session, pass->category2.text, "Category 2",
                                             &pass->category2_formula))
        return status;
    }
  }
  return 0;
}

// The raw text of one title or category into the session's return area:
// the running formula's result, else the item of that name as text.
uint32_t RawText(title_pass* pass, plat::NOTEHANDLE note, const running_formula& formula,
                 const char* item_name) {
  char* raw = pass->session->ReturnArea;
  raw[0] = '\0';
  if (formula.compute) return EvaluateToText(formula.compute, note, pass->iso_form, raw, kReturnAreaSize);
  if (!item_name || !*item_name) return 0;
  return plat::ItemConvertToText(note, item_name, raw, kItemTextSize, ",");
}

void FallbackTitle(title_pass* pass, plat::NOTEHANDLE note) {
  char* raw = pass->session->ReturnArea;
  if (plat::ItemConvertToText(note, "Title", raw, kItemTextSize, ",") > 0) return;
  if (plat::ItemConvertToText(note, "Subject", raw, kItemTextSize, ",") > 0) return;
  snprintf(raw, kItemTextSize, "Document %u", pass->opened);
}

void ComputeTitle(title_pass* pass, plat::NOTEHANDLE note, collection_document* record) {
  memset(record->title, 0, sizeof record->title);
  const uint32_t length = RawText(pass, note, pass->title_formula, pass->title.text);
  if (!pass->title_formula.compute && length == 0 && !pass->allow_blanks) FallbackTitle(pass, note);
  FinishTitleText(pass->session, pass->session->ReturnArea, pass->translate, record->title);
}

// Takes the node out of the chain of the category it was filed under.
void LeaveCategory(kavel_collection* node) {
  collection_document* record = node->Document();
  collection_category* category = record->category;
  if (!category) return;
  kavel_collection* before = nullptr;
  kavel_collection* at = category->first_node;
  for (; at && at != node; at = at->Document()->next_in_category) before = at;
  if (at == node) {
    if (before) before->Document()->next_in_category = record->next_in_category;
    else category->first_node = record->next_in_category;
    if (category->last_node == node) category->last_node = before;
  }
  record->next_in_category = nullptr;
  record->category = nullptr;
}

// Joins the node to the category of its two texts, made when it is new;
// 263 when a new category cannot be had (the node then belongs to none).
[[nodiscard]] uint16_t JoinCategory(KavelCollection* c, kavel_collection* node, const char* text1,
                                    const char* text2) {
  collection_document* record = node->Document();
  collection_category* category = c->FirstCategory;
  while (category && (strcmp(category->category1, text1) != 0 || strcmp(category->category2, text2) != 0))
    category = category->next;
  if (!category) {
    if (plat::AllocationAllowed())
      category = static_cast<collection_category*>(calloc(1, sizeof(collection_category)));
    if (!category) return kStatusOutOfMemory;
    memcpy(category->category1, text1, kTitleFieldSize);
    memcpy(category->category2, text2, kTitleFieldSize);
    if (c->LastCategory)
      c->LastCategory->next = category;
    else
      c->FirstCategory = category;
    c->LastCategory = category;
  }
  if (category->last_node)
    category->last_node->Document()->next_in_category = node;
  else
    category->first_node = node;
  category->last_node = node;
  record->next_in_category = nullptr;
  record->category = category;
  return 0;
}

[[nodiscard]] uint16_t ComputeCategories(title_pass* pass, plat::NOTEHANDLE note, kavel_collection* node) {
  char text1[kTitleFieldSize] = {}, text2[kTitleFieldSize] = {};
  RawText(pass, note, pass->category_formula, pass->category.text);
  FinishTitleText(pass->session, pass->session->ReturnArea, pass->translate, text1);
  if (pass->category2.given()) {
    RawText(pass, note, pass->category2_formula, pass->category2.text);
    FinishTitleText(pass->session, pass->session->ReturnArea, pass->translate, text2);
  }
  // A document filed by an earlier pass leaves its category first, so that
  // its chain stays whole; an empty text files it under none.
  LeaveCategory(node);
  return text1[0] ? JoinCategory(pass->collection, node, text1, text2) : 0;
}

// A document that cannot be reached keeps what it had and answers 0; a
// category that cannot be made ends the pass with 263.
[[nodiscard]] uint16_t PassOneNode(title_pass* pass, kavel_collection* node) {
  KavelCollection* c = pass->collection;
  if (!c->GetAvailableDatabase(&node->key.replica_id, 1)) return 0;
  const plat::DBHANDLE db = c->DatabaseHandles[c->CurrentSlot];
  if (!db) return 0;
  plat::NOTEHANDLE note = 0;
  if (plat::NoteOpenByUNID(db, &node->key.note_unid, 0, &note) != 0) return 0;
  pass->opened += 1;
  ComputeTitle(pass, note, node->Document());
  const uint16_t status = pass->category.given() ? ComputeCategories(pass, note, node) : 0;
  plat::NoteClose(note);
  return status;
}

uint16_t IsoForm(const char* properties, char* scratch) {
  if (!properties || !GetOptionValueN(properties, "ISODate=", scratch, 20)) return 0;
  if (scratch[0] < '0' || scratch[0] > '0' + kIsoFormMax || scratch[1] != '\0') return 0;
  return static_cast<uint16_t>(scratch[0] - '0');
}

}  // namespace

uint16_t KavelCollection::SetTitleAndCats(const char* title, const char* category,
                                          const char* category2, const char* properties) {
  return Guarded(this, [&]() -> uint16_t {
    if (uint16_t status = PrepareRecords(this)) return status;
    title_pass pass{};
    pass.collection = this;
    pass.session = Session;
    SettleText(&pass.title, title, properties, "Title=", true);
    SettleText(&pass.category, category, properties, "Category1=", true);
    SettleText(&pass.category2, category2, properties, "Category2=", !category && !category2);
    char scratch[kOptionValueMax + 1];
    pass.allow_blanks = GetOptionYesNo(properties, "AllowBlanks=", scratch, 1);
    pass.translate = properties && GetOptionValue(properties, "Charset=", scratch) &&
                     CompareAsciiNoCase(scratch, "XHTML") != 0;
    pass.iso_form = IsoForm(properties, scratch);
    if (plat::STATUS status = StartFormulas(&pass)) return static_cast<uint16_t>(status);
    for (kavel_collection* node = FirstNode; node; node = node->next) {
      if (!node->Document()) continue;
      if (uint16_t status = PassOneNode(&pass, node)) return status;
    }
    return 0;
  });
}
