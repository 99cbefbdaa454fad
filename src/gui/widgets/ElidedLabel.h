#pragma once

#include <QLabel>

namespace kfm {

// A one-line label that never cuts its text at its edge: a text longer than its width ends in "…",
// and a click shows the whole text as a tooltip at once. text() stays the whole text.
class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(QString shownText READ shownText)

public:
    using QLabel::QLabel;

    // What the label draws at its present width.
    QString shownText() const;
    // As narrow as a few characters: the layout may give it less room than its text needs.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace kfm
