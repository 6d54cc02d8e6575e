/*
 * Turns tab changes into PageLeft and PageEntered signals and switches off the controls whose
 * commands the diagnosis session refuses. The caption, status and page calls pass straight through
 * to the window, status bar and tab widget. Page values are used directly as tab indexes, so the
 * enum and the tabs must keep the same order.
 */
#include "shell/frame.h"
#include "base/commandboundary.h"
#include "diagnosis/diagnosissession.h"
#include "shell/statusbar.h"

#include <QMainWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVariant>
#include <algorithm>

Frame::Frame(QMainWindow& window, QTabWidget& tabs, StatusBar& status, QObject* parent)
    : QObject(parent), m_window(window), m_tabs(tabs), m_status(status) {
    setObjectName(QStringLiteral("Frame"));
    // The page that is current now is the first one that can be reported as left.
    m_previous = m_tabs.currentWidget();
    CommandBoundary::Connect(&m_tabs, &QTabWidget::currentChanged, this,
                             [this] { onCurrentChanged(); });
}

void Frame::onCurrentChanged() {
    QWidget* now = m_tabs.currentWidget();
    // Updated before the signals go out, so a handler that changes the page again finds the right
    // predecessor.
    QWidget* before = std::exchange(m_previous, now);
    // The index is -1 when the earlier page is no longer among the tabs; PageLeft is then skipped.
    // Going from tab 0 to tab 3 emits PageLeft(Cards) and then PageEntered(History).
    const int left = m_tabs.indexOf(before);
    if (before && before != now && left >= 0) emit PageLeft(Page(left));
    if (now) emit PageEntered(Current());
}

QWidget* Frame::Window() const {
    return &m_window;
}

void Frame::SetCaption(const QString& caption) {
    m_window.setWindowTitle(caption);
}
QString Frame::Caption() const {
    return m_window.windowTitle();
}

void Frame::SetStatus(int panel, const QString& text) {
    m_status.setPanelText(panel, text);
}
QString Frame::Status(int panel) const {
    return m_status.panelText(panel);
}

QWidget* Frame::PageWidget(Page page) const {
    return m_tabs.widget(int(page));
}

Page Frame::Current() const {
    // A tab widget without pages reports -1, which is read here as Cards.
    return Page(std::max(0, m_tabs.currentIndex()));
}

void Frame::Select(Page page) {
    m_tabs.setCurrentIndex(int(page));
}

void Frame::Activate(Page page) {
    // No other page while a diagnosis starts or runs (Esc in the list asks for the card index).
    if (Current() != page && !Allows(SessionCommand::ChangePage)) return;
    if (Current() == page)
        emit PageEntered(page); // already current: no change signal, the entry rule runs here
    else
        Select(page);
}

void Frame::SetPageVisible(Page page, bool visible) {
    m_tabs.setTabVisible(int(page), visible);
}

void Frame::SetPageTitle(Page page, const QString& title) {
    m_tabs.setTabText(int(page), title);
}
QString Frame::PageTitle(Page page) const {
    return m_tabs.tabText(int(page));
}

void Frame::AddToolBar(QToolBar* bar) {
    m_toolBars.append(bar);
}

void Frame::ShowToolBar(QToolBar* bar) {
    // Every page's bar is as tall as the tallest, so that the tab row below stays where it is
    // when a page whose bar has no buttons is shown.
    int height = 0;
    for (QToolBar* b : std::as_const(m_toolBars))
        height = std::max(height, b->sizeHint().height());
    // The other bars go before the new one appears, so two page bars do not take up room together.
    // With a null bar this loop hides them all.
    for (QToolBar* b : std::as_const(m_toolBars))
        if (b != bar) b->hide();
    if (bar) {
        bar->setMinimumHeight(height);
        bar->show();
    }
}

bool Frame::Allows(SessionCommand command) const {
    return !m_session || m_session->Allows(command);
}

void Frame::Guard(SessionCommand command, std::initializer_list<QObject*> controls) {
    // Null entries are skipped. The pointers are kept and not owned, so a guarded control must
    // still exist whenever ApplyCommandState runs. A control listed under several commands is
    // disabled as soon as one of them is refused.
    for (QObject* o : controls)
        if (o) m_guarded.append({command, o});
}

void Frame::ApplyCommandState() {
    if (!m_session) return;
    // Setting the property by name works for actions and widgets alike, which share no setEnabled
    // in a common base class. Only false is written, so enabling a control again is left to its
    // own handlers.
    for (const auto& [command, control] : std::as_const(m_guarded))
        if (!Allows(command)) control->setProperty("enabled", false);
    // Unlike the guarded controls, the tab bar is set both ways and comes back as soon as page
    // changes are allowed.
    m_tabs.tabBar()->setEnabled(Allows(SessionCommand::ChangePage));
    emit CommandStateApplied();
}
