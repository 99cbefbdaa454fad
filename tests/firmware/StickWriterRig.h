#pragma once

#include "FirmwareTestFiles.h"
#include "fakes/FakeDialogs.h"
#include "firmware/StickWriter.h"

#include <QTemporaryDir>

#include <array>
#include <memory>

namespace kfm::test {

// The four board pages and the stick writer of the window, with the dialogs recorded and the chosen
// firmware files in a folder of the PC of their own.
struct StickWriterRig
{
    FakeDialogs dialogs;
    SetupData setup;
    ParmStrings parmStrings;
    std::array<std::unique_ptr<BoardPage>, SystemCount> pages;
    std::unique_ptr<StickWriter> writer;
    QTemporaryDir pc;

    StickWriterRig()
    {
        std::array<BoardPage*, SystemCount> raw{};
        for (int b = 0; b < SystemCount; ++b) {
            pages[b] = std::make_unique<BoardPage>(tSystem(b), ApplicationFiles[b], dialogs, BoardPageHooks{});
            raw[b] = pages[b].get();
        }
        writer = std::make_unique<StickWriter>(raw, setup, parmStrings, dialogs);
    }
    // Makes `image` the board's chosen firmware file.
    QByteArray select(tSystem board, const QByteArray& image)
    {
        const QString path = pc.filePath(QString("%1-%2.kfwf").arg(board).arg(image.size()));
        WriteFile(path, image);
        pages[board]->SourceFile = path;
        return image;
    }
};

} // namespace kfm::test
