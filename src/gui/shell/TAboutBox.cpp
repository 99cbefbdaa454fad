#include "TAboutBox.h"

#include "shell/BuildInfo.h"

#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace kfm {

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAboutBox"));
    setWindowTitle(QStringLiteral("About"));
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    auto* panelLayout = new QVBoxLayout(panel);
    ProductName = new QLabel(QStringLiteral("Kelvor     Firmware Manager"), panel);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    ProductName->setWordWrap(true);
    VersionLBL = new QLabel(QStringLiteral("Ver: %1").arg(QString::fromLatin1(FileVersion)), panel);
    VersionLBL->setObjectName(QStringLiteral("VersionLBL"));
    DateLBL = new QLabel(QString::fromLatin1(BuildComments), panel);
    DateLBL->setObjectName(QStringLiteral("DateLBL"));
    panelLayout->addWidget(ProductName);
    panelLayout->addWidget(VersionLBL);
    panelLayout->addWidget(DateLBL);
    layout->addWidget(panel);
    UpdateLBL = new QLabel(this);
    UpdateLBL->setObjectName(QStringLiteral("UpdateLBL"));
    UpdateLBL->setAlignment(Qt::AlignCenter);
    layout->addWidget(UpdateLBL);
    WebUpdateProgressBar = new QProgressBar(this);
    WebUpdateProgressBar->setObjectName(QStringLiteral("WebUpdateProgressBar"));
    WebUpdateProgressBar->setRange(0, 100);
    WebUpdateProgressBar->hide();
    layout->addWidget(WebUpdateProgressBar);
    // Its size at 8-point Tahoma, or larger when the texts need it at the font in use.
    setFixedSize(QSize(298, 213).expandedTo(minimumSizeHint()));
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setSingleShot(true);
    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &QDialog::accept);
}

TCheckCloudFiles::TCheckCloudFiles(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TCheckCloudFiles"));
    setWindowTitle(QStringLiteral("Web File List"));
}

} // namespace kfm
