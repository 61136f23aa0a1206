#include "tests/support/signing_key.h"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/hotspot_sign.h"

namespace testsupport {

std::string TestSigningKeyPem(int which) {
  return which == 0 ? "-----BEGIN PRIVATE KEY-----\n"
                      "MC4CAQAwBQYDK2VwBCIEIEHhvH0tD/ElK+AvzMJK7lF+bp/3OijrmUTVmsMD9uEB\n"
                      "-----END PRIVATE KEY-----\n"
                    : "-----BEGIN PRIVATE KEY-----\n"
                      "MC4CAQAwBQYDK2VwBCIEIHnVnGheizjs9KYGOx4HTU/vUEmhcLlkg8ydIGDkZ3U6\n"
                      "-----END PRIVATE KEY-----\n";
}

std::string TestNonSigningKeyPem() {
  return "-----BEGIN PRIVATE KEY-----\n"
         "MC4CAQAwBQYDK2VuBCIEINh+R0ep82K9JWHC3StJLyJGgeEUEUGjkbrCujohdb5+\n"
         "-----END PRIVATE KEY-----\n";
}

void InstallSigningKey(const std::string& data_dir, const std::string& pem, const std::string& file_name) {
  std::ofstream(data_dir + "/" + file_name, std::ios::binary) << pem;
  EXPECT_EQ(plat::EnvSetString(plat::kSigningKeySetting, file_name.c_str()), 0);
}

void RemoveSigningKey() { EXPECT_EQ(plat::EnvSetString(plat::kSigningKeySetting, nullptr), 0); }

}  // namespace testsupport
