// Signing of hotspot code: a block that names the signer and carries an
// Ed25519 signature, checked with the configured key.
#include "platform/hotspot_sign.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "store_test_support.h"
#include "tests/support/signing_key.h"

using namespace plat;

namespace {

// Signs pieces of hotspot code with test keys and checks that the resulting block verifies, and
// that it stops verifying once the code, the block or the configured key changes. SignText turns
// the signer's memory handle into a plain byte vector, and Check runs the verification on such a
// vector. A test installs a key first, since both signing and checking depend on the key
// configured at that moment. The key is taken away again after each test, which the test without a
// key relies on.
class HotspotSigning : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Comes after the base set-up, so what that prepares is in place when the settings are read
    // again.
    EnvReload();
  }
  void TearDown() override {
    // Goes before the base tear-down, in the reverse order of the set-up.
    testsupport::RemoveSigningKey();
    StoreTest::TearDown();
  }

  // Signs the text; the block's bytes (empty on failure) and the status.
  [[nodiscard]] STATUS SignText(const std::string& text, std::vector<uint8_t>* block) {
    DHANDLE handle = 0;
    uint16_t length = 0;
    const STATUS status = SignHotspotCode(text.data(), uint32_t(text.size()), &handle, &length);
    // Cleared for every outcome, so a vector used for an earlier signature does not keep its old
    // bytes after a failure.
    block->clear();
    if (status == NOERROR) {
      // The block belongs to the caller, so its bytes are copied while it is locked, then it is
      // unlocked and freed.
      const auto* bytes = static_cast<const uint8_t*>(MemLock(handle));
      block->assign(bytes, bytes + length);
      MemUnlock(handle);
      MemFree(handle);
    } else {
      // A failure must hand out no block, which is why nothing is freed on this path.
      EXPECT_EQ(handle, 0u);
      EXPECT_EQ(length, 0);
    }
    return status;
  }
  [[nodiscard]] STATUS Check(const std::string& text, const std::vector<uint8_t>& block, std::string* signer = nullptr) {
    char name[64];
    const STATUS status = VerifyHotspotSignature(text.data(), uint32_t(text.size()), block.data(),
                                                 uint32_t(block.size()), name, sizeof name);
    // The buffer is read as a zero-terminated string, so a signer should be asked for only where
    // the check is expected to fill it in.
    if (signer) *signer = name;
    return status;
  }
};

TEST_F(HotspotSigning, WithoutAKeyNothingIsSigned) {
  std::vector<uint8_t> block;
  EXPECT_EQ(SignText("@Command([FileSave])", &block), ERR_SIGN_NO_KEY);
  char text[64];
  EXPECT_GT(StatusText(ERR_SIGN_NO_KEY, text, sizeof text), 0u);
  EXPECT_STREQ(text, "No signing key is set up");
}

TEST_F(HotspotSigning, SignsAndVerifiesWithTheSignersName) {
  testsupport::InstallSigningKey(data_dir_, testsupport::TestSigningKeyPem(0));
  ASSERT_EQ(EnvSetString("UserName", "CN=Ada Signer/O=Acme"), 0);
  const std::string code = "@Prompt([Ok]; \"Hi\"; \"There\")";
  std::vector<uint8_t> block;
  ASSERT_EQ(SignText(code, &block), NOERROR);
  const std::string name = "CN=Ada Signer/O=Acme";
  // Four leading bytes, the name, then the 32 bytes of an Ed25519 public key and the 64 of a
  // signature. The name here has 20 characters, which makes 120 bytes.
  ASSERT_EQ(block.size(), 4 + name.size() + 32 + 64);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[1], 1);
  EXPECT_EQ(std::string(block.begin() + 4, block.begin() + 4 + long(name.size())), name);
  std::string signer;
  EXPECT_EQ(Check(code, block, &signer), NOERROR);
  EXPECT_EQ(signer, name);
  // The same bytes signed again give the same block (Ed25519 is deterministic).
  std::vector<uint8_t> again;
  ASSERT_EQ(SignText(code, &again), NOERROR);
  // Equality of the whole block also means that it holds no time or random value.
  EXPECT_EQ(again, block);
}

