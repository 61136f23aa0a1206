// The note's file attachments ("$FILE" items), in the order the note holds
// them. An optional keyword argument ([IncludeLotusComponents]) is accepted
// and changes nothing: the platform has no such components.
#include "platform/attach.h"
#include "platform/formula_fn_util.h"

namespace plat::formula {
namespace {

std::vector<AttachmentInfo> Attachments(Evaluator& ev) {
  std::vector<AttachmentInfo> list;
  if (ev.note() == 0) return list;
  // a note whose attachments cannot be listed counts none
  (void)AttachmentList(ev.note(), [](void* ctx, const AttachmentInfo& info) -> STATUS {
    static_cast<std::vector<AttachmentInfo>*>(ctx)->push_back(info);
    return 0;
  }, &list);
  return list;
}

Value Count(Evaluator& ev, std::vector<Value>&) {
  return Value::Number(static_cast<double>(Attachments(ev).size()));
}

Value Names(Evaluator& ev, std::vector<Value>&) {
  std::vector<std::string> out;
  for (auto& info : Attachments(ev)) {
    info.name[sizeof info.name - 1] = '\0';
    out.emplace_back(info.name);
  }
  return Value::Texts(std::move(out));
}

// Sizes in bytes; 0 for a note without attachments.
Value Lengths(Evaluator& ev, std::vector<Value>&) {
  std::vector<double> out;
  for (const auto& info : Attachments(ev)) out.push_back(info.size);
  if (out.empty()) return Value::Number(0);
  return Value::Numbers(std::move(out));
}

constexpr FunctionInfo kRows[] = {
    {"@Attachments", 0, 1, Count, nullptr, false},
    {"@AttachmentNames", 0, 1, Names, nullptr, false},
    {"@AttachmentLengths", 0, 1, Lengths, nullptr, false},
};

}  // namespace

std::span<const FunctionInfo> AttachmentFunctions() { return kRows; }

}  // namespace plat::formula
