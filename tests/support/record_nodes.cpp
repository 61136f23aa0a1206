/*
 * Copies stored records into nodes joined both ways through prev and next, numbered from 1. The
 * list owns the nodes and their bytes, so a node's pointers are good only while the list lives.
 */
#include "tests/support/record_nodes.h"

#include <cstring>

namespace testsupport {

// The bytes 85 FF give 0xFF85, while 81 02 gives 0x81; fewer than two bytes give 0.
uint16_t NodeSignatureOf(const Bytes& record) {
  if (record.size() < 2) return 0;
  const uint8_t low = record[0], high = record[1];
  // A byte header holds its length in the high byte: any value but 0x00 and 0xFF.
  return high == 0xFF ? uint16_t(0xFF00 | low) : low;
}

cdrecord_info* RecordNodeList::Add(const Bytes& record, uint16_t signature) {
  auto node = std::make_unique<cdrecord_info>();
  std::unique_ptr<uint8_t[]> data(new uint8_t[record.size()]);
  if (!record.empty()) std::memcpy(data.get(), record.data(), record.size());
  node->record_type = record.size() >= 2 ? NodeSignatureOf(record) : signature;
  node->record_length = uint32_t(record.size());
  node->record_number = uint32_t(nodes_.size() + 1);
  node->data = data.get();
  // Nodes are allocated singly, so these links hold when the vector grows.
  if (!nodes_.empty()) {
    node->prev = nodes_.back().get();
    nodes_.back()->next = node.get();
  }
  nodes_.push_back(std::move(node));
  data_.push_back(std::move(data));
  return nodes_.back().get();
}

size_t RecordNodeList::IndexOf(const cdrecord_info* node) const {
  for (size_t i = 0; i < nodes_.size(); ++i)
    if (nodes_[i].get() == node) return i;
  return nodes_.size();
}

}  // namespace testsupport
