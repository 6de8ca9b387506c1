#pragma once
// The stand-in for the maker's services: one HTTP server on 127.0.0.1 with every route
// group, the test controls and the request log.
#include <httplib.h>

#include "tools/misbehaviour.h"
#include "tools/request_log.h"

class StandIn {
public:
    // Without `keepConnections` every answer closes its connection, as a server without
    // keep-alive does.
    explicit StandIn(bool keepConnections = true);
    // Binds 127.0.0.1 on the port (0 picks a free one); the port, or -1 when it is taken.
    int Bind(int port);
    // Serves on the bound port until Stop; false when it could not.
    bool Serve();
    void Stop();

private:
    httplib::Server server_;
    Misbehaviour misbehaviour_;
    RequestLog log_;
};
