/*
 * Sentences about ejecting the stick for the user, as functions that take the root, device, reason
 * or number each one reports. Roots pass through Shown, so they appear with the system's own
 * separators.
 */
#pragma once

#include <QDir>
#include <QString>

namespace kfm::EjectTexts {

// The one text that reports success.
inline const QString SafeToRemove = QStringLiteral("Safe to remove");

// Menu caption of the option that ejects the stick after a verified write.
inline const QString EjectAfterWritingCaption = QStringLiteral("Eject after Writing");

// QDir::toNativeSeparators: on Windows "E:/" is shown as "E:\"; elsewhere the root is unchanged.
inline QString Shown(const QString& root)
{
    return QDir::toNativeSeparators(root);
}

// Nothing was touched.
inline QString NotMounted(const QString& root)
{
    return QStringLiteral("%1 is not the root of a mounted drive: there is nothing to eject").arg(Shown(root));
}
inline QString FuseImage(const QString& root)
{
    return QStringLiteral(
               "%1 is an image mounted through FUSE, not a drive: it cannot be ejected and was left as it is")
        .arg(Shown(root));
}
inline QString FixedDisk(const QString& root)
{
    return QStringLiteral("%1 is on a fixed disk, not a removable drive: it was left as it is").arg(Shown(root));
}
inline QString NotRemovable(const QString& root)
{
    return QStringLiteral("%1 is not a removable drive: it was left as it is").arg(Shown(root));
}
inline QString UnknownToSystem(const QString& root, const QString& device)
{
    // %1 takes the device and %2 the root, in the order of the arguments.
    return QStringLiteral("The system's disk service does not know %1, the device of %2: it was left as it is")
        .arg(device, Shown(root));
}

// The system was asked and said no.
inline QString NoDiskService(const QString& why)
{
    return QStringLiteral("Not safe to remove: the system's disk service (UDisks2) cannot be reached (%1)").arg(why);
}
inline QString Silence(int seconds)
{
    // A clause, not a sentence, so it can stand as the `why` of another text; Silence(5) gives
    // "the system did not answer within 5 seconds".
    return QStringLiteral("the system did not answer within %1 seconds").arg(seconds);
}
inline QString NoAnswer(int seconds)
{
    // NoAnswer(5) gives "Not safe to remove: the system did not answer within 5 seconds".
    return QStringLiteral("Not safe to remove: ") + Silence(seconds);
}
inline QString NotFlushed(const QString& why)
{
    return QStringLiteral("Not safe to remove: the data could not be flushed to the stick (%1)").arg(why);
}
inline QString Busy(const QString& why)
{
    return QStringLiteral("Not safe to remove: a program still has a file or folder on the stick open (%1)").arg(why);
}
inline QString NotUnmounted(const QString& why)
{
    return QStringLiteral("Not safe to remove: the stick could not be unmounted (%1)").arg(why);
}
inline QString NotPoweredOff(const QString& why)
{
    // Unlike the other failures it does not start with "Not safe to remove", since the volume is
    // already unmounted.
    return QStringLiteral("The stick is unmounted, but its drive could not be powered off (%1)").arg(why);
}
inline QString Vetoed(const QString& reason)
{
    // Takes a clause such as the ones EjectVetoReason builds.
    return QStringLiteral("Not safe to remove: %1").arg(reason);
}
inline QString NoDevice(const QString& root, const QString& why)
{
    return QStringLiteral("Not safe to remove: Windows names no device for %1 (%2)").arg(Shown(root), why);
}
inline QString EjectError(unsigned code)
{
    // The code is printed in decimal; for code 23 the sentence ends "(configuration manager error
    // 23)".
    return QStringLiteral("Not safe to remove: Windows could not eject the drive (configuration manager error %1)")
        .arg(code);
}

} // namespace kfm::EjectTexts
