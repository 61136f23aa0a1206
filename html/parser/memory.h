// The parser's memory. Every block of the HTML parser (dictionary entries,
// nodes, attribute records, texts, the lexer's buffers, the streams) comes
// from the ordinary heap through these routines and goes back one by one;
// none comes from the session's pool.
//
// A block taken while a parser operation runs (RunHtmlParserOperation) is
// tracked by that operation until it ends: when the operation is abandoned
// after a fatal error, every block it took and did not give back is freed,
// so an abandoned parse leaves nothing behind. Blocks that must outlive any
// parse (option texts) are taken with HtmlAllocLasting.
#pragma once
#include <cstddef>
#include <cstdint>

// A block of `size` bytes. When the heap has none: the fatal-error path
// ("Out of memory!"), which abandons the running operation.
void* HtmlAlloc(uint32_t size);
// The block resized, its contents kept; a null block is HtmlAlloc.
void* HtmlRealloc(void* block, uint32_t size);
// Gives a block back; null is ignored.
void HtmlFree(void* block);
// As HtmlAlloc, for a block that an abandoned operation must not free.
void* HtmlAllocLasting(uint32_t size);

// Blocks of this thread's parser that are not given back yet, the bytes they hold,
// and the most they held since the last reset of the peak.
size_t HtmlLiveBlockCount();
uint64_t HtmlLiveBytes();
uint64_t HtmlPeakBytes();
void HtmlResetPeakBytes();

// Test hook: after `successes` more allocations succeed, the next one fails
// (once); a negative value turns the hook off.
void HtmlFailAllocationAfter(int64_t successes);

// The operation's bookkeeping (used by the runtime).
void BeginTrackingHtmlBlocks();
// Stops tracking: keeps the blocks (success) or frees them (abandoned).
void EndTrackingHtmlBlocks(bool free_blocks);
bool TrackingHtmlBlocks();
