/*
 * Copies the source through a QSaveFile in blocks of up to 64 KiB and turns a failure to open,
 * copy or commit into a KorvexError with the absolute path and Qt's error text.
 */
#include "db/templatecopy.h"
#include "base/korvexerror.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

void CopyTemplate(const QString& source, const QString& destination) {
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw KorvexError(
            QCoreApplication::translate("Database", "Cannot read the template database '%1': %2")
                .arg(QFileInfo(source).absoluteFilePath(), in.errorString()));
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        throw KorvexError(
            QCoreApplication::translate("Database", "Cannot create the database file '%1': %2")
                .arg(QFileInfo(destination).absoluteFilePath(), out.errorString()));
    const qint64 size = in.size();
    qint64 copied = 0;
    char buf[64 * 1024];
    while (copied < size) {
        const qint64 n = in.read(buf, sizeof buf);
        if (n <= 0) break;
        if (out.write(buf, n) != n) break;
        copied += n;
    }
    // A short read or write leaves copied below size, and throwing before commit() makes QSaveFile
    // discard its temporary file. An empty source skips the loop and commits an empty file.
    if (copied != size || !out.commit())
        throw KorvexError(
            QCoreApplication::translate("Database", "Cannot write the database file '%1': %2")
                .arg(QFileInfo(destination).absoluteFilePath(), out.errorString()));
}
