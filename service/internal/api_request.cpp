/*
 * Both tries go through one client and one response object, so the fallback try writes over
 * whatever the primary try left there. Each URL is the configured base string with `path` appended
 * unchanged.
 */
#include "service/internal/api_request.h"

#include "service/service_endpoints.h"

bool PostToApiBases(std::u16string_view path, std::u16string_view body,
                    bool (*usable)(const HttpResponse& response), HttpResponse& response) {
    CHttpClient client;
    if (client.Post(PrimaryApiBase() + std::u16string(path), body, response) && usable(response)) {
        return true;
    }
    return client.Post(FallbackApiBase() + std::u16string(path), body, response);
}
