#pragma once
// The native side of the "v8/app" extension: app.jsInvokeCPlusPlus(a, b).
#include <functional>
#include <string>

#include "engine/cef_v8.h"

// Shows text with a caption and one OK button; returns when the user has closed it.
using ScriptMessageBox =
    std::function<void(const std::u16string& text, const std::u16string& caption)>;

class CCEFV8HandlerEx : public CefV8Handler {
public:
    explicit CCEFV8HandlerEx(ScriptMessageBox showMessage);

    // Two arguments: shows "jsInvokeCPlusPlus(a,b)" (a non-string shows as empty text) and
    // returns 0 once the box is closed. Any other count returns 2 and shows nothing. While a
    // box is open (of any page) the call is not handled and shows nothing.
    bool Execute(const std::u16string& name, const CefV8ValueList& arguments, CefV8Value& retval,
                 std::u16string& exception) override;

private:
    ScriptMessageBox showMessage_;
};
