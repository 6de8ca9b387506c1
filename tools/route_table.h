#pragma once
// What a route group registers its routes with: each route is put behind the test
// controls, so that any of them can be made to misbehave, and recorded in the request log.
#include <httplib.h>

#include <string>

#include "tools/misbehaviour.h"
#include "tools/request_log.h"

class RouteTable {
public:
    RouteTable(httplib::Server& server, Misbehaviour& misbehaviour, RequestLog& log)
        : server_(server), misbehaviour_(misbehaviour), log_(log) {}

    void Get(const std::string& pattern, httplib::Server::Handler route) {
        server_.Get(pattern, Wrap(std::move(route)));
    }
    void Post(const std::string& pattern, httplib::Server::Handler route) {
        server_.Post(pattern, Wrap(std::move(route)));
    }

private:
    httplib::Server::Handler Wrap(httplib::Server::Handler route) {
        return [guarded = misbehaviour_.Guard(std::move(route)), &log = log_](
                   const httplib::Request& req, httplib::Response& res) {
            const int64_t received = log.Received();
            guarded(req, res);
            log.Record(req, res, received);
        };
    }

    httplib::Server& server_;
    Misbehaviour& misbehaviour_;
    RequestLog& log_;
};
