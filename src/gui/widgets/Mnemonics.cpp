/*
 * Underlines a chosen letter in button and group box captions without putting '&' into their text,
 * and gives that letter an Alt shortcut of its own. SetMnemonic stores the letter's first position
 * as a dynamic property on the widget. MnemonicStyle, a proxy style, reads that property when
 * drawing push button, tool button and group box labels. It then draws a copy of the style option
 * whose text has '&' inserted there, so the widget's text() stays unchanged. The underline appears
 * only where MnemonicStyle is the style in use.
 */
#include "Mnemonics.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QShortcut>
#include <QStyleOption>

namespace kfm {

namespace {
constexpr const char* MnemonicPosition = "kfmMnemonicPosition";
}

void SetMnemonic(QAbstractButton* button, QChar letter)
{
    // The first case-insensitive match counts: 'S' in "File Save" is at 0. With no match the
    // property is not set, so nothing is underlined, but the shortcut below is still made.
    const int position = int(button->text().indexOf(letter, 0, Qt::CaseInsensitive));
    if (position >= 0)
        button->setProperty(MnemonicPosition, position);
    // A shortcut of its own clicks at once; the button's own shortcut would animate the click and
    // press it only a moment later.
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + letter.toUpper()), button);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        // A hidden or disabled button ignores its key; otherwise it gets focus before the click.
        if (button->isEnabled() && button->isVisible()) {
            button->setFocus(Qt::ShortcutFocusReason);
            button->click();
        }
    });
}

void SetMnemonic(QGroupBox* group, QChar letter)
{
    const int position = int(group->title().indexOf(letter, 0, Qt::CaseInsensitive));
    if (position >= 0)
        group->setProperty(MnemonicPosition, position);
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Alt+") + letter.toUpper()), group);
    QObject::connect(shortcut, &QShortcut::activated, group, [group] {
        QWidget* target = nullptr;
        // Focus goes to the checked visible, enabled button, or else to the first one: for an
        // unchecked A and a checked B, A is taken first, then B, and the loop stops.
        for (QAbstractButton* button : group->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !button->isEnabled())
                continue;
            if (!target || button->isChecked())
                target = button;
            if (button->isChecked())
                break;
        }
        // With no visible, enabled button the key does nothing.
        if (target)
            target->setFocus(Qt::ShortcutFocusReason);
    });
}

QString MnemonicStyle::MarkedText(const QString& text, int position)
{
    // MarkedText("Save & Exit", 0) gives "&Save && Exit": the '&' before the position marks the
    // letter, and an existing '&' is doubled so it is drawn as itself.
    QString marked;
    for (int i = 0; i < text.size(); ++i) {
        if (i == position)
            marked += QLatin1Char('&');
        marked += text.at(i);
        if (text.at(i) == QLatin1Char('&'))
            marked += QLatin1Char('&');
    }
    return marked;
}

void MnemonicStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    // Without a widget there is no property to read, so the control is drawn unchanged.
    const QVariant position = widget ? widget->property(MnemonicPosition) : QVariant();
    if (position.isValid()) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
            button && element == CE_PushButtonLabel) {
            // A copy, so the caller's option keeps its plain text.
            QStyleOptionButton marked(*button);
            marked.text = MarkedText(button->text, position.toInt());
            QProxyStyle::drawControl(element, &marked, painter, widget);
            return;
        }
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            tool && element == CE_ToolButtonLabel) {
            QStyleOptionToolButton marked(*tool);
            marked.text = MarkedText(tool->text, position.toInt());
            QProxyStyle::drawControl(element, &marked, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void MnemonicStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const
{
    const QVariant position = widget ? widget->property(MnemonicPosition) : QVariant();
    if (const auto* group = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        group && control == CC_GroupBox && position.isValid()) {
        QStyleOptionGroupBox marked(*group);
        marked.text = MarkedText(group->text, position.toInt());
        QProxyStyle::drawComplexControl(control, &marked, painter, widget);
        return;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace kfm
