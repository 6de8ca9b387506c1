#include "tools/stand_in.h"

#include "tools/affiliate_routes.h"
#include "tools/conversion_failures.h"
#include "tools/list_pages.h"
#include "tools/route_table.h"
#include "tools/sample_pages.h"
#include "tools/update_routes.h"

namespace {

constexpr std::size_t kWorkers = 32;

}  // namespace

StandIn::StandIn(bool keepConnections) {
    server_.set_logger(RequestLog::Print);
    // As a real service does, connections stay open for the next request; a worker serves each
    // open connection, so there are enough for the engine's and the client's at once.
    server_.set_keep_alive_max_count(keepConnections ? 1000 : 1);
    // An answer goes out at once, not after the client's delayed acknowledgement of its header.
    server_.set_tcp_nodelay(true);
    server_.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
    RegisterMisbehaviourRoutes(server_, misbehaviour_);
    RegisterConversionFailureRoutes(server_, misbehaviour_);
    RegisterRequestLogRoutes(server_, log_);
    server_.Post("/_control/reset", [this](const httplib::Request&, httplib::Response& res) {
        misbehaviour_.Clear();
        log_.Clear();
        res.set_content("ok\n", "text/plain");
    });

    RouteTable routes(server_, misbehaviour_, log_);
    RegisterAffiliateRoutes(routes);
    RegisterSamplePageRoutes(routes);
    RegisterListPageRoutes(routes);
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
