// Functions that need more than the note: its place in a view, and other
// notes (profile documents, look-ups in views and in the directory). They
// compile and take their arguments, but until the platform's views give a
// formula its view position they evaluate to an error value saying so.
#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

// @DocNumber, @DocLevel, @Responses ...: answered from the note's row of the
// view the formula runs in (a column or selection formula).
template <const char* name>
Value NeedsView(Evaluator& ev, const Node&) {
  if (ev.view() == nullptr)
    return Value::Error(std::string(name) + " needs a view: it answers only in a view's column or selection");
  // not built yet: the answers from the view position
  return Value::Error(std::string(name) + " is not available yet");
}

// @DbLookup, @GetProfileField ...: they read other notes.
template <const char* name>
Value OtherNotes(Evaluator&, const Node&) {
  // not built yet: profile documents, view look-ups and the name directory
  return Value::Error(std::string(name) + " is not available: it reads other notes");
}

constexpr char kDocDescendants[] = "@DocDescendants", kDocChildren[] = "@DocChildren",
               kDocSiblings[] = "@DocSiblings", kAllDescendants[] = "@AllDescendants",
               kAllChildren[] = "@AllChildren", kDocNumber[] = "@DocNumber",
               kDocLevel[] = "@DocLevel", kIsCategory[] = "@IsCategory",
               kResponses[] = "@Responses", kViewTitle[] = "@ViewTitle";
constexpr char kGetProfileField[] = "@GetProfileField", kSetProfileField[] = "@SetProfileField",
               kDbLookup[] = "@DbLookup", kDbColumn[] = "@DbColumn",
               kNameLookup[] = "@NameLookup", kExpandNameList[] = "@ExpandNameList";

constexpr FunctionInfo kRows[] = {
    {kDocDescendants, 0, 3, nullptr, NeedsView<kDocDescendants>, false},
    {kDocChildren, 0, 3, nullptr, NeedsView<kDocChildren>, false},
    {kDocSiblings, 0, 0, nullptr, NeedsView<kDocSiblings>, false},
    {kAllDescendants, 0, 0, nullptr, NeedsView<kAllDescendants>, false},
    {kAllChildren, 0, 0, nullptr, NeedsView<kAllChildren>, false},
    {kDocNumber, 0, 1, nullptr, NeedsView<kDocNumber>, false},
    {kDocLevel, 0, 0, nullptr, NeedsView<kDocLevel>, false},
    {kIsCategory, 0, 2, nullptr, NeedsView<kIsCategory>, false},
    {kResponses, 0, 0, nullptr, NeedsView<kResponses>, false},
    {kViewTitle, 0, 0, nullptr, NeedsView<kViewTitle>, false},
    {kGetProfileField, 2, 3, nullptr, OtherNotes<kGetProfileField>, false},
    {kSetProfileField, 3, 4, nullptr, OtherNotes<kSetProfileField>, false},
    {kDbLookup, 5, 6, nullptr, OtherNotes<kDbLookup>, false},
    {kDbColumn, 4, 4, nullptr, OtherNotes<kDbColumn>, false},
    {kNameLookup, 3, 3, nullptr, OtherNotes<kNameLookup>, false},
    {kExpandNameList, 2, 2, nullptr, OtherNotes<kExpandNameList>, false},
};

}  // namespace

std::span<const FunctionInfo> ViewFunctions() { return kRows; }

}  // namespace plat::formula
