/*
 * Builds the link table's text file and writes it with WriteGeneratedFile. The file has a heading,
 * then for each output a comment line with its 1-based number and a line of its OutputRecord
 * values, each value followed by a comma, then a closing line, all ended by CR LF.
 */
#include "LinkDataExport.h"

#include "ControlLogic.h"
#include "GeneratedFile.h"
#include "LinkTexts.h"

namespace kfm {

QByteArray BuildLinkDataText(const tLinkDat& links)
{
    QByteArray text;
    text += "//--- IO Link Data -------\r\n";
    for (int o = 0; o < OutputCount; ++o) {
        text += "//--- Output #" + QByteArray::number(o + 1) + " -------\r\n";
        for (const std::uint16_t value : OutputRecord(links[o]))
            text += QByteArray::number(value) + ',';
        text += "\r\n";
    }
    text += "//--- End of Link Data -------\r\n";
    return text;
}

Expected<> ExportLinkDataGBClick(const tLinkDat& links, const QString& folder)
{
    return WriteGeneratedFile(folder, QString::fromLatin1(LinkTexts::LinkDataFileName), BuildLinkDataText(links));
}

} // namespace kfm
