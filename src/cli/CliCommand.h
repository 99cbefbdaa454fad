#pragma once

#include "setup/SetupData.h"

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>

namespace kfm::cli {

// A failure that ends the command: its message and the exit status. Thrown only between the parser
// and RunCommandLine, which turns it into the one line on the error stream.
struct Stop
{
    QString message;
    int status;
};

// One command's arguments, read by QCommandLineParser. The getters that must find a value throw Stop.
class Command final
{
public:
    Command(const QStringList& arguments, QString name, const QString& summary);

    void option(const QString& name, const QString& description, const QString& value);
    void addFlag(const QString& name, const QString& description);
    void positional(const QString& name, const QString& description);

    // False when only the help was asked for (and shown).
    bool parse(QTextStream& out);

    QString positionalValue(int index) const { return m_parser.positionalArguments().value(index); }
    QString value(const QString& name) const { return m_parser.value(name); }
    QStringList values(const QString& name) const { return m_parser.values(name); }
    bool isSet(const QString& name) const { return m_parser.isSet(name); }

    QString required(const QString& name) const;
    tSystem board() const;
    // The folder the option names, else the working folder.
    QString folderOrCurrent(const QString& name) const;
    // The firmware catalogue's root that --root names, else the usual one; a named folder must exist.
    QString catalogueRoot() const;
    // The deployment file that --config names (it must exist), else the usual one.
    QString configPath() const;

private:
    QString helpText() const;

    QStringList m_arguments;
    QString m_name;
    QCommandLineParser m_parser;
    QStringList m_positionals;
};

} // namespace kfm::cli
