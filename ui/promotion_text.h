#pragma once
// The promotion text a marketer pastes into a chat group: the item's facts one line each, from a
// template with placeholders.
#include <string>
#include <string_view>

#include "store/history_row.h"

// The shape used when config.cfg names none.
extern const char16_t kDefaultPromotionTemplate[];

// The template as [Promote] template= holds it: "\n" stands for a line break and "\\" for a
// backslash; empty gives the default.
std::u16string PromotionTemplate(std::u16string_view configured);

// Whether the item has something to promote: a converted link.
bool CanPromote(const HistoryRow& item);

// The template with its placeholders filled from the item: {title}, {price}, {coupon},
// {coupon_price} (the price after the coupon), {commission}, {rate} (percent), {link} and
// {item_id}. A line with a placeholder that has no value (no coupon, an unknown price) is left
// out; a name in braces that is no placeholder stays as it is.
std::u16string PromotionText(std::u16string_view tmpl, const HistoryRow& item);
