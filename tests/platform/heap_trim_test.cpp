// Freed heap memory goes back to the system once asked for, without the caller waiting.
#include "platform/heap_trim.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

namespace {

constexpr long kMiB = 1024 * 1024;

long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

TEST(HeapTrim, FreedBlocksGoBackAfterTheCall) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator, not the system's heap, holds the blocks";
#endif
    // 200 MiB of small blocks below one that stays: freed, the heap cannot give their room back
    // by shrinking its end, and keeps it.
    constexpr std::size_t kBlock = 2048;
    std::vector<void*> blocks(200 * kMiB / kBlock);
    for (void*& block : blocks) {
        block = std::malloc(kBlock);
        std::memset(block, 1, kBlock);
    }
    void* keeper = std::malloc(kBlock);
    std::memset(keeper, 1, kBlock);
    const long withBlocks = ResidentBytes();
    for (void* block : blocks) std::free(block);
    const long afterFree = ResidentBytes();
    ASSERT_GT(afterFree, withBlocks - 20 * kMiB) << "the heap gave the blocks back by itself";

    ReturnFreeHeapSoon(std::chrono::milliseconds(50));
    bool returned = false;
    for (int i = 0; i < 1000 && !returned; ++i) {
        returned = ResidentBytes() < afterFree - 150 * kMiB;
        if (!returned) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(returned) << "still " << ResidentBytes() / kMiB << " MiB resident";
    std::free(keeper);
}

}  // namespace
