#pragma once
// The stand-in service as its own process on 127.0.0.1 and a free port, ended with the
// object, and its test controls.
#include <sys/types.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

class StandInProcess {
public:
    // Starts the program and waits (bounded) for it to say where it listens; throws when
    // it does not.
    StandInProcess();
    ~StandInProcess();
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    int port() const { return port_; }
    // "127.0.0.1:<port>"
    std::u16string HostText() const;

    // Sets a rule (see the stand-in's misbehaviour.h) from form text ("path=/x&status=404")
    // or from pairs of field name and value; true when the stand-in took it.
    bool Misbehave(const std::string& form) const;
    bool Misbehave(const std::string& path,
                   const std::vector<std::pair<std::string, std::string>>& fields) const;
    // Drops every rule and the request log.
    bool Reset() const;
    bool ExpireSession() const;
    // Every link conversion fails for the cause (see the stand-in's conversion_failures.h), or
    // only the next `times` ones.
    bool FailConversion(const std::string& cause, int times = 0) const;
    // The requests received and not yet answered; -1 when the stand-in did not say.
    int Running() const;
    // The JSON array of the requests seen since the last reset.
    std::string Requests() const;

private:
    void Stop();

    pid_t pid_ = -1;
    std::thread drain_;
    int port_ = 0;
};
