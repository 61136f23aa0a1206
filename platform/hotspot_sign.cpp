// Ed25519 signatures of hotspot code through libcrypto.
#include "platform/hotspot_sign.h"

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/database.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/status.h"

namespace plat {
namespace {

constexpr uint8_t kBlockVersion = 1;
constexpr uint8_t kAlgorithmEd25519 = 1;
constexpr size_t kPublicKeySize = 32;
constexpr size_t kSignatureSize = 64;
constexpr size_t kBlockHead = 4;  // version, algorithm, name length
constexpr size_t kKeyFileMax = 16384;

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

struct DigestDeleter {
  // unique_ptr calls a deleter only for a non-null pointer, so a context that could not be made
  // needs no special case.
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using DigestContext = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

// A PEM file never asks for a passphrase here: an encrypted key is refused
// rather than prompted for on a terminal.
int NoPassphrase(char*, int, int, void*) { return -1; }

// An absent or empty setting gives an empty path, which LoadKey reports as ERR_SIGN_NO_KEY. A
// value such as "keys/sign.pem" becomes DataDirectory() + "/keys/sign.pem"; one that starts with
// "/" is used as it stands.
std::string KeyPath() {
  char value[1024];
  if (!EnvGetString(kSigningKeySetting, value, sizeof value) || !value[0]) return {};
  std::string path = value;
  if (path[0] != '/') path = DataDirectory() + "/" + path;
  return path;
}

std::string SignerName() {
  char value[kSignerNameMax + 1];
  if (!EnvGetString("UserName", value, sizeof value) || !value[0]) return "Anonymous";
  return value;
}

// Both signing and verifying get their key here, so the file is read again on each call and a
// changed setting or file takes effect at once.
[[nodiscard]] STATUS LoadKey(Key* key) {
  const std::string path = KeyPath();
  if (path.empty()) return ERR_SIGN_NO_KEY;
  std::ifstream file(path, std::ios::binary);
  if (!file) return ERR_SIGN_BAD_KEY;
  std::vector<char> pem;
  pem.reserve(4096);
  // Reading stops at 16385 bytes, one more than allowed: a file of exactly 16384 bytes still
  // passes the test below, and a longer one is refused without being read whole.
  char c;
  while (pem.size() <= kKeyFileMax && file.get(c)) pem.push_back(c);
  if (pem.empty() || pem.size() > kKeyFileMax) {
    OPENSSL_cleanse(pem.data(), pem.size());
    return ERR_SIGN_BAD_KEY;
  }
  // The BIO reads straight from pem without copying it, so pem has to stay unchanged until the
  // parse is over.
  BIO* bio = BIO_new_mem_buf(pem.data(), int(pem.size()));
  EVP_PKEY* loaded = bio ? PEM_read_bio_PrivateKey(bio, nullptr, NoPassphrase, nullptr) : nullptr;
  BIO_free(bio);
  // The private key's text is wiped whether or not it parsed, before any return below.
  OPENSSL_cleanse(pem.data(), pem.size());
  if (!loaded) return ERR_SIGN_BAD_KEY;
  // Ownership passes to the caller's Key before the type test, so a key of another type is freed
  // there when the error comes back.
  key->reset(loaded);
  if (EVP_PKEY_get_id(loaded) != EVP_PKEY_ED25519) return ERR_SIGN_BAD_KEY;
  return NOERROR;
}

// What is signed: the name's length, the name, the code.
std::vector<uint8_t> SignedBytes(const std::string& name, const void* data, uint32_t length) {
  std::vector<uint8_t> bytes(2 + name.size() + length);
  // The length in front fixes where the name ends. Without it, name "ab" with code "c" and name
  // "a" with code "bc" would give the same bytes and so share a signature.
  bytes[0] = uint8_t(name.size());
  bytes[1] = uint8_t(name.size() >> 8);
  std::memcpy(bytes.data() + 2, name.data(), name.size());
  // An empty code may come with a null pointer, which memcpy must not get even for zero bytes.
  if (length) std::memcpy(bytes.data() + 2 + name.size(), data, length);
  return bytes;
}

bool PublicKey(EVP_PKEY* key, uint8_t out[kPublicKeySize]) {
  // size goes in as the room in out and comes back as the bytes written, so both the result and
  // the length are tested.
  size_t size = kPublicKeySize;
  return EVP_PKEY_get_raw_public_key(key, out, &size) == 1 && size == kPublicKeySize;
}

bool Sign(EVP_PKEY* key, const std::vector<uint8_t>& bytes, uint8_t out[kSignatureSize]) {
  DigestContext context(EVP_MD_CTX_new());
  // The digest argument is null because Ed25519 does its own hashing. It also takes the message in
  // one call only, which is why SignedBytes joins name and code in one buffer.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key) != 1) return false;
  size_t size = kSignatureSize;
  return EVP_DigestSign(context.get(), out, &size, bytes.data(), bytes.size()) == 1 && size == kSignatureSize;
}

bool Verify(const uint8_t public_key[kPublicKeySize], const std::vector<uint8_t>& bytes,
            const uint8_t signature[kSignatureSize]) {
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key, kPublicKeySize));
  DigestContext context(EVP_MD_CTX_new());
  if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return false;
  // A mismatch gives 0 and other failures may give a negative value, so only exactly 1 counts as a
  // match.
  return EVP_DigestVerify(context.get(), signature, kSignatureSize, bytes.data(), bytes.size()) == 1;
}

}  // namespace

