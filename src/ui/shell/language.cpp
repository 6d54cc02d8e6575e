/*
 * Chooses between English and Russian texts and owns the installed translators.
 * InstallTranslations drops the previous ones, reads the setting, lets ChosenLanguage decide, and
 * loads the program's catalogue before Qt's.
 */
#include "shell/language.h"
#include "base/settingsstore.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {
std::unique_ptr<QTranslator> g_program;
std::unique_ptr<QTranslator> g_qt;
} // namespace

QLocale ChosenLanguage(const QString& setting, const QLocale& system) {
    // Case and outer spaces do not matter: " RU " gives Russian, while "de" gives English even on
    // a Russian system.
    const QString value = setting.trimmed().toLower();
    if (value == QLatin1String("ru")) return QLocale(QLocale::Russian, QLocale::Russia);
    if (value.isEmpty())
        return system.language() == QLocale::Russian ? QLocale(QLocale::Russian, QLocale::Russia)
                                                     : QLocale(QLocale::English);
    return QLocale(QLocale::English);
}

QLocale::Language InstallTranslations() {
    for (auto* t : {&g_program, &g_qt}) {
        // Done before any early return, so a change from Russian to English leaves no old
        // translator behind.
        if (*t) QCoreApplication::removeTranslator(t->get());
        t->reset();
    }
    QString setting;
    {
        // A settings file that cannot be read is reported by the start-up that follows; the
        // language then simply stays the system's.
        SettingsStore store;
        if (store.OpenKey(SettingsStore::MainKey, false))
            setting = store.ReadString(QStringLiteral("Language"));
    }
    const QLocale locale = ChosenLanguage(setting);
    if (locale.language() != QLocale::Russian) return QLocale::English;

    auto program = std::make_unique<QTranslator>();
    // Without the program's own catalogue Qt's is not loaded either, which avoids Russian buttons
    // beside English texts.
    if (!program->load(QStringLiteral(":/i18n/korvex_ru.qm"))) return QLocale::English;
    QCoreApplication::installTranslator(program.get());
    // Qt keeps only the pointer, so the translator must live on after this function returns.
    g_program = std::move(program);

    auto qt = std::make_unique<QTranslator>();
    if (qt->load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt.get());
        g_qt = std::move(qt);
    }
    return QLocale::Russian;
}
