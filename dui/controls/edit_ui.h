#pragma once
// A one-line edit box with a hint shown while it is empty. Sends "textchanged" when the user
// edits and "return" on Enter.
#include "dui/controls/text_host_ui.h"

class QLineEdit;

class CEditUI : public CTextHostUI {
public:
    CEditUI();
    std::u16string GetClass() const override;
    void* GetInterface(const std::u16string& name) override;

    void SetText(const std::u16string& text) override;
    void SetTipValue(const std::u16string& hint);
    void SetMaxChar(int count);
    void SetPasswordMode(bool password);
    void SetSelAll();

    void SetAttribute(const std::u16string& name, const std::u16string& value) override;

protected:
    void StyleWidget() override;

private:
    QLineEdit* Edit() const;
};
