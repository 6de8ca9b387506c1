#pragma once
// What a route group registers its routes with: each route is put behind the test
// controls, so that any of them can be made to misbehave.
#include <httplib.h>

#include <string>

#include "misbehaviour.h"

class RouteTable {
public:
    RouteTable(httplib::Server& server, Misbehaviour& misbehaviour)
        : server_(server), misbehaviour_(misbehaviour) {}

    void Get(const std::string& pattern, httplib::Server::Handler route) {
        server_.Get(pattern, misbehaviour_.Guard(std::move(route)));
    }
    void Post(const std::string& pattern, httplib::Server::Handler route) {
        server_.Post(pattern, misbehaviour_.Guard(std::move(route)));
    }

private:
    httplib::Server& server_;
    Misbehaviour& misbehaviour_;
};
