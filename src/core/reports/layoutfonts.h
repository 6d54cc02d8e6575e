#pragma once
// The face the reports and the windows were laid out for: Tahoma. Debian's fonts-wine ships a
// Tahoma with the same metrics (and Cyrillic), but not where the font configuration looks, so
// the program loads it itself. Where it is missing, DejaVu Sans stands in; its texts are
// wider, and the reports then shrink or wrap what would not fit its box.
#include <QFont>
#include <QString>
#include <QStringList>

namespace report {

inline const QString kLayoutFamily = QStringLiteral("Tahoma");
inline const QString kFallbackFamily = QStringLiteral("DejaVu Sans");

// Where fonts-wine puts the regular and the bold face.
QStringList layoutFontFiles();

// Loads the layout face for this run once (later calls return the first answer); true when
// Tahoma is there to use, loaded or installed on the system.
bool loadLayoutFonts();

// `font` with Tahoma first and DejaVu Sans behind it.
QFont withLayoutFamilies(QFont font, const QString& family = kLayoutFamily);

} // namespace report
