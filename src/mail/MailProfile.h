#pragma once

#include "MailMessage.h"
#include "MailServer.h"

#include <QString>

#include <array>

class QSettings;

namespace kfm {

// The mail profile and the two recipients of one installation, from the deployment file's [Mail]
// section; nothing of it is compiled in.
struct tMailProfile
{
    MailServer server;
    QString SenderAddress;
    std::array<MailAddress, 2> MailRecipients; // 0: software contact, 1: technical contact
    QString problem;                           // a setting that could not be understood; empty when all were

    static tMailProfile load(QSettings& ini);
    static tMailProfile load(const QString& iniPath);
};

} // namespace kfm
