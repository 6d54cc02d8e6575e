/*
 * Keeps the program's settings as text in a QSettings store, addressed by backslash paths in
 * registry style. OpenKey turns a path into a slash-separated group and remembers it; ReadString
 * and WriteString then work on names below that group, so a key has to be opened first unless the
 * root is meant. Reading returns plain text, and the ToInteger and ToBoolean checks turn it into
 * values or raise a KorvexError naming the setting.
 */
#include "base/settingsstore.h"
#include "base/korvexerror.h"
#include "base/settingslock.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QSettings>

// The leading backslash marks these paths as absolute for OpenKey, so they open the same group
// whatever key was open before.
const QString SettingsStore::MainKey = QStringLiteral("\\Software\\Velmora-PK\\");
const QString SettingsStore::DoctorKey = QStringLiteral("\\Software\\Velmora-PK\\Doctor\\");
const QString SettingsStore::KrvKey = QStringLiteral("\\Software\\Velmora-PK\\Krv\\");

// Shared by the whole process and read only in the default constructor, so changing it does not
// move stores that already exist. Empty selects the platform's usual place.
static QString g_defaultFile;

void SettingsStore::setDefaultFile(const QString& iniFile) {
    g_defaultFile = iniFile;
}

SettingsStore::SettingsStore() {
    if (!g_defaultFile.isEmpty()) {
        m_settings = std::make_unique<QSettings>(g_defaultFile, QSettings::IniFormat);
        clearAbandonedLock();
        return;
    }
#ifdef Q_OS_WIN
    m_settings =
        std::make_unique<QSettings>(QStringLiteral("HKEY_LOCAL_MACHINE"), QSettings::NativeFormat);
#else
    m_settings =
        std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                    QStringLiteral("Velmora-PK"), QStringLiteral("korvex"));
    clearAbandonedLock();
#endif
}

