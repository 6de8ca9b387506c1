#pragma once
// The script side of the engine as the native code sees it: values that cross between page
// script and native code, native functions of an extension, and accessor objects.
#include <memory>
#include <string>
#include <variant>
#include <vector>

// undefined (and every value the native side cannot hold), bool, int, double or string.
using CefV8Value = std::variant<std::monostate, bool, int, double, std::u16string>;
using CefV8ValueList = std::vector<CefV8Value>;

inline bool IsString(const CefV8Value& value) {
    return std::holds_alternative<std::u16string>(value);
}
// The text of a string value; empty for every other value.
inline std::u16string StringValue(const CefV8Value& value) {
    const auto* text = std::get_if<std::u16string>(&value);
    return text ? *text : std::u16string();
}

// The native functions of an extension. Runs on the UI thread while the calling script waits.
class CefV8Handler {
public:
    virtual ~CefV8Handler() = default;
    // True when the call was handled; a non-empty exception is thrown in the script.
    virtual bool Execute(const std::u16string& name, const CefV8ValueList& arguments,
                         CefV8Value& retval, std::u16string& exception) = 0;
};

// Reads and writes the accessor properties of one script object.
class CefV8Accessor {
public:
    virtual ~CefV8Accessor() = default;
    virtual bool Get(const std::u16string& name, CefV8Value& retval, std::u16string& exception) = 0;
    virtual bool Set(const std::u16string& name, const CefV8Value& value,
                     std::u16string& exception) = 0;
};

// One script context (one document of one frame): what its global object receives when it is
// created, and the accessors of its objects, which live as long as the context's page.
class CefV8Context {
public:
    struct Global {
        std::u16string name;
        CefV8Value value;                        // for a plain value
        int accessorObject = -1;                 // index into the accessors, or -1
        std::vector<std::u16string> properties;  // accessor properties of that object
    };

    void SetGlobalValue(const std::u16string& name, CefV8Value value);
    // A global object whose listed properties are read and written through the accessor.
    void SetGlobalObject(const std::u16string& name, std::unique_ptr<CefV8Accessor> accessor,
                         std::vector<std::u16string> properties);

    const std::vector<Global>& globals() const { return globals_; }
    // Null for an index that no object of this context has.
    CefV8Accessor* accessor(int index) const;

private:
    std::vector<Global> globals_;
    std::vector<std::unique_ptr<CefV8Accessor>> accessors_;
};
