// A session with one item that counts as connected: enough to define chunks.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/model/chunk_context.h"

class ChunkTest : public ::testing::Test {
 protected:
  ChunkTest() : item_(new KavelRTItem(&session_)) { item_->IsConnected = 1; }

  // The chunks on the session's list, head first.
  std::vector<KavelRTChunk*> LiveChunks() {
    std::vector<KavelRTChunk*> chunks;
    for (KavelRTChunk* c = session_.LiveChunks; c; c = c->Next) chunks.push_back(c);
    return chunks;
  }
  bool IsLive(KavelRTChunk* chunk) {
    for (KavelRTChunk* c : LiveChunks())
      if (c == chunk) return true;
    return false;
  }

  RAZAviZiredod session_;
  KavelRTItem* item_;  // deleted with the session
};
