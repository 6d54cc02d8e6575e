#pragma once
// The language of the program's texts. The source texts are English; a Russian catalogue is
// built into the program. The setting "Language" of the main key chooses it: "ru" Russian,
// "en" English, empty (or absent) the system's language (QLocale::system()). With Russian,
// Qt's own texts (standard buttons, file dialogs) are translated too when Qt's catalogues
// are installed.
#include <QLocale>
#include <QString>

// The locale whose texts the program shows for this setting value (English for an unknown
// value other than empty, which leaves the choice to the system).
QLocale ChosenLanguage(const QString& setting, const QLocale& system = QLocale::system());

// Reads the setting and installs the translators on the application; call once the
// application object exists, before the first window. Returns the language chosen
// (QLocale::English when the program's texts stay as they are). Calling it again replaces
// the translators it installed before.
QLocale::Language InstallTranslations();
