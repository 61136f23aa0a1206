// Functions that answer from the note's place in a view: they run as the
// view's column and selection formulas (view.h, ViewEvalContext). A column
// formula that asks for its place is evaluated again once the entries stand
// in order; the first run, without a place, answers an error value that the
// second replaces.
#include "platform/formula_fn_util.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"

namespace plat::formula {
namespace {

constexpr char kOutsideView[] = " needs a view: it answers only in a view's column or selection";

// The entry's place for a function that needs it; nullptr (with *error)
// outside a view's column or before the entry has its place.
const ViewPosition* Place(Evaluator& ev, const char* name, Value* error) {
  const ViewPosition* view = ev.view();
  if (view == nullptr) {
    *error = Value::Error(std::string(name) + kOutsideView);
    return nullptr;
  }
  if (view->selection) {
    *error = Value::Error(std::string(name) + " answers only in a view's column, not in its selection");
    return nullptr;
  }
  view->asked |= VIEW_ASKED_PLACE;
  if (view->position == nullptr) {
    *error = Value::Error(std::string(name) + " has no place in the view yet");
    return nullptr;
  }
  return view;
}

// A count, or a text for it: (many) "%" gives the count in the text;
// (zero; many); (zero; one; many).
Value CountOrText(uint32_t n, const std::vector<Value>& args) {
  if (args.empty()) return Value::Number(n);
  std::vector<std::string> texts;
  for (const Value& a : args) {
    std::string t;
    Value error;
    if (!FirstText(a, &t, &error)) return error;
    texts.push_back(std::move(t));
  }
  std::string chosen = texts.size() == 1   ? texts[0]
                       : n == 0            ? texts[0]
                       : texts.size() == 2 ? texts[1]
                       : n == 1            ? texts[1]
                                           : texts[2];
  std::string out;
  for (char c : chosen) {
    if (c == '%')
      out += std::to_string(n);
    else
      out.push_back(c);
  }
  return Value::Text(out);
}

template <const char* name, uint32_t ViewPosition::*count>
Value CountFunction(Evaluator& ev, std::vector<Value>& args) {
  Value error;
  const ViewPosition* view = Place(ev, name, &error);
  if (view == nullptr) return error;
  return CountOrText(view->*count, args);
}

// @DocNumber: "1.2.3"; @DocNumber(separator) joins by it, and with ""
// gives only the entry's own number among its siblings.
Value DocNumber(Evaluator& ev, std::vector<Value>& args) {
  Value error;
  const ViewPosition* view = Place(ev, "@DocNumber", &error);
  if (view == nullptr) return error;
  std::string separator = ".";
  if (!args.empty() && !FirstText(args[0], &separator, &error)) return error;
  const COLLECTIONPOSITION& p = *view->position;
  if (separator.empty()) return Value::Text(std::to_string(p.Tumbler[p.Level]));
  std::string out;
  for (uint16_t k = 0; k <= p.Level && k < 32; ++k) {
    if (k) out += separator;
    out += std::to_string(p.Tumbler[k]);
  }
  return Value::Text(out);
}

// @DocLevel: 1 for a top entry, one more per category or response level
// (as many as @DocNumber has parts).
Value DocLevel(Evaluator& ev, std::vector<Value>&) {
  Value error;
  const ViewPosition* view = Place(ev, "@DocLevel", &error);
  if (view == nullptr) return error;
  return Value::Number(view->position->Level + 1);
}

// @IsCategory([yes [; no]]): "*" (or yes) on a category entry, else "" (or no).
Value IsCategory(Evaluator& ev, std::vector<Value>& args) {
  Value error;
  const ViewPosition* view = Place(ev, "@IsCategory", &error);
  if (view == nullptr) return error;
  std::string yes = "*", no;
  if (args.size() >= 1 && !FirstText(args[0], &yes, &error)) return error;
  if (args.size() >= 2 && !FirstText(args[1], &no, &error)) return error;
  return Value::Text(view->category ? yes : no);
}

// @Responses: the responses at every level below a document (0 on a category).
Value Responses(Evaluator& ev, std::vector<Value>&) {
  Value error;
  const ViewPosition* view = Place(ev, "@Responses", &error);
  if (view == nullptr) return error;
  return Value::Number(view->category ? 0 : view->descendants);
}

// @AllDescendants, @AllChildren: in a selection, false for the note itself;
// the view then also takes the responses of what the selection selects.
template <const char* name, uint16_t flag>
Value TakeResponses(Evaluator& ev, std::vector<Value>&) {
  const ViewPosition* view = ev.view();
  if (view == nullptr) return Value::Error(std::string(name) + kOutsideView);
  if (!view->selection) return Value::Error(std::string(name) + " answers only in a view's selection");
  view->asked |= flag;
  return Value::Bool(false);
}

// @ViewTitle: the view's title, and its aliases after it ("$TITLE" split at
// "|"); "" for the design collection.
Value ViewTitle(Evaluator& ev, std::vector<Value>&) {
  const ViewPosition* view = ev.view();
  if (view == nullptr) return Value::Error(std::string("@ViewTitle") + kOutsideView);
  NOTEHANDLE note = 0;
  if (view->view_note_id == NOTE_ID_DESIGN_COLLECTION ||
      NoteOpen(view->db, view->view_note_id, OPEN_DEFAULT, &note) != NOERROR)
    return Value::Text("");
  Value title = ReadNoteField(note, "$TITLE");
  NoteClose(note);
  if (title.kind != Kind::Text) return Value::Text("");
  std::vector<std::string> names;
  for (const std::string& entry : title.texts) {
    size_t start = 0;
    for (;;) {
      const size_t bar = entry.find('|', start);
      std::string part = entry.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
      part.erase(0, part.find_first_not_of(' '));
      part.erase(part.find_last_not_of(' ') + 1);
      if (!part.empty()) names.push_back(std::move(part));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
  }
  return Value::Texts(std::move(names));
}

constexpr char kDocDescendants[] = "@DocDescendants", kDocChildren[] = "@DocChildren",
               kDocSiblings[] = "@DocSiblings", kAllDescendants[] = "@AllDescendants",
               kAllChildren[] = "@AllChildren";

constexpr FunctionInfo kRows[] = {
    {kDocDescendants, 0, 3, CountFunction<kDocDescendants, &ViewPosition::descendants>, nullptr, false},
    {kDocChildren, 0, 3, CountFunction<kDocChildren, &ViewPosition::children>, nullptr, false},
    {kDocSiblings, 0, 0, CountFunction<kDocSiblings, &ViewPosition::siblings>, nullptr, false},
    {kAllDescendants, 0, 0, TakeResponses<kAllDescendants, VIEW_ASKED_ALL_DESCENDANTS>, nullptr, false},
    {kAllChildren, 0, 0, TakeResponses<kAllChildren, VIEW_ASKED_ALL_CHILDREN>, nullptr, false},
    {"@DocNumber", 0, 1, DocNumber, nullptr, false},
    {"@DocLevel", 0, 0, DocLevel, nullptr, false},
    {"@IsCategory", 0, 2, IsCategory, nullptr, false},
    {"@Responses", 0, 0, Responses, nullptr, false},
    {"@ViewTitle", 0, 0, ViewTitle, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> ViewFunctions() { return kRows; }

}  // namespace plat::formula
