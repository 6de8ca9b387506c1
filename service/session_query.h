#pragma once
// The user's Taobao/Alimama authorisation session at the affiliate service.
#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "service/api_status.h"

// Asks the session server for the service user's session. The out values are written
// only on success (code 0).
ApiStatus QuerySession(std::u16string& sessionKey, std::u16string& taobaoUserId,
                       std::u16string& taobaoUserNick, std::u16string& sessionExpireTime,
                       int64_t& alimamaMemberId);

// The session server's answer body (UTF-8) read into the out values, written only on
// success (code 0).
ApiStatus ReadSessionAnswer(const std::string& body, std::u16string& sessionKey,
                            std::u16string& taobaoUserId, std::u16string& taobaoUserNick,
                            std::u16string& sessionExpireTime, int64_t& alimamaMemberId);

// Runs QuerySession into the account state, at most once per tick-count value; on failure
// the previous values stay. Safe to call from several threads.
void RefreshSession(uint32_t (*tickCount)() = GetTickCount);
