// The shared connections of open database files.
#include "platform/store_connections.h"

#include <map>
#include <mutex>

namespace plat::store {
namespace {

std::mutex connections_mutex;
std::map<std::string, std::weak_ptr<sqlite3>>& Connections() {
  static std::map<std::string, std::weak_ptr<sqlite3>> connections;
  return connections;
}

void CloseConnection(sqlite3* conn) { sqlite3_close_v2(conn); }

}  // namespace

std::shared_ptr<sqlite3> ShareConnection(const std::string& file, sqlite3* conn) {
  std::shared_ptr<sqlite3> shared(conn, CloseConnection);
  std::lock_guard<std::mutex> lock(connections_mutex);
  auto& connections = Connections();
  // forget the files whose last handle closed
  for (auto it = connections.begin(); it != connections.end();)
    it = it->second.expired() ? connections.erase(it) : std::next(it);
  connections[file] = shared;
  return shared;
}

std::shared_ptr<sqlite3> OpenConnectionOf(const std::string& file) {
  std::lock_guard<std::mutex> lock(connections_mutex);
  auto& connections = Connections();
  auto it = connections.find(file);
  if (it == connections.end()) return nullptr;
  return it->second.lock();
}

}  // namespace plat::store
