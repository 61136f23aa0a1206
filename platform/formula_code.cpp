// The compiled layout of a formula.
//
//   header (16 bytes, little-endian):
//     0  "TFOR"             magic
//     4  u16 version        1
//     6  u16 flags          1 = the formula has a SELECT statement
//     8  u32 body length
//    12  u32 checksum       FNV-1a of the body
//   body: u32 statement count, then each statement as a node in prefix order:
//     u8 kind, then by kind
//       Number            f64
//       Text Bracket Name Rem            u32 length, bytes
//       Call              u32 length, name bytes, u16 argument count, arguments
//       Unary             u8 op, operand
//       Chain             u16 operand count n, operand, then (u8 op, operand) n-1 times
//       Assign FieldAssign DefaultAssign EnvironmentAssign
//                         u32 length, name bytes, value
//       Select            value
//       Subscript         list, index
#include <cmath>
#include <cstring>

#include "platform/formula_compiler.h"
#include "platform/formula_functions.h"
#include "platform/status.h"

namespace plat::formula {
namespace {

constexpr char kMagic[4] = {'T', 'F', 'O', 'R'};
constexpr uint16_t kVersion = 1;
constexpr uint32_t kHeaderSize = 16;
constexpr uint16_t kFlagSelect = 1;

// Goes through unsigned char because a signed char above 0x7F would be sign-extended and change
// the upper bits of the hash.
uint32_t Checksum(const char* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) {
    h ^= static_cast<unsigned char>(p[i]);
    h *= 16777619u;
  }
  return h;
}

// Writes the value's bytes as they lie in memory, so the little-endian layout depends on a
// little-endian host. Reader::Get makes the same assumption.
template <typename T>
void Put(std::string* out, T v) {
  out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

void PutText(std::string* out, const std::string& s) {
  Put<uint32_t>(out, static_cast<uint32_t>(s.size()));
  out->append(s);
}

// Writes the kind byte first, then what GetNode needs to read the node back without lookahead; any
// change here has to be matched there. The sum chain of 1 and the product chain 2*3 takes 35
// bytes: 3 for kind and count, 9 for the number 1, 1 for the operator, and 22 for the inner chain
// (3 + 9 + 1 + 9).
void EncodeNode(const Node& n, std::string* out) {
  Put<uint8_t>(out, static_cast<uint8_t>(n.kind));
  switch (n.kind) {
    case NodeKind::Number: Put<double>(out, n.num); return;
    case NodeKind::Text:
    case NodeKind::Bracket:
    case NodeKind::Name:
    case NodeKind::Rem: PutText(out, n.text); return;
    case NodeKind::Call:
      PutText(out, n.text);
      // The count has 16 bits, which kMaxArguments (1024) fits with room to spare.
      Put<uint16_t>(out, static_cast<uint16_t>(n.kids.size()));
      for (const auto& k : n.kids) EncodeNode(k, out);
      return;
    case NodeKind::Unary:
      Put<uint8_t>(out, static_cast<uint8_t>(n.op));
      EncodeNode(n.kids[0], out);
      return;
    case NodeKind::Chain:
      Put<uint16_t>(out, static_cast<uint16_t>(n.kids.size()));
      EncodeNode(n.kids[0], out);
      for (size_t i = 1; i < n.kids.size(); ++i) {
        // ops[i - 1] stands between kids[i - 1] and kids[i], so n operands need n - 1 operators.
        Put<uint8_t>(out, static_cast<uint8_t>(n.ops[i - 1]));
        EncodeNode(n.kids[i], out);
      }
      return;
    case NodeKind::Assign:
    case NodeKind::FieldAssign:
    case NodeKind::DefaultAssign:
    case NodeKind::EnvironmentAssign:
      PutText(out, n.text);
      EncodeNode(n.kids[0], out);
      return;
    case NodeKind::Select: EncodeNode(n.kids[0], out); return;
    case NodeKind::Subscript:
      EncodeNode(n.kids[0], out);
      EncodeNode(n.kids[1], out);
      return;
  }
}

// Thrown anywhere in Reader to leave the recursion in one step; Decode catches it and turns it
// into a status.
struct Corrupt {};

// Reads forward through the body. at_ never passes n_, so the subtraction n_ - at_ in the bounds
// checks cannot wrap.
class Reader {
 public:
  Reader(const char* p, size_t n) : p_(p), n_(n) {}

  template <typename T>
  T Get() {
    if (n_ - at_ < sizeof(T)) throw Corrupt{};
    T v;
    std::memcpy(&v, p_ + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  std::string GetText() {
    const uint32_t len = Get<uint32_t>();
    // Checked before the string is built, so a damaged length cannot ask for gigabytes of memory.
    if (n_ - at_ < len) throw Corrupt{};
    std::string s(p_ + at_, len);
    at_ += len;
    return s;
  }
  bool AtEnd() const { return at_ == n_; }

  // Rebuilds one node and, by recursion, everything below it. `statement` tells whether
  // assignments, SELECT and REM may stand here: true for top-level statements and call arguments,
  // false for operands.
  Node GetNode(int depth, bool statement) {
    // Bounds the recursion, and with it the stack, at the deepest tree the parser can make: 8 *
    // (100 + 1) = 808.
    if (depth > kMaxTreeDepth) throw Corrupt{};
    Node n;
    n.kind = static_cast<NodeKind>(Get<uint8_t>());
    switch (n.kind) {
      case NodeKind::Number:
        n.num = Get<double>();
        if (!std::isfinite(n.num)) throw Corrupt{};
        break;
      case NodeKind::Text:
      case NodeKind::Bracket:
      case NodeKind::Name: n.text = GetText(); break;
      case NodeKind::Call: {
        n.text = GetText();
        // The function is not stored but looked up again by name. An unknown name is accepted here
        // and becomes an error value only when the call is evaluated.
        n.fn = FindFunction(n.text);
        const uint16_t argc = Get<uint16_t>();
        if (argc > kMaxArguments) throw Corrupt{};
        // The strict functions get their arguments as a plain list, so the count is held to the
        // function's limits before anything can be evaluated.
        if (n.fn && (argc < n.fn->min_args || argc > n.fn->max_args)) throw Corrupt{};
        for (uint16_t i = 0; i < argc; ++i) n.kids.push_back(GetNode(depth + 1, true));
        break;
      }
      case NodeKind::Unary:
        n.op = GetOp();
        // Not has a level of its own, looser than the other prefix operators, and needs naming
        // separately.
        if (LevelOf(n.op) != Level::Unary && n.op != Op::Not) throw Corrupt{};
        n.kids.push_back(GetNode(depth + 1, false));
        break;
      case NodeKind::Chain: {
        const uint16_t count = Get<uint16_t>();
        if (count < 2) throw Corrupt{};
        n.kids.push_back(GetNode(depth + 1, false));
        for (uint16_t i = 1; i < count; ++i) {
          n.ops.push_back(GetOp());
          // The first operator is compared with itself, so the other two tests are what keep
          // prefix operators out. + followed by - or *+ passes, all being Level::Sum; + followed
          // by * does not.
          if (LevelOf(n.ops.back()) != LevelOf(n.ops.front()) || n.ops.back() == Op::Not ||
              LevelOf(n.ops.back()) == Level::Unary)
            throw Corrupt{};
          n.kids.push_back(GetNode(depth + 1, false));
        }
        break;
      }
      case NodeKind::Assign:
      case NodeKind::FieldAssign:
      case NodeKind::DefaultAssign:
      case NodeKind::EnvironmentAssign:
        if (!statement) throw Corrupt{};
        n.text = GetText();
        n.kids.push_back(GetNode(depth + 1, false));
        break;
      case NodeKind::Select:
        if (!statement) throw Corrupt{};
        n.kids.push_back(GetNode(depth + 1, false));
        break;
      case NodeKind::Rem:
        if (!statement) throw Corrupt{};
        n.text = GetText();
        break;
      case NodeKind::Subscript:
        n.kids.push_back(GetNode(depth + 1, false));
        n.kids.push_back(GetNode(depth + 1, false));
        break;
      default: throw Corrupt{};
    }
    return n;
  }

 private:
  Op GetOp() {
    const uint8_t op = Get<uint8_t>();
    // Checked as a number before the cast, so no Op outside the enum gets into a tree.
    if (op < static_cast<uint8_t>(Op::Add) || op > static_cast<uint8_t>(kLastOp)) throw Corrupt{};
    return static_cast<Op>(op);
  }

  const char* p_;
  size_t n_;
  size_t at_ = 0;
};

}  // namespace

void Encode(const Formula& formula, std::string* out) {
  // The body is built first because the header in front of it holds its length and checksum.
  std::string body;
  Put<uint32_t>(&body, static_cast<uint32_t>(formula.statements.size()));
  for (const auto& s : formula.statements) EncodeNode(s, &body);
  out->assign(kMagic, sizeof kMagic);
  Put<uint16_t>(out, kVersion);
  Put<uint16_t>(out, formula.has_select ? kFlagSelect : 0);
  Put<uint32_t>(out, static_cast<uint32_t>(body.size()));
  Put<uint32_t>(out, Checksum(body.data(), body.size()));
  out->append(body);
}

[[nodiscard]] STATUS Decode(const void* data, uint32_t length, Formula* out) {
  *out = Formula{};
  const char* p = static_cast<const char*>(data);
  // Anything without the magic is foreign, not corrupt. The length test also ensures that length -
  // kHeaderSize below cannot wrap.
  if (p == nullptr || length < kHeaderSize || std::memcmp(p, kMagic, sizeof kMagic) != 0)
    return ERR_FORMULA_FOREIGN;
  uint16_t version;
  uint32_t body_len, checksum;
  std::memcpy(&version, p + 4, 2);
  std::memcpy(&body_len, p + 8, 4);
  std::memcpy(&checksum, p + 12, 4);
  if (version != kVersion) return ERR_FORMULA_FOREIGN;
  // Trailing bytes (a record's padding) are allowed; a short body is not.
  if (body_len > length - kHeaderSize || Checksum(p + kHeaderSize, body_len) != checksum)
    return ERR_CORRUPT_VALUE;
  try {
    Reader r(p + kHeaderSize, body_len);
    const uint32_t count = r.Get<uint32_t>();
    // A statement takes at least its kind byte, so a count above the body length cannot be true.
    if (count > body_len) throw Corrupt{};
    for (uint32_t i = 0; i < count; ++i) {
      out->statements.push_back(r.GetNode(0, true));
      // SELECT is recognised from the statements themselves; the flag word in the header is not
      // consulted. Only top-level statements count.
      if (out->statements.back().kind == NodeKind::Select) out->has_select = true;
    }
    // The body must be used up exactly; padding is allowed only after it.
    if (!r.AtEnd()) throw Corrupt{};
  } catch (Corrupt&) {
    *out = Formula{};
    return ERR_CORRUPT_VALUE;
  }
  return NOERROR;
}

}  // namespace plat::formula
