#include "StickTools.h"

#include "firmware/StickContentsTexts.h"
#include "usb/EjectAfterWriting.h"
#include "usb/EjectTexts.h"

#include <QDir>

namespace kfm {

namespace {

const char* const Ejecting = "Ejecting %1 ...";
const char* const NoEjector = "This system offers no way to eject a stick from here.";

} // namespace

StickTools::StickTools(tInfo& info, Sources sources, EjectorFactory ejector, QObject* parent)
    : QObject(parent), m_info(info), m_sources(std::move(sources)), m_ejector(std::move(ejector))
{}

bool StickTools::ejectAfterWriting() const
{
    return EjectAfterWriting(m_info).read();
}

void StickTools::run(std::function<void()> work, std::function<void()> done)
{
    if (runOnWorker) {
        runOnWorker(std::move(work), std::move(done));
    } else {
        work();
        done();
    }
}

void StickTools::read()
{
    // A stick pulled out stays the window's stick, so that it shows again when it is plugged back in.
    if (const QString chosen = m_sources.stickRoot(); !chosen.isEmpty())
        m_shownStick = chosen;
    m_shownStickListed = !m_shownStick.isEmpty() && (!m_sources.stickListed || m_sources.stickListed(m_shownStick));
    // A few bytes of each firmware and a parameter file of a few KB: quick enough for the window's thread.
    // The root of a stick that is gone is not read: a folder left behind there is no stick.
    m_contents =
        ReadStickContents(m_shownStickListed ? m_shownStick : QString(), m_sources.pcFirmware(), m_sources.setup());
    emit contentsChanged();
}

QString StickTools::headline() const
{
    namespace T = StickContentsTexts;
    if (m_shownStick.isEmpty())
        return T::NoStickChosen;
    const QString shown = QDir::toNativeSeparators(m_shownStick);
    return m_shownStickListed ? T::StickShown(shown) : T::StickPulledOut(shown);
}

void StickTools::setupChanged()
{
    if (!m_shown)
        return;
    // The stick's file as read, against the setup as it is now: nothing on the stick is read again.
    m_contents.slotRows = CompareSlots(m_contents.parameterFile.contents, m_sources.setup());
    emit contentsChanged();
}

void StickTools::StickContentsClick()
{
    m_shown = true;
    read();
    emit showContents();
}

void StickTools::StickContentsClosed()
{
    m_shown = false;
    m_shownStick.clear();
}

void StickTools::refresh()
{
    if (m_shown)
        read();
    emit changed();
}

void StickTools::EjectStickClick()
{
    if (!ejectEnabled())
        return;
    const QString root = m_sources.stickRoot();
    m_ejecting = true;
    emit changed();
    emit status(QString(Ejecting).arg(EjectTexts::Shown(root)));
    auto result = std::make_shared<EjectResult>();
    run(
        [factory = m_ejector, root, result] {
            const std::unique_ptr<StickEjector> ejector = factory ? factory() : nullptr;
            if (ejector)
                *result = ejector->eject(root);
            else
                *result = {EjectResult::Outcome::NotEjectable, NoEjector};
        },
        [this, result] {
            m_ejecting = false;
            emit status(result->message);
            emit changed();
        });
}

void StickTools::EjectAfterWritingClick()
{
    EjectAfterWriting(m_info).write(!ejectAfterWriting());
    emit changed();
}

void StickTools::writeStarted()
{
    m_writing = true;
    emit changed();
}

void StickTools::writeEnded(bool verified)
{
    m_writing = false;
    refresh();
    if (verified && ejectAfterWriting())
        EjectStickClick();
}

} // namespace kfm
