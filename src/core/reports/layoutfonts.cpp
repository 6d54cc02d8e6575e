/*
 * Registers the layout face with Qt once per run and builds fonts that name a fallback family
 * behind the requested one.
 */
#include "reports/layoutfonts.h"

#include <QFontDatabase>

namespace report {

QStringList layoutFontFiles() {
    return {QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
            QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf")};
}

bool loadLayoutFonts() {
    static const bool loaded = [] {
        for (const QString& file : layoutFontFiles())
            QFontDatabase::addApplicationFont(file); // -1 when missing: the fallback then
        return QFontDatabase::hasFamily(kLayoutFamily);
    }();
    return loaded;
}

QFont withLayoutFamilies(QFont font, const QString& family) {
    // Done first, so the face is registered before the returned font is matched.
    loadLayoutFonts();
    font.setFamilies({family, kFallbackFamily});
    return font;
}

} // namespace report
