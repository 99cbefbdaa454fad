#pragma once

#include <QDir>
#include <QFile>
#include <QString>

namespace kfm::test {

// A folder tree shaped like /sys for the block devices a test needs: the device folder under
// devices/, its attributes, and the two symlinks the kernel provides (dev/block/M:m, class/block/name).
class FakeSysfs final
{
public:
    explicit FakeSysfs(const QString& root) : m_root(root)
    {
        QDir(m_root).mkpath("dev/block");
        QDir(m_root).mkpath("class/block");
    }

    // diskPath is relative to devices/, for example "pci0000:00/0000:00:14.0/usb2/2-1/.../block/sdb".
    void addDisk(const QString& diskPath, int major, int minor, bool removable, qint64 sectors)
    {
        const QString folder = m_root + "/devices/" + diskPath;
        QDir().mkpath(folder);
        write(folder + "/removable", removable ? "1\n" : "0\n");
        write(folder + "/size", QByteArray::number(sectors) + "\n");
        link(folder, major, minor);
    }

    void addPartition(const QString& diskPath, const QString& name, int major, int minor, qint64 sectors)
    {
        const QString folder = m_root + "/devices/" + diskPath + "/" + name;
        QDir().mkpath(folder);
        write(folder + "/partition", "1\n");
        write(folder + "/size", QByteArray::number(sectors) + "\n");
        link(folder, major, minor);
    }

    const QString& root() const { return m_root; }

private:
    static void write(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    void link(const QString& folder, int major, int minor)
    {
        QFile::link(folder, m_root + QString("/dev/block/%1:%2").arg(major).arg(minor));
        QFile::link(folder, m_root + "/class/block/" + QDir(folder).dirName());
    }

    QString m_root;
};

} // namespace kfm::test
