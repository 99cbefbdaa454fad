#pragma once

#include <QProxyStyle>

class QAbstractButton;
class QGroupBox;

namespace kfm {

// Alt + `letter` clicks the button, and the button's caption shows the letter underlined where the
// desktop underlines mnemonics. Unlike an '&' in the caption, this leaves the caption, and with it
// the accessible name, as written.
void SetMnemonic(QAbstractButton* button, QChar letter);
// Alt + `letter` moves the focus into the group (to its checked button, else its first control).
void SetMnemonic(QGroupBox* group, QChar letter);

// Draws the underline of the mnemonics SetMnemonic gave; the application's style wraps in it.
class MnemonicStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // `text` with the character at `position` marked as the mnemonic, other ampersands shown as such.
    static QString MarkedText(const QString& text, int position);
};

} // namespace kfm
