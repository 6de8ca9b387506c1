#pragma once
// Why an affiliate request failed, as far as the client can tell causes apart, and the words the
// user sees for each. The one place that knows which status codes and which of the service's
// error codes mean which cause.
#include <string>
#include <string_view>

#include "service/api_status.h"

enum class FailureCause {
    None,             // success
    SessionRefused,   // the session was refused, also after the one refresh
    NotInPromotion,   // the item takes part in no promotion
    SlotRefused,      // the promotion slot does not belong to the authorisation
    TooManyRequests,  // the service asks to slow down
    NoConnection,     // no answer from either API base
    Unreadable,       // an answer the client cannot read
    Other,            // any other refusal: the service's own words
};

// Put in front of the service's own error text in ApiStatus::detail.
inline constexpr char16_t kRefusalDetailPrefix[] = u"转链错误详情：";

// The status of a refusal whose error text is `serviceText`: code and message of the first
// error code the text contains, in the table's order; code 1 and no message for any other.
ApiStatus RefusalStatus(std::u16string_view serviceText);

// The status of an answer the service gave with HTTP "429 Too Many Requests".
ApiStatus TooManyRequestsStatus();

FailureCause CauseOf(const ApiStatus& status);

// The service's own error text inside a refusal's detail; empty when there is none.
std::u16string ServiceText(const ApiStatus& status);

// A few words for a button: the cause's own, or for Other the service's text cut to
// `maxUnits` UTF-16 units with an ellipsis (never splitting a surrogate pair).
std::u16string ShortCauseText(const ApiStatus& status, std::size_t maxUnits = 8);

// Everything the user may want to read about the failure: the message, then the service's own
// text on a line of its own when it says more.
std::u16string FullCauseText(const ApiStatus& status);
