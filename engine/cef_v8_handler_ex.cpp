#include "engine/cef_v8_handler_ex.h"

#include "platform/format.h"

CCEFV8HandlerEx::CCEFV8HandlerEx(ScriptMessageBox showMessage)
    : showMessage_(std::move(showMessage)) {}

bool CCEFV8HandlerEx::Execute(const std::u16string& name, const CefV8ValueList& arguments,
                              CefV8Value& retval, std::u16string&) {
    if (name != u"jsInvokeCPlusPlus") return false;
    if (arguments.size() != 2) {
        retval = 2;
        return true;
    }
    // One box at a time: a page cannot pile boxes up behind the one the user is reading.
    static bool showing = false;
    if (showing) return false;
    // The text went through a buffer of 1024 bytes: at most 511 wide characters.
    const std::u16string text = FormatWide(511, u"jsInvokeCPlusPlus(%s,%s)",
                                           StringValue(arguments[0]), StringValue(arguments[1]));
    showing = true;
    showMessage_(text, u"jsInvokeCPlusPlus");
    showing = false;
    retval = 0;
    return true;
}