[[nodiscard]] STATUS SignHotspotCode(const void* data, uint32_t length, DHANDLE* block, uint16_t* block_length) {
  if (!block || !block_length || (!data && length)) return ERR_BAD_ARGUMENT;
  *block = 0;
  *block_length = 0;
  Key key;
  if (STATUS status = LoadKey(&key)) return status;
  std::string name = SignerName();
  // The cut comes before signing, so the signature covers the name as the block stores it.
  if (name.size() > kSignerNameMax) name.resize(kSignerNameMax);
  uint8_t public_key[kPublicKeySize];
  uint8_t signature[kSignatureSize];
  if (!PublicKey(key.get(), public_key) || !Sign(key.get(), SignedBytes(name, data, length), signature))
    return ERR_SIGN_BAD_KEY;
  // At most 4 + 256 + 32 + 64 = 356 bytes, so the 16-bit block length cannot overflow.
  const size_t size = kBlockHead + name.size() + kPublicKeySize + kSignatureSize;
  DHANDLE handle = 0;
  if (STATUS status = MemAlloc(size, &handle)) return status;
  auto* out = static_cast<uint8_t*>(MemLock(handle));
  out[0] = kBlockVersion;
  out[1] = kAlgorithmEd25519;
  out[2] = uint8_t(name.size());
  out[3] = uint8_t(name.size() >> 8);
  std::memcpy(out + kBlockHead, name.data(), name.size());
  std::memcpy(out + kBlockHead + name.size(), public_key, kPublicKeySize);
  std::memcpy(out + kBlockHead + name.size() + kPublicKeySize, signature, kSignatureSize);
  MemUnlock(handle);
  *block = handle;
  *block_length = uint16_t(size);
  return NOERROR;
}

[[nodiscard]] STATUS VerifyHotspotSignature(const void* data, uint32_t length, const void* block, uint32_t block_length,
                              char* signer, size_t signer_size) {
  // The name is emptied before any check, so a caller that ignores the status never sees a name
  // from a refused block.
  if (signer && signer_size) signer[0] = '\0';
  if (!block || (!data && length)) return ERR_BAD_ARGUMENT;
  Key key;
  // The key comes before the block is looked at: without a usable key the result is a key error
  // even if the block is malformed.
  if (STATUS status = LoadKey(&key)) return status;
  uint8_t trusted[kPublicKeySize];
  if (!PublicKey(key.get(), trusted)) return ERR_SIGN_BAD_KEY;
  const auto* in = static_cast<const uint8_t*>(block);
  // The length test stands first so that the four head bytes are there to be read.
  if (block_length < kBlockHead || in[0] != kBlockVersion || in[1] != kAlgorithmEd25519) return ERR_SIGN_INVALID;
  const size_t name_length = size_t(in[2] | in[3] << 8);
  // The size must match exactly, so extra bytes at the end are refused too. A name of 5 bytes
  // needs 4 + 5 + 32 + 64 = 105.
  if (block_length != kBlockHead + name_length + kPublicKeySize + kSignatureSize) return ERR_SIGN_INVALID;
  const std::string name(reinterpret_cast<const char*>(in + kBlockHead), name_length);
  const uint8_t* public_key = in + kBlockHead + name_length;
  // The block brings its own public key, so a signature that fits it proves only that the block
  // agrees with itself. Comparing with the configured key ties it to the expected signer.
  if (std::memcmp(public_key, trusted, kPublicKeySize) != 0) return ERR_SIGN_INVALID;
  if (!Verify(public_key, SignedBytes(name, data, length), public_key + kPublicKeySize)) return ERR_SIGN_INVALID;
  if (signer && signer_size) {
    // With signer_size 8, "Anonymous" is cut to the 7 bytes "Anonymo" and the terminator. The size
    // is at least 1 here, so the subtraction cannot wrap.
    const size_t n = name.size() < signer_size - 1 ? name.size() : signer_size - 1;
    std::memcpy(signer, name.data(), n);
    signer[n] = '\0';
  }
  return NOERROR;
}

}  // namespace plat
