#pragma once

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

// "Write Menu Descriptors": writes "MenuDescriptors.c" into `folder`. Returns an empty text on
// success, otherwise the message to show.
QString WriteMenuCCodeGBClick(const QString& folder);

} // namespace kfm
