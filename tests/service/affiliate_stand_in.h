#pragma once
// The real PelloraStandIn, started once per test binary, seen as the affiliate service.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/stand_in_process.h"

struct ReceivedRequest {
    std::string method;
    std::string path;
    int status = 0;
    std::string body;
};

class AffiliateStandIn {
public:
    void Start() { process_ = std::make_unique<StandInProcess>(); }
    void Stop() { process_.reset(); }
    int port() const { return process_->port(); }

    // Points the client at the stand-in: session server, /v1 as primary, /v2 as fallback.
    void UseAsService() const;
    void Reset() const;
    void Misbehave(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& fields) const;
    void ExpireSession() const;
    std::vector<ReceivedRequest> Requests() const;
    // How many requests the stand-in received for the path.
    int CountOf(const std::string& path) const;

private:
    std::unique_ptr<StandInProcess> process_;
};

// The one started for this test binary.
AffiliateStandIn& TheStandIn();
