#pragma once
// The stand-in service as its own process on 127.0.0.1 and a free port, ended with the
// object; its test controls through small helpers.
#include <sys/types.h>

#include <string>
#include <thread>

class StandInProcess {
public:
    StandInProcess();
    ~StandInProcess();
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    int port() const { return port_; }
    std::u16string HostText() const;
    // POST /_control/misbehave with the form text ("path=/x&status=404"); true on success.
    bool Misbehave(const std::string& form);
    void Reset();
    // The JSON array of the requests seen since the last reset.
    std::string Requests();

private:
    void Stop();

    pid_t pid_ = -1;
    std::thread drain_;
    int port_ = 0;
};
