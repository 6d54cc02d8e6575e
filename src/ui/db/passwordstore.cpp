#include "db/passwordstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
const QString kService = QStringLiteral("korvex-database-server");

// Waits for the key store's answer; the doctor's keys and clicks wait meanwhile (the store
// may ask the desktop to unlock it, in a window of its own).
bool finish(QKeychain::Job& job, QString* why) {
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError) return true;
    if (why) *why = job.errorString();
    return false;
}
} // namespace

namespace passwordstore {

QString Read(const QString& key, QString* why) {
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    return finish(job, why) ? job.textData() : QString();
}

bool Write(const QString& key, const QString& password, QString* why) {
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(password);
    return finish(job, why);
}

void Remove(const QString& key) {
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    finish(job, nullptr);
}

} // namespace passwordstore
