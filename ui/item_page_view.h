#pragma once
// Where item-page answers go: the client area runs them in its tabs; tests record them.
#include <string>

class IItemPageView {
public:
    virtual ~IItemPageView() = default;
    // UI thread. Runs the script in the main frame of the browser's page; nothing when no
    // tab shows that browser any more.
    virtual void RunItemPageScript(int browserId, const std::u16string& script) = 0;
};
