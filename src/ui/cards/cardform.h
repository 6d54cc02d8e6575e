#pragma once
// The common layout of the card windows: labelled boxes in a column, a sex choice, the
// footnote of the mandatory fields, and Ok/Cancel.
#include <QString>

class QDialog;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class FieldNavigation;

namespace cardform {

struct Layout {
    QGridLayout* grid = nullptr;
    FieldNavigation* keys = nullptr;
    int row = 0;
};

Layout begin(QDialog* dialog);
// A labelled box; `starred` marks a mandatory field.
QLineEdit* addBox(Layout& l, QDialog* dialog, const char* name, const QString& label, int maxLength,
                  bool starred = false);
// "Sex": "Male" / "Female".
void addSex(Layout& l, QDialog* dialog, QRadioButton** male, QRadioButton** female);
void addFootnote(Layout& l, QDialog* dialog);
void addText(Layout& l, QDialog* dialog, const QString& text);
void addButtons(Layout& l, QDialog* dialog, QPushButton** ok, QPushButton** cancel);

// The year-of-birth check of both card windows: a whole number from 1900 on. Otherwise the
// message is shown, the box emptied, and false returned. The new-card window reports a
// non-number in an "Attention" box, the edit window in a plain one.
enum class NotNumberBox { Attention, Plain };
bool checkYear(QDialog* dialog, QLineEdit* box, NotNumberBox notNumber, int* year);

} // namespace cardform
