#pragma once
// A registry-like key/value store of text values.
//
// Key paths use backslashes as the product writes them ("\\Software\\Velmora-PK\\Doctor\\").
// On Windows they live in the registry below the local-machine root; elsewhere in an INI
// file in the user's configuration folder (QSettings' own location rules, so XDG_CONFIG_HOME
// moves it). A handle remembers the key last opened; reads and writes go to that key.
#include <QString>
#include <QStringList>
#include <memory>

class QSettings;

class SettingsStore {
public:
    // Opens the default store of the platform.
    SettingsStore();
    // Opens an explicit INI file (tests, tools).
    explicit SettingsStore(const QString& iniFile);
    // Makes every store opened with the default constructor use this INI file ("" = the
    // platform's default again). Tests use it to isolate a window's settings.
    static void setDefaultFile(const QString& iniFile);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool KeyExists(const QString& path) const;
    // True when the key itself holds at least one value other than those named in `ignoring`
    // (values of its subkeys do not count).
    bool KeyHasValues(const QString& path, const QStringList& ignoring = {}) const;
    // Makes the key current for this handle; with create, a missing key is created.
    bool OpenKey(const QString& path, bool create);
    void CloseKey();
    QString CurrentPath() const { return m_current; }

    // The empty text when the value was never written.
    QString ReadString(const QString& name) const;
    // Throws KorvexError naming the value when the store refuses the write.
    void WriteString(const QString& name, const QString& text);

    // Where the store lives (the INI file, or the registry path on Windows).
    QString location() const;
    // Tells where the settings are kept and how to reset them to the defaults; added to the
    // message of a setting that cannot be read.
    QString resetAdvice() const;

    // Conversions the readers use. Both throw KorvexError naming the value.
    static int ToInteger(const QString& name, const QString& text);
    static bool ToBoolean(const QString& name, const QString& text);

    // The main key and its subkeys.
    static const QString MainKey;
    static const QString DoctorKey;
    static const QString KrvKey;

    // Writes every first-start default in the documented order. Values already present in
    // the subkeys (a doctor's name, a route name written before the main key existed) are
    // kept; the main key's values are all written.
    void WriteFirstStartDefaults();

private:
    static QString groupOf(const QString& path);
    // Removes the INI file's lock file when a killed program left it behind.
    void clearAbandonedLock();
    std::unique_ptr<QSettings> m_settings;
    QString m_current; // group of the key last opened, "" = root
    QString m_currentPath;
};
