#pragma once
// Every command of the browser window in one table: what it is, the keys that give it and the
// navigation-bar button that gives it. The client area runs each one through one dispatcher,
// so that a key and its button cannot drift apart; tests read the expected keys from here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class BrowserCommand {
    NewTab,  // address box focused
    CloseTab,
    ReopenClosedTab,  // with its history
    NextTab,
    PreviousTab,
    SelectTab,  // argument: the place, from 0
    LastTab,
    FocusAddress,  // its text selected
    Reload,
    ReloadIgnoringCache,
    Back,
    Forward,
    StopLoading,
    Find,
    ZoomIn,
    ZoomOut,
    ZoomReset,
    FullScreen,
    DevTools,
    Home,
    ProductSearch,
    ItemButtons,  // the coupon button: the item page's buttons again
    Downloads,
    OpenBlockedPopups,
    CopyPromotionText,  // the current item's promotion text to the clipboard
    History,            // the history window
    ListBadges,         // the list pages' badges off, or on again
};

// Modifier keys, combined.
enum KeyModifier : unsigned { kNoModifier = 0, kCtrl = 1, kShift = 2, kAlt = 4 };

struct KeyStroke {
    unsigned virtualKey;
    unsigned modifiers;
};

struct CommandBinding {
    BrowserCommand command;
    int argument;  // SelectTab's place; 0 for the others
    std::vector<KeyStroke> keys;
    std::u16string_view button;  // the navigation-bar button's name; empty for none
};

struct CommandCall {
    BrowserCommand command;
    int argument;
    bool operator==(const CommandCall& other) const {
        return command == other.command && argument == other.argument;
    }
};

const std::vector<CommandBinding>& CommandTable();
// The command a key gives with exactly these modifiers down; nothing for any other key.
std::optional<CommandCall> CommandForKey(unsigned virtualKey, unsigned modifiers);
// The command of a navigation-bar button; nothing for any other control.
std::optional<CommandCall> CommandForButton(std::u16string_view name);
