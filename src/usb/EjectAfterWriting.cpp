#include "usb/EjectAfterWriting.h"

#include "shell/tInfo.h"

namespace kfm {

bool EjectAfterWriting::read() const
{
    // Without a key path tInfo tells the user; the check mark then simply shows the default.
    if (m_info.RegPath.isEmpty())
        return Default;
    const auto store = m_info.open();
    if (!store || !store->isWritable())
        return Default;
    if (!store->contains(ValueName)) {
        store->setValue(ValueName, Default ? 1 : 0);
        return Default;
    }
    const QVariant stored = store->value(ValueName);
    bool ok = false;
    const int value = stored.toInt(&ok);
    // An option that ejects the stick is never switched on by a value that cannot be read.
    return ok && stored.typeId() != QMetaType::QByteArray && value != 0;
}

void EjectAfterWriting::write(bool on) const
{
    if (m_info.RegPath.isEmpty())
        return;
    const auto store = m_info.open();
    if (store && store->isWritable())
        store->setValue(ValueName, on ? 1 : 0);
}

} // namespace kfm
