#pragma once

#include <QString>

#include <array>

namespace kfm::StickContentsTexts {

// How the stick's firmware stands beside the catalogue's, indexed by FirmwareComparison.
inline const std::array<QString, 5> Comparisons = {QStringLiteral("older"), QStringLiteral("same"),
                                                   QStringLiteral("newer"), QStringLiteral("missing"),
                                                   QStringLiteral("unknown")};

// Encodings of the parameter file, indexed by TextEncoding.
inline const std::array<QString, 4> Encodings = {QStringLiteral("ANSI"), QStringLiteral("UTF-8"),
                                                 QStringLiteral("UTF-16LE"), QStringLiteral("UTF-16BE")};

// Lines of the parameter file that give no slot.
inline const QString NotASlotLine = QStringLiteral("not an \"MD:slot:text\" line");
inline QString SlotOutOfRange(const QString& slot)
{
    return QStringLiteral("slot %1 is not 0 to 90").arg(slot);
}
inline QString SlotAgain(int slot, int earlierLine)
{
    return QStringLiteral("slot %1 again; line %2 gave it before").arg(slot).arg(earlierLine);
}

// Why the parameter file was not read.
inline const QString ParameterFileTooLarge =
    QStringLiteral("it is larger than 1 MiB, far more than any parameter file");
inline QString ParameterFileTooManyLines(int lines)
{
    return QStringLiteral("it has more than %1 lines, far more than any parameter file").arg(lines);
}
inline const QString NotARegularFile = QStringLiteral("it is not a regular file");
inline QString CannotReadParameterFile(const QString& path, const QString& why)
{
    return QStringLiteral("The parameter file \"%1\" was not read: %2").arg(path, why);
}
inline const QString NoStickFolder = QStringLiteral("The stick's folder \"%1\" is not there.");

// The line at the top of the window: the stick it shows, and whether that stick is there.
inline const QString NoStickChosen = QStringLiteral("No stick chosen.");
inline QString StickShown(const QString& root)
{
    return QStringLiteral("Stick: %1").arg(root);
}
inline QString StickPulledOut(const QString& root)
{
    return QStringLiteral("The stick %1 was pulled out. Its contents show again when it is plugged back in.").arg(root);
}

// The firmware grid of the window.
inline const std::array<QString, 7> FirmwareHeadings = {QStringLiteral("Software Description"),
                                                        QStringLiteral("File on Stick"),
                                                        QStringLiteral("Version"),
                                                        QStringLiteral("Ver. Date"),
                                                        QStringLiteral("Ver. Time"),
                                                        QStringLiteral("Version on PC"),
                                                        QStringLiteral("Stick vs PC")};

// The slot grid of the window.
inline const std::array<QString, 6> SlotHeadings = {QStringLiteral("Slot"),     QStringLiteral("Group / Board"),
                                                    QStringLiteral("Name"),     QStringLiteral("On Stick"),
                                                    QStringLiteral("In Setup"), QStringLiteral("Marked")};
inline const QString NotOnStick = QStringLiteral("(not on the stick)");

// One line about the parameter file above the slot grid.
inline QString ParameterFileMissing(const QString& path)
{
    return QStringLiteral("No parameter file on the stick (%1).").arg(path);
}
inline QString ParameterFileSummary(const QString& path, const QString& encoding, int slotCount, int problems)
{
    QString text = QStringLiteral("%1: %2; slots given: %3").arg(path, encoding).arg(slotCount);
    if (problems > 0)
        text += QStringLiteral("; lines that give no slot: %1").arg(problems);
    return text;
}
inline QString ProblemLine(int line, const QString& text, const QString& why)
{
    return QStringLiteral("line %1: %2 (%3)").arg(line).arg(text, why);
}

} // namespace kfm::StickContentsTexts
