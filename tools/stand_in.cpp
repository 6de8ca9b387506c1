#include "tools/stand_in.h"

#include "tools/affiliate_routes.h"
#include "tools/route_table.h"
#include "tools/update_routes.h"

StandIn::StandIn() {
    server_.set_logger(RequestLog::Print);
    RegisterMisbehaviourRoutes(server_, misbehaviour_);
    RegisterRequestLogRoutes(server_, log_);
    server_.Post("/_control/reset", [this](const httplib::Request&, httplib::Response& res) {
        misbehaviour_.Clear();
        log_.Clear();
        res.set_content("ok\n", "text/plain");
    });

    RouteTable routes(server_, misbehaviour_, log_);
    RegisterAffiliateRoutes(routes);
    RegisterUpdateRoutes(routes);
    // Last, so that a rule can also be set for a path no group serves.
    auto notFound = [](const httplib::Request&, httplib::Response& res) { res.status = 404; };
    routes.Get(".*", notFound);
    routes.Post(".*", notFound);
}

int StandIn::Bind(int port) {
    if (port == 0) return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", port) ? port : -1;
}

bool StandIn::Serve() { return server_.listen_after_bind(); }

void StandIn::Stop() { server_.stop(); }
