/*
 * Turns a Windows veto number and the name Windows gave with it into a clause, from a table
 * holding a named and an unnamed text for each reason.
 */
#include "usb/EjectVeto.h"

#include <array>

namespace kfm {

namespace {

struct VetoText
{
    const char* named;   // %1 is the veto name
    const char* unnamed; // when Windows gave no name
};

// Indexed by EjectVeto.
constexpr std::array<VetoText, 14> VetoTexts{{
    {"Windows refused without saying why (%1)", "Windows refused without saying why"},
    {"the device %1 does not support being removed", "the device does not support being removed"},
    {"the device %1 is still being closed", "the device is still being closed"},
    {"the program %1 is still using the stick", "a program is still using the stick"},
    {"the service %1 is still using the stick", "a service is still using the stick"},
    {"a program still has a file on the stick open (%1)", "a program still has a file on the stick open"},
    {"the device %1 refused", "the device refused"},
    {"the driver %1 refused", "the driver refused"},
    {"the device %1 cannot be ejected", "the device cannot be ejected"},
    {"there is not enough power to do it (%1)", "there is not enough power to do it"},
    {"the device %1 may not be switched off", "the device may not be switched off"},
    {"the driver %1 does not support removal", "the driver does not support removal"},
    {"this user may not eject it (%1)", "this user may not eject it"},
    {"the device %1 has already been removed", "the device has already been removed"},
}};

} // namespace

// A name that is only white space counts as none. EjectVetoReason(3, " notes ") gives "the program
// notes is still using the stick".
QString EjectVetoReason(int vetoType, const QString& vetoName)
{
    const QString name = vetoName.trimmed();
    // Numbers outside the table, negative ones too, get a generic clause with the number: 20 with
    // no name gives "Windows refused (reason 20)", with a name ": name" is added.
    if (vetoType < 0 || vetoType >= int(VetoTexts.size())) {
        const QString text = QStringLiteral("Windows refused (reason %1)").arg(vetoType);
        return name.isEmpty() ? text : text + QStringLiteral(": ") + name;
    }
    const VetoText& text = VetoTexts[std::size_t(vetoType)];
    // The table's texts are plain ASCII, so reading them as Latin-1 keeps them as written.
    return name.isEmpty() ? QString::fromLatin1(text.unnamed) : QString::fromLatin1(text.named).arg(name);
}

} // namespace kfm
