// Test helper: a small HTTP/1.0 server on 127.0.0.1 (an ephemeral port),
// answering from a table of paths, for the remote-file tests. It stops, and
// closes every connection, when destroyed.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace http_test {

struct Response {
  int code = 200;
  std::vector<std::string> headers;  // "Name: value"
  std::string body;
  bool send_length = true;           // a Content-Length header
  int delay_ms = 0;                  // before anything is sent
  size_t piece = 0;                  // send the body in pieces of this size (0: at once)
  int piece_delay_ms = 0;
};

class Server {
 public:
  explicit Server(std::map<std::string, Response> routes);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;
  std::string Url(const std::string& path) const;
  int requests() const { return requests_; }

 private:
  void Serve();
  void Answer(int client);

  std::map<std::string, Response> routes_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
  std::vector<std::thread> clients_;
};

}  // namespace http_test
