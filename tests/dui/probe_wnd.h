#pragma once
// A bare window whose messages go to a function first.
#include <functional>
#include <string>

#include "dui/core/window_wnd.h"

class ProbeWnd : public CWindowWnd {
public:
    explicit ProbeWnd(std::u16string className = u"") : m_className(std::move(className)) {}
    ~ProbeWnd() override { DestroyWindow(); }

    // Returns true when it handled the message and set the result.
    std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> onMessage;
    int finalMessages = 0;

    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        LRESULT result = 0;
        if (onMessage && onMessage(msg, wParam, lParam, result)) return result;
        return CWindowWnd::HandleMessage(msg, wParam, lParam);
    }

protected:
    std::u16string GetWindowClassName() const override { return m_className; }
    void OnFinalMessage(HWND) override { ++finalMessages; }

private:
    std::u16string m_className;
};
