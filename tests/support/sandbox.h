#pragma once
// A test's own corner of the machine. While a Sandbox lives:
//  - it has a temporary folder of its own;
//  - the port numbers COM1..COM8 map to files "COMn" in its "ports" folder, in this process
//    and in every program the test starts, so no serial device of the machine is opened
//    (a port is there only when the test plugs a device in);
// and when it goes, also when a check failed half-way, the working folder and the port mapping
// are what they were before.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Makes the sandbox the working folder.
    void enter() const;

    // Where port number n is looked for unless a path is stored for it.
    QString portPath(int n) const;
    // Port n appears: it opens `device` (a pseudo-terminal, say). Returns false on failure.
    bool plugIn(int n, const QString& device) const;
    // Port n is gone again.
    void unplug(int n) const;

private:
    QTemporaryDir m_dir;
    QString m_oldCwd;
    QByteArray m_oldPortFolder;
    bool m_hadPortFolder = false;
};
