// The shared connections of open database files.
#include "platform/store_connections.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace plat::store {
namespace {

// A number of the calling thread that no other thread of the process ever
// has, not even one started after this one ended (thread IDs are reused).
uint64_t ThreadNumber() {
  static std::atomic<uint64_t> next{1};
  thread_local const uint64_t number = next.fetch_add(1, std::memory_order_relaxed);
  return number;
}

using ConnectionKey = std::pair<std::string, uint64_t>;  // file, thread number

std::mutex connections_mutex;
std::map<ConnectionKey, std::weak_ptr<SharedConnection>>& Connections() {
  static std::map<ConnectionKey, std::weak_ptr<SharedConnection>> connections;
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
  connections[ConnectionKey(file, ThreadNumber())] = shared;
  return shared;
}

std::shared_ptr<SharedConnection> OpenConnectionOf(const std::string& file) {
  std::lock_guard<std::mutex> lock(connections_mutex);
  auto& connections = Connections();
  auto it = connections.find(ConnectionKey(file, ThreadNumber()));
  if (it == connections.end()) return nullptr;
  return it->second.lock();
}

}  // namespace plat::store
