/*
 * Hands out libcurl easy handles from a locked stack of idle ones, creates new handles when none
 * is idle, and takes handles back when a Lease ends.
 */
#include "service/internal/curl_handle_pool.h"

CurlHandlePool& CurlHandlePool::Shared() {
    // Allocated once and never deleted, so no static destructor runs for it at exit.
    static CurlHandlePool* pool = new CurlHandlePool;
    return *pool;
}

CurlHandlePool::Lease CurlHandlePool::Acquire() {
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!idle_.empty()) {
            CurlHandle handle = std::move(idle_.back());
            idle_.pop_back();
            return Lease(*this, std::move(handle));
        }
    }
    // Created outside the lock. A null from curl_easy_init still becomes a Lease, and that Lease
    // tests false.
    return Lease(*this, CurlHandle(curl_easy_init()));
}

void CurlHandlePool::GiveBack(CurlHandle handle) {
    if (!handle) return;
    // Options go back to their defaults; live connections and caches stay.
    curl_easy_reset(handle.get());
    std::lock_guard<std::mutex> lock(lock_);
    // Past the cap the handle goes out of scope here, and curl_easy_cleanup closes its
    // connections.
    if (idle_.size() < kMaxIdle) idle_.push_back(std::move(handle));
}
