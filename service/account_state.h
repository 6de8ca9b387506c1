#pragma once
// The user's standing at the affiliate service. The session thread and refreshes on the UI
// thread write it while requests read it: every access takes one lock, reads return copies.
#include <cstdint>
#include <string>

#include "service/guarded_text.h"

// What a successful session query returns.
struct SessionInfo {
    std::u16string sessionKey;  // sent with every link conversion
    std::u16string taobaoUserId;
    std::u16string taobaoUserNick;
    std::u16string sessionExpireTime;  // kept, not acted on
    int64_t alimamaMemberId = 0;
};

// The user's id at the service (the session thread sets 2).
void SetServiceUserId(int64_t id);
int64_t ServiceUserId();
// Sent as "token"; nothing assigns it, so it stays empty.
std::u16string ApiToken();

SessionInfo CurrentSession();
std::u16string SessionKey();
void StoreSession(const SessionInfo& session);
void SetAlimamaMemberId(int64_t id);

// Records `now` as the start of a refresh and returns true, unless a refresh already
// started at this very tick-count value.
bool ClaimRefreshTick(uint32_t now);

// The promotion slot (PID) that link conversion converts for; set by the session thread.
extern CGuardedText g_strPid;
