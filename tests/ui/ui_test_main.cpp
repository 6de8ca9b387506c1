#include "dui/resources/resource_manager.h"
#include "service/service_endpoints.h"
#include "tests/engine/engine_test_support.h"

int main(int argc, char** argv) {
    EngineTestMain(argc, argv, [] {
        // The frame's session query must not leave the machine: nothing listens on port 1.
        SetServiceEndpoints(u"127.0.0.1:1", u"127.0.0.1:1/v1", u"127.0.0.1:1/v2");
        LoadSkinResource(103);
    });
}
