// The shared connections of open database files.
#include "platform/store_connections.h"

#include <map>
#include <mutex>

namespace plat::store {
namespace {

std::mutex connections_mutex;
std::map<std::string, std::weak_ptr<SharedConnection>>& Connections() {
  static std::map<std::string, std::weak_ptr<SharedConnection>> connections;
  return connections;
}

}  // namespace

void FinalizeStatements(StatementCache& statements) {
  for (auto& entry : statements) sqlite3_finalize(entry.second);
  statements.clear();
}

SharedConnection::~SharedConnection() {
  FinalizeStatements(statements);
  sqlite3_close_v2(conn);
}

std::shared_ptr<SharedConnection> ShareConnection(const std::string& file, sqlite3* conn) {
  auto shared = std::make_shared<SharedConnection>(conn);
  std::lock_guard<std::mutex> lock(connections_mutex);
  auto& connections = Connections();
  // forget the files whose last handle closed
  for (auto it = connections.begin(); it != connections.end();)
    it = it->second.expired() ? connections.erase(it) : std::next(it);
  connections[file] = shared;
  return shared;
}

std::shared_ptr<SharedConnection> OpenConnectionOf(const std::string& file) {
  std::lock_guard<std::mutex> lock(connections_mutex);
  auto& connections = Connections();
  auto it = connections.find(file);
  if (it == connections.end()) return nullptr;
  return it->second.lock();
}

}  // namespace plat::store
