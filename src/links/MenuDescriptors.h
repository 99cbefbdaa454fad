#pragma once

#include "shell/Expected.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kfm {

inline constexpr int MenuDescriptorCount = 91;

// The define names in descriptor order 0..90: parameters, expansion inputs, main-board inputs,
// expansion outputs, main-board outputs.
QList<QString> MenuDescriptorNames();

// The 95 lines of "MenuDescriptors.c"; the same bytes on every run.
QByteArray BuildMenuDescriptors();

// "Write Menu Descriptors": writes "MenuDescriptors.c" into `folder`; else the message to show.
Expected<> WriteMenuCCodeGBClick(const QString& folder);

} // namespace kfm
