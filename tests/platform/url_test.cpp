// Remote files: sizes read from picture headers as they arrive, whole files
// block by block, and the statuses of refused schemes, errors, time-outs,
// oversize files and redirect loops, against a local HTTP server.
#include <gtest/gtest.h>

#include <string>

#include "platform/companion.h"
#include "platform/status.h"
#include "tests/platform/http_server.h"
#include "tests/platform/picture_check.h"
#include "tests/platform/scoped_env.h"

using namespace plat;

namespace {

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 16);
  }
  return bytes;
}

// A JPEG whose size comes after a large application segment.
std::string JpegWithLateFrame(int width, int height) {
  std::string jpeg = "\xFF\xD8";
  jpeg += "\xFF\xE1";
  const int app = 30000;
  jpeg += static_cast<char>(app >> 8);
  jpeg += static_cast<char>(app & 0xFF);
  jpeg += std::string(app - 2, 'x');
  jpeg += std::string("\xFF\xC0\x00\x11\x08", 5);
  jpeg += static_cast<char>(height >> 8);
  jpeg += static_cast<char>(height & 0xFF);
  jpeg += static_cast<char>(width >> 8);
  jpeg += static_cast<char>(width & 0xFF);
  jpeg += std::string(200, '\0');  // the rest of the picture does not matter here
  return jpeg;
}

class RemoteFiles : public ::testing::Test {
 protected:
  // No proxy between the tests and their own server. The time limits are
  // generous, so that a loaded machine does not turn a refusal into a time
  // out; the case that tests the time limit sets a short one of its own.
  plat_test::ScopedEnv no_proxy_[4] = {{"http_proxy", nullptr}, {"HTTP_PROXY", nullptr},
                                       {"https_proxy", nullptr}, {"ALL_PROXY", nullptr}};
  plat_test::ScopedEnv timeout_{"TarnoURLTimeout", "60"};
  plat_test::ScopedEnv connect_{"TarnoURLConnectTimeout", "60"};
  plat_test::ScopedEnv max_size_{"TarnoURLMaxSize", "100000"};
};

[[nodiscard]] STATUS Collect(void* ctx, const void* data, uint32_t length) {
  static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), length);
  return NOERROR;
}

[[nodiscard]] STATUS StopAtOnce(void*, const void*, uint32_t) { return 1028; }

TEST_F(RemoteFiles, PictureSizesComeFromTheHeaderAsItArrives) {
  const picture_test::ScratchFolder folder;
  http_test::Response gif{200, {}, picture_test::MakePicture("GIF", 41, 17, folder + "/a.gif")};
  http_test::Response png{200, {}, picture_test::MakePicture("PNG", 300, 2, folder + "/a.png")};
  http_test::Response bmp{200, {}, picture_test::MakePicture("BMP", 5, 6, folder + "/a.bmp")};
  http_test::Response late{200, {}, JpegWithLateFrame(640, 480)};
  late.piece = 1000;  // arrives slowly, in pieces
  late.piece_delay_ms = 2;
  http_test::Response endless{200, {}, JpegWithLateFrame(1, 1) + Pattern(500000)};  // size found early
  endless.send_length = false;  // its whole length would pass the limit
  endless.piece = 4096;
  endless.piece_delay_ms = 5;
  http_test::Server server({{"/a.gif", gif},
                            {"/a.png", png},
                            {"/a.bmp", bmp},
                            {"/late.jpg", late},
                            {"/endless.jpg", endless},
                            {"/moved", {302, {"Location: /a.png"}, ""}},
                            {"/text", {200, {}, "hello, this is no picture"}},
                            {"/short", {200, {}, std::string("\x89PNG\r\n\x1a\n", 8)}}});
  struct Case {
    std::string path;
    STATUS status;
    uint16_t width, height;
  };
  for (const Case& c : std::vector<Case>{{"/a.gif", NOERROR, 41, 17},
                                         {"/a.png", NOERROR, 300, 2},
                                         {"/a.bmp", NOERROR, 5, 6},
                                         {"/late.jpg", NOERROR, 640, 480},
                                         {"/endless.jpg", NOERROR, 1, 1},
                                         {"/moved", NOERROR, 300, 2},
                                         {"/text", ERR_IMAGE_FORMAT, 0, 0},
                                         {"/short", ERR_IMAGE_FORMAT, 0, 0}}) {
    uint16_t width = 7, height = 7;
    EXPECT_EQ(GetImageSizeFromURL(server.Url(c.path).c_str(), &width, &height), c.status) << c.path;
    EXPECT_EQ(width, c.width) << c.path;
    EXPECT_EQ(height, c.height) << c.path;
  }
}

