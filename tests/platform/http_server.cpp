/*
 * Answers HTTP requests on the loopback address from a fixed table of paths. The constructor opens
 * the listening socket and starts a thread that accepts connections; each connection gets a thread
 * of its own, which reads the request head, looks up the path and writes the reply. The destructor
 * sets an atomic stop flag that the loops test between short waits, so the joins that follow end
 * soon. The table is only read once the threads run and so needs no lock.
 */
#include "tests/platform/http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace http_test {
namespace {

void SendAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // A peer that has hung up gives an error here; without MSG_NOSIGNAL the SIGPIPE would end the
    // test process. One send may take only part of the data, hence the loop.
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

Server::Server(std::map<std::string, Response> routes) : routes_(std::move(routes)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname reads the choice back, so it has to
  // come after bind.
  address.sin_port = 0;
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener_, 16);
  socklen_t length = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

Server::~Server() {
  stop_ = true;
  // The accepting thread is joined first because it alone adds to clients_; after that the vector
  // no longer changes and can be walked. The listener is closed last, since Serve polls it until
  // it ends.
  thread_.join();
  for (std::thread& client : clients_) client.join();
  close(listener_);
}

std::string Server::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void Server::Serve() {
  while (!stop_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, 50) <= 0) continue;
    int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    ++requests_;
    clients_.emplace_back([this, client] {
      Answer(client);
      close(client);
    });
  }
}

void Server::Answer(int client) {
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    pollfd readable{client, POLLIN, 0};
    if (stop_ || poll(&readable, 1, 100) < 0) return;
    if (!(readable.revents & POLLIN)) continue;
    ssize_t n = recv(client, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    request.append(buffer, static_cast<size_t>(n));
  }
  // For "GET /a HTTP/1.0" start is 4 and end is 6, which gives "/a".
  const size_t start = request.find(' ') + 1, end = request.find(' ', start);
  const std::string path = request.substr(start, end - start);
  auto found = routes_.find(path);
  Response response = found != routes_.end() ? found->second : Response{404, {}, "not here"};
  // Waiting in slices of 20 ms lets a stop cut a long delay short; a delay of 50 takes three
  // slices.
  for (int waited = 0; waited < response.delay_ms && !stop_; waited += 20) Sleep(20);
  if (stop_) return;
  std::string head = "HTTP/1.0 " + std::to_string(response.code) + " X\r\nConnection: close\r\n";
  for (const std::string& header : response.headers) head += header + "\r\n";
  if (response.send_length) head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  head += "\r\n";
  SendAll(client, head.data(), head.size());
  // Without a piece size the step is longer than the body, so one pass sends it whole. A body of
  // 10 bytes with pieces of 4 goes out as 4, 4 and 2.
  const size_t piece = response.piece ? response.piece : response.body.size() + 1;
  for (size_t offset = 0; offset < response.body.size() && !stop_; offset += piece) {
    SendAll(client, response.body.data() + offset, std::min(piece, response.body.size() - offset));
    if (response.piece_delay_ms) Sleep(response.piece_delay_ms);
  }
}

}  // namespace http_test
