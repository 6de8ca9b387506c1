#pragma once
// Easy handles kept between requests, so that a request reuses the connection an earlier one
// left open to the same host (libcurl keeps live connections, DNS answers and TLS sessions in
// the handle). A handle serves one transfer of one thread at a time.
#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <vector>

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlCleanup>;

class CurlHandlePool {
public:
    // Gives its handle back to the pool, reset to its defaults, when it goes.
    class Lease {
    public:
        Lease(CurlHandlePool& pool, CurlHandle handle) : pool_(pool), handle_(std::move(handle)) {}
        ~Lease() { pool_.GiveBack(std::move(handle_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;

        CURL* get() const { return handle_.get(); }
        explicit operator bool() const { return handle_ != nullptr; }

    private:
        CurlHandlePool& pool_;
        CurlHandle handle_;
    };

    // The pool of the whole process; it lives until the process ends, so that a worker still
    // running at exit never finds it gone.
    static CurlHandlePool& Shared();

    // An idle handle, or a new one when none is idle; null only when libcurl has no memory.
    Lease Acquire();

private:
    // Handles beyond this many are closed when given back: a burst of parallel requests leaves
    // no crowd of idle connections behind.
    static constexpr std::size_t kMaxIdle = 4;

    void GiveBack(CurlHandle handle);

    std::mutex lock_;
    std::vector<CurlHandle> idle_;
};