TEST_F(RemoteFiles, WholeFilesArriveBlockByBlock) {
  const std::string body = Pattern(90000);
  http_test::Response streamed{200, {}, body};
  streamed.send_length = false;
  streamed.piece = 7000;
  http_test::Server server({{"/data", {200, {}, body}}, {"/streamed", streamed}, {"/empty", {200, {}, ""}}});
  for (const char* path : {"/data", "/streamed"}) {
    std::string received;
    EXPECT_EQ(GetDataFromURL(server.Url(path).c_str(), Collect, &received), NOERROR) << path;
    EXPECT_TRUE(received == body) << path;
  }
  std::string received;
  EXPECT_EQ(GetDataFromURL(server.Url("/empty").c_str(), Collect, &received), NOERROR);
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(GetDataFromURL(server.Url("/data").c_str(), StopAtOnce, nullptr), 1028);  // the callback's answer
  EXPECT_EQ(GetDataFromURL(server.Url("/data").c_str(), nullptr, nullptr), ERR_BAD_ARGUMENT);
}

TEST_F(RemoteFiles, FailuresGiveTheirStatuses) {
  http_test::Response slow{200, {}, "late"};
  slow.delay_ms = 3000;
  http_test::Response big_streamed{200, {}, Pattern(150000)};
  big_streamed.send_length = false;
  big_streamed.piece = 10000;
  http_test::Server server({{"/slow", slow},
                            {"/big", {200, {}, Pattern(150000)}},
                            {"/big-streamed", big_streamed},
                            {"/gone", {404, {}, "no"}},
                            {"/broken", {500, {}, "no"}},
                            {"/loop", {302, {"Location: /loop"}, ""}},
                            {"/to-file", {302, {"Location: file:///etc/passwd"}, ""}},
                            {"/to-ftp", {302, {"Location: ftp://127.0.0.1/x"}, ""}}});
  struct Case {
    std::string url;
    STATUS status;
    size_t at_most;  // bytes the callback may have received
  };
  const std::vector<Case> cases = {
      {server.Url("/gone"), ERR_URL_HTTP, 0},
      {server.Url("/broken"), ERR_URL_HTTP, 0},
      {server.Url("/slow"), ERR_URL_TIMEOUT, 0},
      {server.Url("/big"), ERR_URL_TOO_LARGE, 0},  // the stated length is refused before any block
      {server.Url("/big-streamed"), ERR_URL_TOO_LARGE, 100000},
      {server.Url("/loop"), ERR_URL_REDIRECTS, 0},
      {server.Url("/to-file"), ERR_URL_SCHEME, 0},
      {server.Url("/to-ftp"), ERR_URL_SCHEME, 0},
      {"file:///etc/passwd", ERR_URL_SCHEME, 0},
      {"ftp://127.0.0.1/x", ERR_URL_SCHEME, 0},
      {"/etc/passwd", ERR_URL_SCHEME, 0},
      {"..\\..\\secret.gif", ERR_URL_SCHEME, 0},
      {"http://", ERR_URL_SCHEME, 0},
      {"", ERR_URL_SCHEME, 0},
      {"https://127.0.0.1:1/closed", ERR_URL_FAILED, 0},
      {"http://127.0.0.1:1/closed", ERR_URL_FAILED, 0},
  };
  for (const Case& c : cases) {
    const plat_test::ScopedEnv limit{"TarnoURLTimeout", c.status == ERR_URL_TIMEOUT ? "1" : "60"};
    std::string received;
    EXPECT_EQ(GetDataFromURL(c.url.c_str(), Collect, &received), c.status) << c.url;
    EXPECT_LE(received.size(), c.at_most) << c.url;
    uint16_t width = 9, height = 9;
    if (c.url.find("/big") == std::string::npos) {
      EXPECT_EQ(GetImageSizeFromURL(c.url.c_str(), &width, &height), c.status) << c.url;
    }
    EXPECT_EQ(width + height, c.url.find("/big") == std::string::npos ? 0 : 18) << c.url;
  }
  EXPECT_EQ(GetImageSizeFromURL(nullptr, nullptr, nullptr), ERR_URL_SCHEME);
}

}  // namespace
