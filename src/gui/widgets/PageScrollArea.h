#pragma once

#include <QScrollArea>

namespace kfm {

// Holds a page's content: the content grows with the window, and where the window is smaller than the
// content needs, scroll bars reach the rest. It asks for the room that shows the content whole, so the
// window opens at a size without scroll bars where the screen allows.
class PageScrollArea final : public QScrollArea
{
    Q_OBJECT

public:
    explicit PageScrollArea(QWidget* content, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace kfm
