/*
 * Records a context's globals in the order they are set. An object global stores an index into
 * accessors_, which owns the accessor, and accessor() turns that index back into a pointer.
 */
#include "engine/cef_v8.h"

void CefV8Context::SetGlobalValue(const std::u16string& name, CefV8Value value) {
    globals_.push_back(Global{name, std::move(value), -1, {}});
}

void CefV8Context::SetGlobalObject(const std::u16string& name,
                                   std::unique_ptr<CefV8Accessor> accessor,
                                   std::vector<std::u16string> properties) {
    accessors_.push_back(std::move(accessor));
    // The index is taken after the push, so the first accessor gets 0.
    globals_.push_back(
        Global{name, {}, static_cast<int>(accessors_.size()) - 1, std::move(properties)});
}

CefV8Accessor* CefV8Context::accessor(int index) const {
    // Returns null for -1 (a plain value) or any index past the end.
    if (index < 0 || static_cast<size_t>(index) >= accessors_.size()) return nullptr;
    return accessors_[index].get();
}
