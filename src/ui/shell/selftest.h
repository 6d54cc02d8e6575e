#pragma once
// `korvex --self-test`: the program starts as usual and, once its main window is shown, writes
// what it found to `out` and ends. An administrator (and the package test) can check an
// installed copy with it without touching a patient's card.
#include <QTextStream>

class QMainWindow;

// One line per item: the window, the working folder, the database, the template, every
// picture, the sound and the manual, each with the path the program uses for it and "ok" or
// what is wrong. Returns 0 when everything is ok, 1 otherwise.
int SelfTest(QMainWindow& window, QTextStream& out);
