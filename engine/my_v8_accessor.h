#pragma once
// The accessor behind myobject.myval: one text per script context, empty at first.
#include <string>

#include "engine/cef_v8.h"

class MyV8Accessor : public CefV8Accessor {
public:
    bool Get(const std::u16string& name, CefV8Value& retval, std::u16string& exception) override;
    // A value that is not a string throws "Invalid value type" and keeps the text.
    bool Set(const std::u16string& name, const CefV8Value& value,
             std::u16string& exception) override;

private:
    std::u16string myval_;
};
