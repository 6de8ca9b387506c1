/*
 * Keeps one text under the name "myval". Any other name is not handled, and both methods return
 * false for it.
 */
#include "engine/my_v8_accessor.h"

bool MyV8Accessor::Get(const std::u16string& name, CefV8Value& retval, std::u16string&) {
    if (name != u"myval") return false;
    retval = myval_;
    return true;
}

bool MyV8Accessor::Set(const std::u16string& name, const CefV8Value& value,
                       std::u16string& exception) {
    if (name != u"myval") return false;
    if (IsString(value)) {
        myval_ = StringValue(value);
    } else {
        // The exception makes the script's assignment throw, and the stored text stays unchanged.
        exception = u"Invalid value type";
    }
    return true;
}
