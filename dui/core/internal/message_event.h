#pragma once
// A window message on its way to the UI thread. Internal to the toolkit.
#include <QEvent>
#include <future>
#include <memory>

#include "dui/core/win_types.h"
#include "dui/core/window_api.h"

namespace dui {

inline const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::User + 0x400);

class MessageEvent : public QEvent {
public:
    // With a reply, a sender on another thread waits for it; an event that is dropped unhandled
    // (its window went away) answers 0 so that the sender never hangs, and frees its arguments
    // through drop.
    MessageEvent(UINT uMsg, WPARAM wp, LPARAM lp,
                 std::shared_ptr<std::promise<LRESULT>> reply = {}, MessageDrop drop = nullptr)
        : QEvent(kMessageEventType),
          msg(uMsg),
          wParam(wp),
          lParam(lp),
          m_reply(std::move(reply)),
          m_drop(drop) {}
    ~MessageEvent() override {
        Answer(0);
        if (m_drop) m_drop(wParam, lParam);
    }
    MessageEvent(const MessageEvent&) = delete;
    MessageEvent& operator=(const MessageEvent&) = delete;

    // The window's handler gets the message and, with it, its arguments.
    void HandOver() { m_drop = nullptr; }
    void Answer(LRESULT result) {
        if (m_reply) m_reply->set_value(result);
        m_reply.reset();
    }

    const UINT msg;
    const WPARAM wParam;
    const LPARAM lParam;

private:
    std::shared_ptr<std::promise<LRESULT>> m_reply;
    MessageDrop m_drop;
};

}  // namespace dui
