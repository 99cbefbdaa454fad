/*
 * Produces the firmware's menu descriptor enum as C source and writes it with WriteGeneratedFile.
 * MenuDescriptorNames fixes the order of the define names; BuildMenuDescriptors renders one
 * enumerator per line, each with a trailing //MD comment giving its number.
 */
#include "MenuDescriptors.h"

#include "GeneratedFile.h"
#include "LinkTexts.h"
#include "setup/SetupData.h"

namespace kfm {

QList<QString> MenuDescriptorNames()
{
    QList<QString> names;
    names.reserve(MenuDescriptorCount);
    for (const tMenuDefInfo& info : MenuDefInfo)
        names << QString::fromLatin1(info.DefineName);
    // Default rows 0 to InputCount-1 hold the expansion inputs; the main board's rows start at
    // MainBoardDefaultRow.
    for (int k = 0; k < InputCount; ++k)
        names << IODefaultNames[k].DefineName;
    // The firmware numbers the main board's inputs before the expansion outputs.
    names << IODefaultNames[MainBoardDefaultRow + 0].DefineName << IODefaultNames[MainBoardDefaultRow + 1].DefineName;
    for (int k = 0; k < OutputCount; ++k)
        names << IODefaultNames[OutputDefaultRow + k].DefineName;
    names << IODefaultNames[MainBoardDefaultRow + 2].DefineName << IODefaultNames[MainBoardDefaultRow + 3].DefineName;
    return names;
}

QByteArray BuildMenuDescriptors()
{
    QByteArray text;
    text += "/* Menu Descriptors." + QByteArray(28, '\t') + " */\r\n";
    text += "typedef enum\r\n";
    text += "{\r\n";
    int n = 0;
    for (const QString& name : MenuDescriptorNames())
        text += name.toLatin1() + ',' + QByteArray(5, '\t') + "//MD:" + QByteArray::number(n++) + "\r\n";
    text += "}MD_Types_e;\r\n";
    return text;
}

Expected<> WriteMenuCCodeGBClick(const QString& folder)
{
    return WriteGeneratedFile(folder, QString::fromLatin1(LinkTexts::MenuDescriptorsFileName), BuildMenuDescriptors());
}

} // namespace kfm
