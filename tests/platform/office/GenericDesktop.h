#pragma once
// xdg-open's generic mode, as on a machine without a desktop session: a
// display, no browser to fall back on, and only the programs associated in
// this object's own folders (none until associate() is called), so what the
// machine has installed cannot answer instead. The environment comes back as
// it was when the object goes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace officetest {

class GenericDesktop
{
public:
    GenericDesktop()
    {
        for (const char *name :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
            setVariable(name, QByteArray());
        setVariable("DISPLAY", ":99");
        setVariable("BROWSER", "/nonexistent/browser");
        setVariable("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("data"))));
        setVariable("XDG_DATA_DIRS", QFile::encodeName(path(QStringLiteral("system"))));
        setVariable("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("config"))));
        QDir().mkpath(path(QStringLiteral("data/applications")));
        QDir().mkpath(path(QStringLiteral("config")));
    }

    ~GenericDesktop()
    {
        for (auto it = m_saved.crbegin(); it != m_saved.crend(); ++it) {
            if (it->second.isNull())
                qunsetenv(it->first);
            else
                qputenv(it->first, it->second);
        }
    }
    GenericDesktop(const GenericDesktop &) = delete;
    GenericDesktop &operator=(const GenericDesktop &) = delete;

    // Sets (or, with a null value, removes) a variable until the object goes.
    void setVariable(const char *name, const QByteArray &value)
    {
        m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray());
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    // A path inside the desktop's own folder.
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QString mimeAppsList() const { return path(QStringLiteral("config/mimeapps.list")); }

    // Makes `program` (given the file's path) the desktop's program for `mimeType`.
    void associate(const QByteArray &mimeType, const QString &program)
    {
        write(path(QStringLiteral("data/applications/vesmar-test-viewer.desktop")),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + QFile::encodeName(program) + " %f\n");
        write(mimeAppsList(), "[Default Applications]\n" + mimeType + "=vesmar-test-viewer.desktop\n");
    }

private:
    static void write(const QString &file, const QByteArray &bytes)
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly)) << file.toStdString();
        out.write(bytes);
    }

    QTemporaryDir m_folder;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};

} // namespace officetest
