// Throwaway Ed25519 keys for the tests of hotspot signing: written into the
// running test's data directory and named by its HotspotSigningKey setting.
#pragma once
#include <string>

namespace testsupport {

// Two distinct test keys (0 and 1) in PEM form, and a key of another kind
// (an X25519 key, which cannot sign).
std::string TestSigningKeyPem(int which);
std::string TestNonSigningKeyPem();

// Writes the PEM text to `file_name` in the data directory and points the
// setting at it (a relative name, as an administrator would write it).
void InstallSigningKey(const std::string& data_dir, const std::string& pem,
                       const std::string& file_name = "signer.pem");
// Removes the setting.
void RemoveSigningKey();

}  // namespace testsupport
