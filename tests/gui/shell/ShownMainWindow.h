#pragma once

#include "fakes/TestComposition.h"
#include "gui/shell/MainFrmWiring.h"
#include "gui/shell/TMainFrm.h"

#include <QTest>

#include <memory>

namespace kfm::test {

// The whole window as the program builds it, for the tests that show it and type into it.
struct ShownMainWindow : TestComposition
{
    std::unique_ptr<TMainFrm> frm;
    MainFrmWiring* wiring = nullptr;

    ShownMainWindow()
    {
        frm = std::make_unique<TMainFrm>(*logic);
        wiring = &MainFrmWiring::Attach(*frm, *commands, dialogs, false);
        logic->FormCreate();
    }
    // Shown and active, so that its shortcuts work.
    bool show()
    {
        frm->show();
        frm->activateWindow();
        return QTest::qWaitForWindowActive(frm.get());
    }
};

} // namespace kfm::test
