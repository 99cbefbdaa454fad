/*
 * Reads and writes the four settings named in InfoVarDefs, each through a store that the opener
 * makes anew for every call. A read of a setting the store lacks writes its default into the store
 * and answers with that default. A stored value of the wrong kind throws std::runtime_error.
 * Floats are kept as their 8 raw bytes and booleans as 1 or 0, so toStored and the read helpers
 * must stay in step.
 */
#include "tInfo.h"

#include "Dialogs.h"

#include <QByteArray>

#include <cstring>
#include <stdexcept>

namespace kfm {

const std::array<tInfoVarDef, 4> InfoVarDefs{{
    {"Browse Path", vtText, QString()},
    {"Version Check", vtText, QString()},
    {"Always WebUpdate on Startup", vtBoolean, false},
    {"Log WebUpdate", vtBoolean, false},
}};

namespace {

const QString RegPathMissing = QStringLiteral("Set Info.RegPath");

int readInteger(const QVariant& stored, const char* name)
{
    bool ok = false;
    const int value = stored.toInt(&ok);
    // toInt can parse a byte array as digits; refusing byte arrays keeps a float's raw bytes from
    // passing as an integer.
    if (!ok || stored.typeId() == QMetaType::QByteArray)
        throw std::runtime_error(std::string("setting is not a number: ") + name);
    return value;
}

double readFloat(const QVariant& stored, const char* name)
{
    const QByteArray bytes = stored.toByteArray();
    if (stored.typeId() != QMetaType::QByteArray || bytes.size() != sizeof(double))
        throw std::runtime_error(std::string("setting is not an 8-byte number: ") + name);
    double value = 0;
    std::memcpy(&value, bytes.constData(), sizeof value);
    return value;
}

QString readText(const QVariant& stored, const char* name)
{
    switch (stored.typeId()) {
    case QMetaType::QString:
        return stored.toString();
    case QMetaType::QStringList: // an INI value with a comma reads back as a list
        return stored.toStringList().join(u',');
    default:
        throw std::runtime_error(std::string("setting is not a text: ") + name);
    }
}

QVariant toStored(int varType, const QVariant& v)
{
    switch (varType) {
    case vtText:
        return v.toString();
    case vtInteger:
        return readInteger(v, "value");
    case vtFloat: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw std::runtime_error("value is not a number");
        // The double's bytes in the machine's own order; readFloat copies them back and accepts
        // exactly 8 of them only.
        QByteArray bytes(sizeof d, '\0');
        std::memcpy(bytes.data(), &d, sizeof d);
        return bytes;
    }
    case vtBoolean:
        return v.toBool() ? 1 : 0;
    default:
        return {};
    }
}

} // namespace

tInfo::tInfo(Dialogs& dialogs, Opener opener) : m_dialogs(dialogs), m_opener(std::move(opener))
{
    if (!m_opener)
        m_opener = &tInfo::openNative;
}

std::unique_ptr<QSettings> tInfo::openNative(const QString& regPath)
{
    // Example: "\Software\Org\App" splits into Software, Org and App, giving organisation Org and
    // application App; a path of one part gives an empty organisation.
    const QStringList parts = QString(regPath).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    const QString organisation = parts.size() >= 2 ? parts.at(parts.size() - 2) : QString();
    const QString application = parts.isEmpty() ? QString() : parts.last();
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
}

std::unique_ptr<QSettings> tInfo::open() const
{
    return m_opener(RegPath);
}

bool tInfo::checkRegPath()
{
    if (!RegPath.isEmpty())
        return true;
    m_dialogs.inform(RegPathMissing);
    return false;
}

void tInfo::ReturnVariable(tINFOVARIABLE indx, QVariant& result)
{
    const tInfoVarDef& def = InfoVarDefs.at(indx);
    // A definition of an unknown type answers 0 without touching the store.
    if (def.VarType < vtText || def.VarType > vtBoolean) {
        result = 0;
        return;
    }
    if (!checkRegPath())
        return;
    const auto store = open();
    // A store that cannot be written leaves result untouched, as an empty key path does.
    if (!store || !store->isWritable())
        return;
    const QString name = QString::fromLatin1(def.Name);
    if (!store->contains(name)) {
        // The default goes into the store so the next read finds it, and the answer comes from
        // ReturnVariableConst, converted to the setting's type.
        store->setValue(name, toStored(def.VarType, def.Default));
        ReturnVariableConst(indx, result);
        return;
    }
    const QVariant stored = store->value(name);
    switch (def.VarType) {
    case vtText:
        result = readText(stored, def.Name);
        break;
    case vtInteger:
        result = readInteger(stored, def.Name);
        break;
    case vtFloat:
        result = readFloat(stored, def.Name);
        break;
    case vtBoolean:
        // Any stored number other than 0 reads as true.
        result = readInteger(stored, def.Name) != 0;
        break;
    }
}

QVariant tInfo::ReturnVariable(tINFOVARIABLE indx)
{
    QVariant result;
    ReturnVariable(indx, result);
    return result;
}

void tInfo::SetVariable(tINFOVARIABLE indx, const QVariant& v)
{
    if (!checkRegPath())
        return;
    const tInfoVarDef& def = InfoVarDefs.at(indx);
    const QVariant stored = toStored(def.VarType, v);
    // An unknown type gives an invalid variant, and then nothing is written.
    if (!stored.isValid())
        return;
    const auto store = open();
    if (!store || !store->isWritable())
        return;
    store->setValue(QString::fromLatin1(def.Name), stored);
}

void tInfo::ReturnVariableName(unsigned indx, QString& result) const
{
    // An index past the table gives an empty name rather than throwing, unlike the other calls,
    // whose at() throws std::out_of_range.
    result = indx < InfoVarDefs.size() ? QString::fromLatin1(InfoVarDefs.at(indx).Name) : QString();
}

void tInfo::ReturnVariableConst(tINFOVARIABLE indx, QVariant& result) const
{
    const tInfoVarDef& def = InfoVarDefs.at(indx);
    switch (def.VarType) {
    case vtText:
        result = def.Default.toString();
        break;
    case vtInteger:
        result = def.Default.toInt();
        break;
    case vtFloat:
        result = def.Default.toDouble();
        break;
    case vtBoolean:
        result = def.Default.toBool();
        break;
    default:
        result = 0;
    }
}

} // namespace kfm
