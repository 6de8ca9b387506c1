#pragma once
// The real PelloraStandIn, started once per test binary on a free port of 127.0.0.1, and
// its test controls.
#include <sys/types.h>

#include <string>
#include <thread>
#include <vector>

struct ReceivedRequest {
    std::string method;
    std::string path;
    int status = 0;
    std::string body;
};

class StandInProcess {
public:
    // Starts the program and waits (bounded) for it to say where it listens.
    bool Start();
    void Stop();
    int port() const { return port_; }

    // Points the client at the stand-in: session server, /v1 as primary, /v2 as fallback.
    void UseAsService() const;
    // Drops every rule and the request log.
    void Reset() const;
    // Sets a rule (see the stand-in's misbehaviour.h): pairs of field name and value.
    void Misbehave(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& fields) const;
    void ExpireSession() const;
    std::vector<ReceivedRequest> Requests() const;
    // How many requests the stand-in received for the path.
    int CountOf(const std::string& path) const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    int output_ = -1;
    std::thread drain_;
};

// The one started for this test binary.
StandInProcess& TheStandIn();
