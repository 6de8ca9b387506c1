/*
 * Splits markup text into runs of plain or linked text and lays the runs out on one line. Each run
 * keeps the link of the <a> tag it sits in, and each laid-out box keeps the index of its run, so a
 * box can be traced back to its run's link.
 */
#include "dui/controls/internal/html_text.h"

#include <QFontMetrics>
#include <algorithm>
#include <iterator>
#include <utility>

#include "dui/controls/control_ui.h"

namespace dui {

std::vector<HtmlRun> ParseHtmlText(const std::u16string& html) {
    std::vector<HtmlRun> runs;
    QString text = QString::fromStdU16String(html);
    std::u16string link;
    QString current;
    auto flush = [&] {
        if (!current.isEmpty()) runs.push_back({current, link});
        current.clear();
    };
    static const std::pair<QLatin1String, QChar> kReferences[] = {
        {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},
        {QLatin1String("&amp;"), QLatin1Char('&')},
    };
    int pos = 0;
    while (pos < text.size()) {
        // Only &lt;, &gt; and &amp; are decoded; any other '&' stays as text.
        if (text[pos] == QLatin1Char('&')) {
            const auto* reference = std::find_if(
                std::begin(kReferences), std::end(kReferences),
                [&](const auto& r) { return QStringView(text).mid(pos).startsWith(r.first); });
            if (reference != std::end(kReferences)) {
                current += reference->second;
                pos += reference->first.size();
                continue;
            }
        }
        int close = text[pos] == QLatin1Char('<') ? text.indexOf(QLatin1Char('>'), pos) : -1;
        // A '<' with no later '>' is kept as text.
        if (close < 0) {
            current += text[pos++];
            continue;
        }
        QString tag = text.mid(pos + 1, close - pos - 1).trimmed();
        pos = close + 1;
        // Tags other than <a> and </a> are dropped without ending the run; e.g. "<a go>" gives the
        // link "go".
        if (tag.startsWith(QLatin1String("a "), Qt::CaseInsensitive) ||
            tag.compare(QLatin1String("a"), Qt::CaseInsensitive) == 0) {
            flush();
            link = tag.mid(1).trimmed().toStdU16String();
            // A link without a word still needs a name to be told apart from plain text.
            if (link.empty()) link.push_back(u' ');
        } else if (tag.compare(QLatin1String("/a"), Qt::CaseInsensitive) == 0) {
            flush();
            link.clear();
        }
    }
    flush();
    return runs;
}

std::vector<HtmlBox> LayoutHtmlRuns(const RECT& rc, const std::vector<HtmlRun>& runs,
                                    const QFont& font, UINT style) {
    QFontMetrics metrics(font);
    int total = 0;
    for (const HtmlRun& run : runs) total += metrics.horizontalAdvance(run.text);
    int width = rc.right - rc.left;
    int x = rc.left;
    // Text wider than the rectangle starts at its left edge; e.g. a width of 100 and centred text
    // of 60 start 20 in.
    if (style & DT_CENTER) x += std::max(0, (width - total) / 2);
    if (style & DT_RIGHT) x += std::max(0, width - total);
    int height = metrics.height();
    // Boxes are always centred vertically on one line of the font's height.
    int top = rc.top + (rc.bottom - rc.top - height) / 2;
    std::vector<HtmlBox> boxes;
    // Runs that start at or past the right edge get no box, and the last box is cut at that edge.
    for (size_t i = 0; i < runs.size() && x < rc.right; ++i) {
        int advance = metrics.horizontalAdvance(runs[i].text);
        boxes.push_back({QRect(x, top, std::min(advance, rc.right - x), height), i});
        x += advance;
    }
    return boxes;
}

}  // namespace dui