SettingsStore::SettingsStore(const QString& iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {
    clearAbandonedLock();
}

// Needs m_settings to be set already, since the lock's name comes from the store's own file name.
void SettingsStore::clearAbandonedLock() {
    // A lock file left by a killed program would hold up every write for 30 s.
    if (m_settings->format() == QSettings::IniFormat)
        ClearAbandonedSettingsLock(m_settings->fileName() + QStringLiteral(".lock"));
}

SettingsStore::~SettingsStore() = default;

// "\\Software\\Velmora-PK\\Doctor\\" -> "Software/Velmora-PK/Doctor"
QString SettingsStore::groupOf(const QString& path) {
    // Skipping empty parts drops leading, trailing and doubled backslashes. Forward slashes are
    // not split, so a finished group passes through unchanged.
    QStringList parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

bool SettingsStore::KeyExists(const QString& path) const {
    const QString group = groupOf(path);
    // An empty group is the root, which exists even in an empty store.
    if (group.isEmpty()) return true;
    // A key exists when the store holds any value at or below it.
    const QString prefix = group + QLatin1Char('/');
    const QStringList keys = m_settings->allKeys();
    for (const QString& k : keys)
        if (k.startsWith(prefix, Qt::CaseInsensitive)) return true;
    return false;
}

bool SettingsStore::KeyHasValues(const QString& path, const QStringList& ignoring) const {
    const QString group = groupOf(path);
    m_settings->beginGroup(group);
    // Only values directly in the key count here; those in subkeys do not, unlike in KeyExists.
    QStringList values = m_settings->childKeys();
    for (const QString& name : ignoring)
        values.removeAll(name);
    const bool any = !values.isEmpty();
    // Must balance beginGroup, or every later read and write would land below this group.
    m_settings->endGroup();
    return any;
}

// Returns false, with the previously open key still open, when the key is missing and create is
// false. With create true nothing is written yet; the key comes into being with its first value.
// For example, "Doctor" opened while "Software/Velmora-PK" is current gives
// "Software/Velmora-PK/Doctor".
bool SettingsStore::OpenKey(const QString& path, bool create) {
    // A path without a leading separator is relative to the key currently open.
    QString group = groupOf(path);
    if (!path.startsWith(QLatin1Char('\\')) && !m_current.isEmpty())
        group = m_current + QLatin1Char('/') + group;
    // The group is already complete here, so the backslash only gives KeyExists a path in its
    // usual form.
    if (!create && !KeyExists(QLatin1Char('\\') + group)) return false;
    m_current = group;
    m_currentPath = path;
    return true;
}

void SettingsStore::CloseKey() {
    m_current.clear();
    m_currentPath.clear();
}

// A missing value reads as an empty string, the same as a stored empty one. With no key open the
// name is looked up at the root.
QString SettingsStore::ReadString(const QString& name) const {
    const QString key = m_current.isEmpty() ? name : m_current + QLatin1Char('/') + name;
    return m_settings->value(key).toString();
}

void SettingsStore::WriteString(const QString& name, const QString& text) {
    const QString key = m_current.isEmpty() ? name : m_current + QLatin1Char('/') + name;
    m_settings->setValue(key, text);
    // Writes through at once, because setValue alone only queues the change and a failure would
    // not show in the status checked below.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError || !m_settings->isWritable())
        throw KorvexError(
            QCoreApplication::translate("Base", "Failed to set data for '%1'").arg(name));
}

QString SettingsStore::location() const {
    return m_settings->fileName();
}

QString SettingsStore::resetAdvice() const {
    // The registry text uses MainKey without its last backslash, which joins up as
    // HKEY_LOCAL_MACHINE\Software\Velmora-PK.
    if (m_settings->format() == QSettings::NativeFormat)
        return QCoreApplication::translate(
                   "Base", "\nThe settings are kept in the registry key "
                           "HKEY_LOCAL_MACHINE%1.\nDelete that key to reset them: the "
                           "program starts with the default settings again.")
            .arg(MainKey.chopped(1));
    return QCoreApplication::translate(
               "Base", "\nThe settings are kept in the file %1.\nDelete that file to reset "
                       "them: the program starts with the default settings again.")
        .arg(QDir::toNativeSeparators(m_settings->fileName()));
}

int SettingsStore::ToInteger(const QString& name, const QString& text) {
    // Strict decimal: optional sign and digits, nothing else (no blanks, no hex).
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    int v = 0;
    // Digits alone are not enough: "2147483648" passes the pattern but overflows int, so ok stays
    // false and the error is raised. Empty text fails the pattern and ends the same way.
    if (re.match(text).hasMatch()) v = text.toInt(&ok, 10);
    if (!ok)
        throw KorvexError(
            QCoreApplication::translate("Base", "'%1' is not a valid integer value (setting %2)")
                .arg(text, name));
    return v;
}

// Accepts the two words in any letter case, or a whole number where zero is false and anything
// else true: "TRUE" and "-1" give true, "+0" gives false. Other text, empty included, raises an
// error.
bool SettingsStore::ToBoolean(const QString& name, const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    static const QRegularExpression re(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = false;
    long long v = 0;
    if (re.match(text).hasMatch()) v = text.toLongLong(&ok, 10);
    if (!ok)
        throw KorvexError(
            QCoreApplication::translate("Base", "'%1' is not a valid boolean value (setting %2)")
                .arg(text, name));
    return v != 0;
}

// Overwrites the values of the main key unconditionally, but keeps doctor and route entries that
// are already there. A failed write throws and leaves the earlier ones in place. On return KrvKey
// is the open key.
void SettingsStore::WriteFirstStartDefaults() {
    OpenKey(MainKey, true);
    WriteString(QStringLiteral("Path"), QStringLiteral("data.vlm"));
    WriteString(QStringLiteral("Com_Port"), QStringLiteral("1"));
    WriteString(QStringLiteral("Auto"), QStringLiteral("1"));
    WriteString(QStringLiteral("AutoF"), QStringLiteral("1"));
    WriteString(QStringLiteral("Porog"), QStringLiteral("70"));
    WriteString(QStringLiteral("Pause"), QStringLiteral("2400"));
    WriteString(QStringLiteral("SortMet"), QStringLiteral("-date"));
    WriteString(QStringLiteral("Sound"), QStringLiteral("1"));
    const auto writeUnlessPresent = [this](const QString& name, const QString& text) {
        // QSettings knows nothing of m_current, so contains needs the full key. The group is read
        // at each call, which is why OpenKey must come before the writes meant for it.
        const QString key = m_current + QLatin1Char('/') + name;
        if (!m_settings->contains(key)) WriteString(name, text);
    };
    OpenKey(DoctorKey, true);
    for (int i = 1; i <= 5; ++i)
        writeUnlessPresent(QStringLiteral("Doc%1").arg(i), QString());
    writeUnlessPresent(QStringLiteral("ActiveDoc"), QStringLiteral("1"));
    writeUnlessPresent(QStringLiteral("Org"), QString());
    OpenKey(KrvKey, true);
    for (int i = 1; i <= 5; ++i)
        writeUnlessPresent(QStringLiteral("Mar%1").arg(i), QStringLiteral("Маршрут%1").arg(i));
}
