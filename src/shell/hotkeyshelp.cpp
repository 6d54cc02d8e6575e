/*
 * Constructs the hot keys dialog and sets its object name.
 */
#include "hotkeyshelp.h"

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form7"));
}
