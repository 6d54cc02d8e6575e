#pragma once
// The main window's parts as tests reach them: each part, page and control is found in the
// window by its object name, and the window's documented handlers are called by their names.
// Nothing here needs the window's own class.
#include "base/runstate.h"
#include "cards/cardlistmodel.h"
#include "cards/cardpage.h"
#include "cards/historypage.h"
#include "db/connection.h"
#include "db/databasefiles.h"
#include "db/dataset.h"
#include "device/deviceline.h"
#include "device/devicelink.h"
#include "device/framedecoder.h"
#include "device/portmenu.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosiscommands.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosispage.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/diagnosissession.h"
#include "diagnosis/pointtablemodel.h"
#include "measure/liveindicators.h"
#include "measure/manualinput.h"
#include "measure/measurementengine.h"
#include "shell/forms.h"
#include "shell/frame.h"
#include "shell/statusbar.h"
#include "stats/statspage.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace windowparts {
// The part of `window` named `name`; a missing part stops the test program (a fixture fault).
template <class T> T* part(const QObject* window, const QString& name) {
    T* found = window ? window->findChild<T*>(name) : nullptr;
    if (!found) qFatal("the main window has no %s", qPrintable(name));
    return found;
}
inline const QObject* object(const QObject* o) {
    return o;
}
template <class T, class D> const QObject* object(const std::unique_ptr<T, D>& o) {
    return o.get();
}
} // namespace windowparts

template <class W> Frame* shell(const W& w) {
    return windowparts::part<Frame>(windowparts::object(w), QStringLiteral("Frame"));
}
template <class W> DatabaseFiles* files(const W& w) {
    return windowparts::part<DatabaseFiles>(windowparts::object(w),
                                            QStringLiteral("DatabaseFiles"));
}
// The card list, and the data set of its current card.
template <class W> CardListModel* cardList(const W& w) {
    return files(w)->CardList;
}
template <class W> DataSet* currentCard(const W& w) {
    return files(w)->ADODataSet1;
}
// One column of every card, in the list's order (the whole list is read).
inline QVariantList listColumn(CardListModel* list, int column) {
    QVariantList values;
    list->fetchAll();
    for (int r = 0; r < list->rowCount(); ++r)
        values << list->index(r, column).data(Qt::EditRole);
    return values;
}
template <class W> DeviceLine* line(const W& w) {
    return windowparts::part<DeviceLine>(windowparts::object(w), QStringLiteral("DeviceLine"));
}
template <class W> PortMenu* ports(const W& w) {
    return windowparts::part<PortMenu>(windowparts::object(w), QStringLiteral("PortMenu"));
}
template <class W> CardPage* cards(const W& w) {
    return windowparts::part<CardPage>(windowparts::object(w), QStringLiteral("CardPage"));
}
template <class W> HistoryPage* history(const W& w) {
    return windowparts::part<HistoryPage>(windowparts::object(w), QStringLiteral("HistoryPage"));
}
template <class W> DiagnosisCommands* diagnosis(const W& w) {
    return windowparts::part<DiagnosisCommands>(windowparts::object(w),
                                                QStringLiteral("DiagnosisCommands"));
}
template <class W> StatsPage* stats(const W& w) {
    return windowparts::part<StatsPage>(windowparts::object(w), QStringLiteral("StatsPage"));
}
template <class W> RunState& runState(const W& w) {
    return line(windowparts::object(w))->State();
}
template <class W> QTabWidget* tabs(const W& w) {
    return windowparts::part<QTabWidget>(windowparts::object(w), QStringLiteral("PageControl1"));
}
// TabSheet1 .. TabSheet5.
template <class W> QWidget* sheet(const W& w, int n) {
    return windowparts::part<QWidget>(windowparts::object(w), QStringLiteral("TabSheet%1").arg(n));
}
// ToolBar1 .. ToolBar5.
template <class W> QToolBar* toolBar(const W& w, int n) {
    return windowparts::part<QToolBar>(windowparts::object(w), QStringLiteral("ToolBar%1").arg(n));
}
template <class W> StatusBar* statusPanels(const W& w) {
    return windowparts::part<StatusBar>(windowparts::object(w), QStringLiteral("StatusBar1"));
}
template <class W> QAction* action(const W& w, const char* name) {
    return windowparts::part<QAction>(windowparts::object(w), QLatin1String(name));
}
template <class W> QToolButton* button(const W& w, const char* name) {
    return windowparts::part<QToolButton>(windowparts::object(w), QLatin1String(name));
}
template <class W> QCheckBox* checkBox(const W& w, const char* name) {
    return windowparts::part<QCheckBox>(windowparts::object(w), QLatin1String(name));
}
template <class W> QLabel* label(const W& w, const char* name) {
    return windowparts::part<QLabel>(windowparts::object(w), QLatin1String(name));
}
template <class W> QMenu* menu(const W& w, const char* name) {
    return windowparts::part<QMenu>(windowparts::object(w), QLatin1String(name));
}
// Runs the window's handler `handler` (a documented name such as "ToolButton17Click") as
// the menus do; a name the window does not have stops the test program.
template <class W> void invoke(const W& w, const char* handler) {
    auto* o = const_cast<QObject*>(windowparts::object(w));
    if (!QMetaObject::invokeMethod(o, handler, Qt::DirectConnection))
        qFatal("the main window has no handler %s", handler);
}
template <class W> void invoke(const W& w, const char* handler, int n) {
    auto* o = const_cast<QObject*>(windowparts::object(w));
    if (!QMetaObject::invokeMethod(o, handler, Qt::DirectConnection, Q_ARG(int, n)))
        qFatal("the main window has no handler %s", handler);
}

// A main window on its own, as CreateForms makes it (without the other windows).
using MainWindow = std::unique_ptr<QMainWindow>;
inline MainWindow makeMainWindow(LinkFactory links = {}) {
    return MainWindow(NewMainWindow(std::move(links)));
}
