#pragma once
// The user manual: the HTML chapters in the folder "manual" beside the executable (the same
// place in an installed program folder), shown in a browser window of its own with Back,
// Forward and Contents. It is not modal, so the doctor can read beside the main window.
#include <QString>
#include <QWidget>

class QTextBrowser;
class QToolButton;

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // The folder the chapters are read from.
    static QString ManualFolder();
    // Reads the chapters from `folder` instead (empty: back to the program's own); for tests.
    static void SetManualFolder(const QString& folder);

    // Shows the window at `chapter` ("card-index.html", "card-index.html#history") and brings
    // it to the front. When the chapter's file is not there the window says where it looked.
    void ShowChapter(const QString& chapter);
    // The file and the anchor shown now ("card-index.html#history").
    QString CurrentChapter() const;

    QTextBrowser* Browser;
    QToolButton* BackButton;
    QToolButton* ForwardButton;
    QToolButton* ContentsButton;
};
