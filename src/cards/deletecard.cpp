/*
 * Builds the bare dialog and gives it its object name.
 */
#include "deletecard.h"

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
}
