#pragma once
// What the signed requests of the affiliate service share.
#include <string>
#include <string_view>

#include "service/http_client.h"

// Sent as "appkey" with every request.
inline constexpr char16_t kAppKey[] = u"pkpmzes";

// Posts `body` to the primary API base + `path`. When that transfer fails or `usable`
// rejects its answer, posts the same body to the fallback API base + `path` with the same
// client and response; that answer is taken as it is. Returns whether the last transfer
// succeeded.
bool PostToApiBases(std::u16string_view path, std::u16string_view body,
                    bool (*usable)(const HttpResponse& response), HttpResponse& response);
