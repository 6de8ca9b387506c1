#pragma once
// The small HTML of list cells: plain text and links written "<a word>text</a>", where the word
// names the link. Other tags are dropped; "&lt;", "&gt;" and "&amp;" are the characters they name.
#include <QFont>
#include <QRect>
#include <QString>
#include <string>
#include <vector>

#include "dui/core/win_types.h"

namespace dui {

struct HtmlRun {
    QString text;
    std::u16string link;  // the link's word; empty for plain text
};

std::vector<HtmlRun> ParseHtmlText(const std::u16string& html);

struct HtmlBox {
    QRect box;
    size_t run;  // index into the runs
};

// Places the runs on one line inside rc (DT_* alignment, vertically centred), cut at its end.
std::vector<HtmlBox> LayoutHtmlRuns(const RECT& rc, const std::vector<HtmlRun>& runs,
                                    const QFont& font, UINT style);

}  // namespace dui
