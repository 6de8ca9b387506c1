/*
 * Keeps page zoom on a fixed ascending table of steps and remembers each host's zoom in a text
 * file. ClampZoom and NextZoomStep work on the table alone. CZoomStore reads the file once, in its
 * constructor, into a map sorted by host. Get answers from that map, and each Set changes the map
 * and then rewrites the whole file from it.
 */
#include "ui/zoom_levels.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <sstream>

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/files.h"

namespace {

// Must stay sorted ascending: NextZoomStep binary-searches it, and ClampZoom takes its first and
// last entries as the range.
constexpr std::array<int, 17> kSteps = {25,  33,  50,  67,  75,  80,  90,  100, 110,
                                        125, 150, 175, 200, 250, 300, 400, 500};

}  // namespace

int ClampZoom(int percent) {
    // Only the range is checked, not whether the value is a step, so 60 passes unchanged while 20
    // or 600 becomes 100.
    if (percent < kSteps.front() || percent > kSteps.back()) return 100;
    return percent;
}

int NextZoomStep(int percent, bool zoomIn) {
    percent = ClampZoom(percent);
    if (zoomIn) {
        // The first step strictly above is taken, so zooming in from 60 gives 67 and from 100
        // gives 110.
        const auto next = std::upper_bound(kSteps.begin(), kSteps.end(), percent);
        return next == kSteps.end() ? kSteps.back() : *next;
    }
    const auto next = std::lower_bound(kSteps.begin(), kSteps.end(), percent);
    // lower_bound finds the first step not below, and the one before it is the next smaller: 60
    // gives 50, 100 gives 90, and 25 stays 25.
    return next == kSteps.begin() ? kSteps.front() : *(next - 1);
}

CZoomStore::CZoomStore(std::u16string path) : path_(std::move(path)) {
    const std::string text = ReadWholeFile(path_).value_or("");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Splitting at the last '=' keeps any '=' inside the host; a line that starts with '=' has
        // no host and is skipped.
        const std::size_t equals = line.rfind('=');
        if (equals == std::string::npos || equals == 0) continue;
        int percent = 0;
        const char* end = line.data() + line.size();
        const auto [stop, error] = std::from_chars(line.data() + equals + 1, end, percent);
        // Everything after '=' must be the number, in range: "150 " with a trailing space, or
        // "700", is dropped.
        if (error != std::errc() || stop != end || ClampZoom(percent) != percent) continue;
        // A later line for the same host overwrites an earlier one.
        percents_[MultiByteToWide(CodePage::Utf8, line.substr(0, equals))] = percent;
    }
}

int CZoomStore::Get(const std::u16string& host) const {
    const auto found = percents_.find(host);
    return found == percents_.end() ? 100 : found->second;
}

void CZoomStore::Set(const std::u16string& host, int percent) {
    if (host.empty()) return;
    percent = ClampZoom(percent);
    // Get already answers 100 for an absent host, so 100 is stored as absence and never written to
    // the file.
    if (percent == 100) {
        percents_.erase(host);
    } else {
        percents_[host] = percent;
    }
    std::string text;
    for (const auto& [site, zoom] : percents_) {
        text += WideToMultiByte(CodePage::Utf8, site) + "=" + std::to_string(zoom) + "\n";
    }
    WriteFileAtomically(path_, text);
}
