// Signing of hotspot code: an Ed25519 signature over the bytes of a
// hotspot's code, kept in a block that names the signer.
//
// The private key is the PEM file (PKCS #8, not encrypted) that the setting
// HotspotSigningKey names; a relative path is taken from the data
// directory. The signer's name is the setting UserName ("Anonymous" when
// absent). Neither the key nor its path is ever logged.
//
// Signature block: a version byte (1), an algorithm byte (1 = Ed25519), the
// signer's name length (16-bit) and name, the 32-byte public key, then the
// 64-byte signature of the name length, the name and the code, in that
// order.
#pragma once
#include <cstddef>

#include "platform/types.h"

namespace plat {

enum : STATUS {
  ERR_SIGN_NO_KEY = 660,   // no signing key is set up
  ERR_SIGN_BAD_KEY = 661,  // the key file cannot be read or holds no Ed25519 private key
  ERR_SIGN_INVALID = 662,  // a signature block that is malformed or does not match
};

inline constexpr const char* kSigningKeySetting = "HotspotSigningKey";
inline constexpr size_t kSignerNameMax = 256;  // longer names are cut

// Signs `length` bytes. On success *block is a memory handle (MemAlloc; the
// caller frees it) holding *block_length bytes. ERR_SIGN_NO_KEY when the
// setting is absent or empty, ERR_SIGN_BAD_KEY when its file is unusable,
// ERR_BAD_ARGUMENT for missing outputs.
[[nodiscard]] STATUS SignHotspotCode(const void* data, uint32_t length, DHANDLE* block, uint16_t* block_length);

// Checks a signature block against the data with the public half of the
// configured key: NOERROR when it was made by that key over these bytes, and
// the signer's name (cut to signer_size - 1, terminated) when `signer` is
// given; ERR_SIGN_INVALID otherwise; the key errors of SignHotspotCode.
[[nodiscard]] STATUS VerifyHotspotSignature(const void* data, uint32_t length, const void* block, uint32_t block_length,
                              char* signer, size_t signer_size);

}  // namespace plat
