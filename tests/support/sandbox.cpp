/*
 * Points the port mapping's environment variable at a folder inside the temporary directory, so
 * that plugging in a port is just making a link there.
 */
#include "sandbox.h"
#include "device/portmap.h"

#include <QDir>
#include <QFile>

Sandbox::Sandbox()
    : m_oldCwd(QDir::currentPath()), m_oldPortFolder(qgetenv(portmap::FolderVariable)),
      m_hadPortFolder(qEnvironmentVariableIsSet(portmap::FolderVariable)) {
    const QString ports = m_dir.filePath(QStringLiteral("ports"));
    QDir().mkpath(ports);
    qputenv(portmap::FolderVariable, QFile::encodeName(ports));
}

Sandbox::~Sandbox() {
    if (m_hadPortFolder)
        qputenv(portmap::FolderVariable, m_oldPortFolder);
    else
        qunsetenv(portmap::FolderVariable);
    // Must come before m_dir's destructor deletes the folder this may have entered.
    QDir::setCurrent(m_oldCwd);
}

void Sandbox::enter() const {
    QDir::setCurrent(m_dir.path());
}

QString Sandbox::portPath(int n) const {
    return QDir(m_dir.filePath(QStringLiteral("ports"))).filePath(QStringLiteral("COM%1").arg(n));
}

bool Sandbox::plugIn(int n, const QString& device) const {
    // QFile::link does not overwrite, so an earlier link has to go.
    unplug(n);
    return QFile::link(device, portPath(n));
}

void Sandbox::unplug(int n) const {
    QFile::remove(portPath(n));
}
