// The edit property on real data: every stored body of the fixture notes,
// and a few thousand cut, spliced and byte-changed variants of them, go
// through an edit and Save; the note then holds its body byte for byte as
// before, or a body that loads whole with the new text once. A longer run of
// the same property is the fuzz entry point "edit".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/edit_property.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::PropertyEdit;

// The variants of one run: at most this many, and no more than fit in
// about a minute (the store's commits dominate, and slow down when other
// tests write at the same time). The sequence is seeded: a failure names its
// round, which the same seed reaches again.
constexpr int kVariants = 2000;
constexpr auto kVariantTime = std::chrono::seconds(60);

bool IsBodyName(const std::string& name) {
  std::string lower = name;
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower == "body" || lower == "$body";
}

// The composite values of every rich text body of the fixtures, each body
// as its items hold it.
std::vector<std::vector<Bytes>> FixtureBodies() {
  std::vector<std::vector<Bytes>> bodies;
  for (const testsupport::FixtureNote& note : testsupport::FixtureNotes()) {
    std::string name;
    std::vector<Bytes> values;
    for (const testsupport::ItemSpec& item : note.items) {
      if (item.type != plat::TYPE_COMPOSITE || !IsBodyName(item.name)) continue;
      if (!name.empty() && item.name != name) continue;
      name = item.name;
      values.push_back(item.value);
    }
    if (!values.empty()) bodies.push_back(std::move(values));
  }
  return bodies;
}

class Variants {
 public:
  Variants(const std::vector<std::vector<Bytes>>& bodies, uint32_t seed) : bodies_(bodies), random_(seed) {}

  std::vector<Bytes> Next() {
    std::vector<Bytes> body = bodies_[Below(bodies_.size())];
    const size_t changes = 1 + Below(3);
    for (size_t i = 0; i < changes; ++i) Change(body[Below(body.size())]);
    return body;
  }
  PropertyEdit Edit() { return PropertyEdit(Below(size_t(PropertyEdit::kCount))); }

 private:
  size_t Below(size_t n) { return n ? size_t(random_() % n) : 0; }

  // A position in the value, mostly at a record's header.
  size_t Position(const Bytes& value) {
    const auto spans = testsupport::RecordSpans(value);
    if (!spans.empty() && Below(3)) {
      const auto& [at, length] = spans[Below(spans.size())];
      return std::min(value.size(), at + Below(std::min<size_t>(length, 8)));
    }
    return Below(value.size() + 1);
  }

  void Change(Bytes& value) {
    const size_t at = Position(value);
    switch (Below(6)) {
      case 0: value.resize(at); break;  // cut
      case 1: value.erase(value.begin() + long(at), value.begin() + long(std::min(value.size(), at + 1 + Below(64)))); break;
      case 2: {  // splice: a piece of another body
        const std::vector<Bytes>& other = bodies_[Below(bodies_.size())];
        const Bytes& source = other[Below(other.size())];
        const size_t from = Below(source.size());
        const size_t length = std::min(source.size() - from, 1 + Below(200));
        value.insert(value.begin() + long(at), source.begin() + long(from), source.begin() + long(from + length));
        break;
      }
      case 3: if (at + 2 <= value.size()) value[at + 1] = Below(2) ? 0 : uint8_t(random_()); break;  // a length byte
      default:
        for (size_t i = 0, n = 1 + Below(4); i < n && !value.empty(); ++i) value[Below(value.size())] = uint8_t(random_());
        break;
    }
  }

  const std::vector<std::vector<Bytes>>& bodies_;
  std::mt19937 random_;
};

class EditProperty : public testsupport::DataDirTest {
 protected:
  EditProperty() : db_("property.nsf") {}
  testsupport::TestDatabase db_;
};

void Check(testsupport::TestDatabase& db, const std::vector<Bytes>& body, PropertyEdit edit, int* edited,
           const std::string& what) {
  const testsupport::PropertyOutcome outcome = testsupport::CheckEditProperty(db, body, edit);
  ASSERT_EQ(outcome.violation, "") << what << " / " << testsupport::PropertyEditName(edit);
  if (outcome.changed) ++*edited;
}

TEST_F(EditProperty, EveryFixtureBodyAsStored) {
  TARNO_REQUIRE_FIXTURES();
  const auto bodies = FixtureBodies();
  ASSERT_FALSE(bodies.empty());
  int edited = 0;
  for (size_t i = 0; i < bodies.size(); ++i) {
    const auto edit = PropertyEdit(i % size_t(PropertyEdit::kCount));
    Check(db_, bodies[i], edit, &edited, "body " + std::to_string(i));
  }
  EXPECT_GT(edited, int(bodies.size()) / 2) << "most real bodies take the edit";
}

TEST_F(EditProperty, CutSplicedAndByteChangedVariants) {
  TARNO_REQUIRE_FIXTURES();
  const auto bodies = FixtureBodies();
  ASSERT_FALSE(bodies.empty());
  Variants variants(bodies, 20260417);
  const auto end = std::chrono::steady_clock::now() + kVariantTime;
  int edited = 0;
  int round = 0;
  for (; round < kVariants && std::chrono::steady_clock::now() < end; ++round) {
    const std::vector<Bytes> body = variants.Next();
    Check(db_, body, variants.Edit(), &edited, "variant " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
  std::printf("%d variants, %d of them edited\n", round, edited);
  // Both sides of the property must be reached.
  EXPECT_GT(edited, round / 10);
  EXPECT_LT(edited, round);
}

}  // namespace
