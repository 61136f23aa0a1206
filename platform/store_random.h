// Random bits for the store's replica, database and originator IDs.
#pragma once
#include <cstdint>

namespace plat::store {

// 64 random bits (a seeded generator; never all zero).
uint64_t RandomBits64();

}  // namespace plat::store
