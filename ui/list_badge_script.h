#pragma once
// The scripts the browser runs in a list page's own world (page_scripts/list_badges.js): one
// that starts the badges, and the calls that hand them their answers or take them away.
#include <string>
#include <string_view>
#include <vector>

#include "ui/list_answer.h"

// Starts the badges of the page; its messages carry `token`.
std::u16string ListBadgesScript(std::u16string_view token);
// Hands the started script these badges (nothing when it is not running).
std::u16string ShowBadgesScript(const std::vector<ListBadge>& badges);
// Takes every badge away and stops the script.
std::u16string StopBadgesScript();
