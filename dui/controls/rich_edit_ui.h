#pragma once
// A multi-line text view (a log): read-only on request, with a vertical scroll bar, and kept
// scrolled to the end when its text changes if autovscroll is on.
#include "dui/controls/text_host_ui.h"

class QPlainTextEdit;

class CRichEditUI : public CTextHostUI {
public:
    CRichEditUI();
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    // "\r\n" line ends are taken as one line break.
    void SetText(const std::u16string& text) override;
    void AppendText(const std::u16string& text);
    void EndDown();
    void SetAutoVScroll(bool on) { m_bAutoVScroll = on; }

    void SetAttribute(const std::u16string& name, const std::u16string& value) override;

protected:
    void StyleWidget() override;

private:
    QPlainTextEdit* View() const;

    bool m_bAutoVScroll = false;
    bool m_bVScroll = true;
};