TEST_F(HotspotSigning, ChangedCodeNameOrSignatureFailsTheCheck) {
  testsupport::InstallSigningKey(data_dir_, testsupport::TestSigningKeyPem(0));
  const std::string code = "FIELD Total := 5";
  std::vector<uint8_t> block;
  ASSERT_EQ(SignText(code, &block), NOERROR);
  EXPECT_EQ(Check("FIELD Total := 6", block), ERR_SIGN_INVALID);
  // Offset 4 is where the name starts, and the other two fall within the last 64 bytes. Flipping
  // one bit always gives a different byte.
  for (size_t at : {size_t(4), block.size() - 1, block.size() - 40}) {
    std::vector<uint8_t> changed = block;
    changed[at] ^= 0x01;
    EXPECT_EQ(Check(code, changed), ERR_SIGN_INVALID) << at;
  }
  std::vector<uint8_t> cut(block.begin(), block.end() - 1);
  EXPECT_EQ(Check(code, cut), ERR_SIGN_INVALID);
  // One byte is less than the four that come before the name, so this must be refused by its
  // length.
  EXPECT_EQ(Check(code, {1}), ERR_SIGN_INVALID);
}

TEST_F(HotspotSigning, ABlockOfAnotherKeyIsRefused) {
  testsupport::InstallSigningKey(data_dir_, testsupport::TestSigningKeyPem(1), "other.pem");
  const std::string code = "@Success";
  std::vector<uint8_t> block;
  ASSERT_EQ(SignText(code, &block), NOERROR);
  // The block is intact and was good under its own key. It is refused because the check goes by
  // the key configured now.
  testsupport::InstallSigningKey(data_dir_, testsupport::TestSigningKeyPem(0));
  EXPECT_EQ(Check(code, block), ERR_SIGN_INVALID);
}

TEST_F(HotspotSigning, UnusableKeyFilesAreReported) {
  std::vector<uint8_t> block;
  // A setting that names a missing file is a bad key, unlike no setting at all, which gives
  // ERR_SIGN_NO_KEY.
  EXPECT_EQ(EnvSetString(kSigningKeySetting, "missing.pem"), 0);
  EXPECT_EQ(SignText("1", &block), ERR_SIGN_BAD_KEY);
  testsupport::InstallSigningKey(data_dir_, "not a key\n");
  EXPECT_EQ(SignText("1", &block), ERR_SIGN_BAD_KEY);
  testsupport::InstallSigningKey(data_dir_, testsupport::TestNonSigningKeyPem());
  EXPECT_EQ(SignText("1", &block), ERR_SIGN_BAD_KEY);
  // An absolute path is taken as it stands.
  const std::string absolute = data_dir_ + "/abs.pem";
  // The unnamed stream is closed at the end of this statement, so the file is complete before it
  // is read for signing.
  std::ofstream(absolute) << testsupport::TestSigningKeyPem(0);
  EXPECT_EQ(EnvSetString(kSigningKeySetting, absolute.c_str()), 0);
  EXPECT_EQ(SignText("1", &block), NOERROR);
}

TEST_F(HotspotSigning, TheKeyNeverReachesTheLog) {
  testsupport::InstallSigningKey(data_dir_, testsupport::TestSigningKeyPem(0));
  std::vector<uint8_t> block;
  ASSERT_EQ(SignText("@True", &block), NOERROR);
  // One signature has succeeded and one now fails before the log is read, so the search covers
  // what both paths write.
  EXPECT_EQ(EnvSetString(kSigningKeySetting, "missing.pem"), 0);
  EXPECT_EQ(SignText("@True", &block), ERR_SIGN_BAD_KEY);
  std::ifstream log(LogPath());
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.find("PRIVATE KEY"), std::string::npos);
  EXPECT_EQ(text.find("MC4CAQ"), std::string::npos);
  EXPECT_EQ(text.find("missing.pem"), std::string::npos);
}

}  // namespace
