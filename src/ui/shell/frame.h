#pragma once
// What a page may ask of the main window's frame: the caption, the status panels, the pages
// and their tabs, the page tool bars, and which commands the diagnosis state allows. Pages get
// this service when they are made, never the window itself; the frame tells them through
// signals when a page is entered or left.
#include <QObject>
#include <QString>
#include <QVector>
#include <utility>

class DiagnosisSession;
class QMainWindow;
class QTabWidget;
class QToolBar;
class QWidget;
class StatusBar;
enum class SessionCommand;

// The pages in the order of their tabs.
enum class Page { Cards, Diagnosis, Stats, History, Routes };

class Frame : public QObject {
    Q_OBJECT
public:
    Frame(QMainWindow& window, QTabWidget& tabs, StatusBar& status, QObject* parent);

    // The window messages and dialogs belong to.
    QWidget* Window() const;

    void SetCaption(const QString& caption);
    QString Caption() const;
    void SetStatus(int panel, const QString& text);
    QString Status(int panel) const;

    QWidget* PageWidget(Page page) const;
    Page Current() const;
    bool IsCurrent(Page page) const { return Current() == page; }
    // Makes `page` current; its entry rule runs through PageEntered.
    void Select(Page page);
    // As Select, but the entry rule also runs when the page is current already, and another
    // page is refused while the diagnosis state holds the doctor on this one.
    void Activate(Page page);
    void SetPageVisible(Page page, bool visible);
    void SetPageTitle(Page page, const QString& title);
    QString PageTitle(Page page) const;

    // The page tool bars (one per page); ShowToolBar shows `bar` and hides the others.
    void AddToolBar(QToolBar* bar);
    void ShowToolBar(QToolBar* bar);

    // The diagnosis state's table of commands (everything is allowed without a session).
    void SetSession(const DiagnosisSession* session) { m_session = session; }
    bool Allows(SessionCommand command) const;
    // Controls that run `command`: ApplyCommandState disables them while it is refused.
    void Guard(SessionCommand command, std::initializer_list<QObject*> controls);
    // Disables what the state refuses; what it allows keeps the enabling its handlers gave it.
    void ApplyCommandState();

signals:
    void PageEntered(Page page);
    void PageLeft(Page page);
    // After ApplyCommandState: the pages add the rules of their own controls.
    void CommandStateApplied();

private:
    void onCurrentChanged();
    QMainWindow& m_window;
    QTabWidget& m_tabs;
    StatusBar& m_status;
    QVector<QToolBar*> m_toolBars;
    QVector<std::pair<SessionCommand, QObject*>> m_guarded;
    const DiagnosisSession* m_session = nullptr;
    QWidget* m_previous = nullptr;
};
