// Built into the engine tests under AddressSanitizer only. Qt WebEngine 6.4 deletes one of
// its own objects with the size of another type when it tears a page down; the sanitizer
// cannot suppress that check by file, so this binary (and the engine processes it starts as
// itself) turns it off. The options in ASAN_OPTIONS still apply on top.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
