#pragma once

#include "shell/Dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace kfm::test {

// Answers queued by the test, in order; with none queued a message box takes its default button and
// a file dialog is cancelled. Everything shown is recorded for the test to check.
class FakeDialogs final : public Dialogs
{
public:
    struct Shown
    {
        MsgKind kind;
        QString text;
        MsgButtons buttons;
        MsgButton defaultButton;
        QString caption;
    };

    void setNextAnswer(MsgButton answer) { m_answers.enqueue(answer); }
    void setNextFileName(const QString& name) { m_fileNames.enqueue(name); }

    MsgButton message(MsgKind kind, const QString& text, MsgButtons buttons, MsgButton defaultButton,
                      const QString& caption) override
    {
        shown.append({kind, text, buttons, defaultButton, caption});
        return m_answers.isEmpty() ? defaultButton : m_answers.dequeue();
    }
    QString openFileName(const FileDialogSetup& setup) override
    {
        fileDialogs.append(setup);
        return m_fileNames.isEmpty() ? QString() : m_fileNames.dequeue();
    }
    QString saveFileName(const FileDialogSetup& setup) override
    {
        fileDialogs.append(setup);
        return m_fileNames.isEmpty() ? QString() : m_fileNames.dequeue();
    }

    QStringList texts() const
    {
        QStringList result;
        for (const Shown& s : shown)
            result.append(s.text);
        return result;
    }

    QList<Shown> shown;
    QList<FileDialogSetup> fileDialogs;

private:
    QQueue<MsgButton> m_answers;
    QQueue<QString> m_fileNames;
};

} // namespace kfm::test
