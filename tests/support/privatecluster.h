#pragma once
// A throw-away PostgreSQL cluster of this process alone (scripts/private-postgres.sh), for a
// benchmark, or a test that stops the server under the program: its data, log and Unix socket
// in a temporary folder, fsync off like the tests' shared one. The script is given this process
// as the cluster's owner, so the server stops also when the process dies without stopping it;
// stop() (or the destructor) stops it at once, as a server that fails, and resume() starts it
// again with its data. makeDurable() turns fsync on, as a clinic's server runs.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

class PrivateCluster {
public:
    PrivateCluster() {
        if (run(QStringLiteral("start"), {QString::number(QCoreApplication::applicationPid())}) !=
            0)
            std::abort();
        // Where ServerDb (tests/support) makes its databases, until this cluster goes.
        m_sharedHost = qgetenv("KORVEX_TEST_PGHOST");
        qputenv("KORVEX_TEST_PGHOST", QFile::encodeName(m_dir.path()));
    }
    ~PrivateCluster() {
        stop();
        qputenv("KORVEX_TEST_PGHOST", m_sharedHost);
    }
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    // Restarts the server with fsync on, before anything connects: its commits then wait for
    // the disk as the file's do. False when it could not be restarted.
    bool makeDurable() {
        // pg_ctl restart takes the whole command line anew; the rest is the script's.
        static const char* restart = R"sh(
            dir=$(realpath "$1")
            bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)
            as=(); [ "$(id -u)" = 0 ] && as=(runuser -u postgres --)
            "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -o \
              "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=on" \
              restart >/dev/null)sh";
        return QProcess::execute(QStringLiteral("bash"),
                                 {QStringLiteral("-c"), QString::fromUtf8(restart),
                                  QStringLiteral("restart"), m_dir.path()}) == 0;
    }

    void stop() {
        if (m_stopped) return;
        m_stopped = true;
        run(QStringLiteral("stop"));
    }
    // False when the server did not come back.
    bool resume() {
        if (!m_stopped) return true;
        m_stopped = run(QStringLiteral("resume")) != 0;
        return !m_stopped;
    }
    QString host() const { return m_dir.path(); }

private:
    int run(const QString& command, const QStringList& more = {}) {
        return QProcess::execute(
            QStringLiteral("bash"),
            QStringList{QStringLiteral(KORVEX_SOURCE_DIR "/scripts/private-postgres.sh"), command,
                        m_dir.path()} +
                more);
    }
    QTemporaryDir m_dir{QStringLiteral("/tmp/korvex-pg.XXXXXX")};
    bool m_stopped = false;
    QByteArray m_sharedHost;
};
