/*
 * Keeps the account's id, token, session and last refresh tick in one record behind one mutex.
 * Each accessor holds the lock for a single read or write, so readers get copies and a refresh
 * claim is checked and recorded in one step.
 */
#include "service/account_state.h"

#include <mutex>
#include <optional>

CGuardedText g_strPid;

namespace {

struct AccountState {
    int64_t serviceUserId = 0;
    std::u16string apiToken;
    SessionInfo session;
    // Empty until the first refresh, so that a first refresh at tick 0 still runs.
    std::optional<uint32_t> lastRefreshTick;
};

std::mutex g_accountLock;
AccountState g_account;

}  // namespace

void SetServiceUserId(int64_t id) {
    std::lock_guard<std::mutex> lock(g_accountLock);
    g_account.serviceUserId = id;
}

int64_t ServiceUserId() {
    std::lock_guard<std::mutex> lock(g_accountLock);
    return g_account.serviceUserId;
}

std::u16string ApiToken() {
    std::lock_guard<std::mutex> lock(g_accountLock);
    return g_account.apiToken;
}

SessionInfo CurrentSession() {
    std::lock_guard<std::mutex> lock(g_accountLock);
    return g_account.session;
}

std::u16string SessionKey() {
    std::lock_guard<std::mutex> lock(g_accountLock);
    return g_account.session.sessionKey;
}

void StoreSession(const SessionInfo& session) {
    std::lock_guard<std::mutex> lock(g_accountLock);
    g_account.session = session;
}

void SetAlimamaMemberId(int64_t id) {
    std::lock_guard<std::mutex> lock(g_accountLock);
    // Changes only the member id and leaves the rest of the stored session as it is.
    g_account.session.alimamaMemberId = id;
}

bool ClaimRefreshTick(uint32_t now) {
    std::lock_guard<std::mutex> lock(g_accountLock);
    // An empty optional never equals `now`, so the first claim succeeds even at tick 0; a second
    // claim at the same tick returns false.
    if (g_account.lastRefreshTick == now) return false;
    g_account.lastRefreshTick = now;
    return true;
}
