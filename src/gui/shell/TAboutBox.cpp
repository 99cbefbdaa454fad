#include "TAboutBox.h"

#include "AppIcon.h"
#include "update/TAboutBoxLogic.h"
#include "update/UpdateTexts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kfm {

namespace {

template <typename W> W* Named(QWidget* parent, const char* name)
{
    auto* widget = new W(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

TAboutBox::TAboutBox(TAboutBoxLogic& logic, QWidget* parent) : QDialog(parent), m_logic(logic)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);

    auto* panel = Named<QFrame>(this, "Panel1");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* panelLayout = new QHBoxLayout(panel);
    ProgramIcon = Named<QLabel>(panel, "ProgramIcon");
    ProgramIcon->setPixmap(AppIconPixmap(48));
    ProgramIcon->setAlignment(Qt::AlignTop);
    panelLayout->addWidget(ProgramIcon);
    auto* lines = new QVBoxLayout;
    ProductName = Named<QLabel>(panel, "ProductName");
    ProductName->setText(texts::ProductCaption);
    ProductName->setWordWrap(true);
    QFont caption = ProductName->font();
    caption.setPointSizeF(caption.pointSizeF() * 1.4);
    caption.setBold(true);
    ProductName->setFont(caption);
    VersionLBL = Named<QLabel>(panel, "VersionLBL");
    DateLBL = Named<QLabel>(panel, "DateLBL");
    lines->addWidget(ProductName);
    lines->addWidget(VersionLBL);
    lines->addWidget(DateLBL);
    lines->addStretch(1);
    panelLayout->addLayout(lines, 1);
    layout->addWidget(panel, 1);

    UpdateLBL = Named<QLabel>(this, "UpdateLBL");
    UpdateLBL->setAlignment(Qt::AlignCenter);
    layout->addWidget(UpdateLBL);
    WebUpdateProgressBar = Named<QProgressBar>(this, "WebUpdateProgressBar");
    WebUpdateProgressBar->setRange(0, 100);
    WebUpdateProgressBar->setTextVisible(false);
    // Hidden until a run starts, but keeping its room, so the label above it does not jump.
    QSizePolicy policy = WebUpdateProgressBar->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    WebUpdateProgressBar->setSizePolicy(policy);
    layout->addWidget(WebUpdateProgressBar);
    // Its size at 8-point Tahoma, or larger when the texts need it at the font in use.
    setFixedSize(QSize(298, 213).expandedTo(minimumSizeHint()));

    connect(&logic, &TAboutBoxLogic::changed, this, &TAboutBox::applyState);
    connect(&logic, &TAboutBoxLogic::timerStopped, this, [this] { Timer->stop(); });
    connect(&logic, &TAboutBoxLogic::closeRequested, this, &QDialog::accept);
    logic.FormCreate();
    applyState();

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(TAboutBoxLogic::TimerInterval);
    connect(Timer, &QTimer::timeout, &logic, &TAboutBoxLogic::TimerTimer);
    Timer->start(); // running from the box's creation
}

void TAboutBox::applyState()
{
    VersionLBL->setText(m_logic.VersionLBL);
    DateLBL->setText(m_logic.DateLBL);
    UpdateLBL->setText(m_logic.UpdateLBL);
    WebUpdateProgressBar->setValue(m_logic.progress());
    WebUpdateProgressBar->setVisible(m_logic.progressVisible());
}

void TAboutBox::done(int result)
{
    QDialog::done(result);
    // Once closed the box is not shown again: its window and the memory it was drawn in go back to the
    // system, while the box itself lives on for its timer.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!isVisible())
                destroy();
        },
        Qt::QueuedConnection);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    m_logic.setShown(true);
    QDialog::showEvent(event);
}

void TAboutBox::hideEvent(QHideEvent* event)
{
    m_logic.setShown(false);
    QDialog::hideEvent(event);
}

} // namespace kfm
