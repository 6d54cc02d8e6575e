/*
 * Displays local HTML chapters in a text browser and lets the browser's signals drive the window
 * title and the Back and Forward buttons. ShowChapter resolves a chapter name against the manual
 * folder, loads the file or writes a not-found page, and brings the window to the front;
 * CurrentChapter turns the loaded address back into such a name. The folder is looked up at each
 * ShowChapter call, so an override, shared by all help windows, takes effect at the next one.
 */
#include "shell/helpwindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
QString& folderOverride() {
    static QString folder;
    return folder;
}
} // namespace

// Qt::Window keeps this a separate top-level window even with a parent, which still owns and
// deletes it.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("KORVEX user manual"));
    resize(800, 640);

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        buttons->addWidget(b);
        return b;
    };
    BackButton = button("BackButton", tr("Back"));
    ForwardButton = button("ForwardButton", tr("Forward"));
    ContentsButton = button("ContentsButton", tr("Contents"));
    buttons->addStretch();

    Browser = new QTextBrowser(this);
    Browser->setObjectName(QStringLiteral("Browser"));
    // Every link of the manual leads to another of its pages; nothing goes to the web.
    Browser->setOpenExternalLinks(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(Browser);

    // There is no history yet; the availability signals connected below switch both buttons from
    // here on.
    BackButton->setEnabled(false);
    ForwardButton->setEnabled(false);
    connect(BackButton, &QToolButton::clicked, Browser, &QTextBrowser::backward);
    connect(ForwardButton, &QToolButton::clicked, Browser, &QTextBrowser::forward);
    // Going through ShowChapter gives a missing index.html the same not-found page as any other
    // chapter.
    connect(ContentsButton, &QToolButton::clicked, this,
            [this] { ShowChapter(QStringLiteral("index.html")); });
    connect(Browser, &QTextBrowser::backwardAvailable, BackButton, &QToolButton::setEnabled);
    connect(Browser, &QTextBrowser::forwardAvailable, ForwardButton, &QToolButton::setEnabled);
    // Runs after a page has loaded, when its title is known; a page without a title gets the
    // general caption.
    connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = Browser->documentTitle();
        setWindowTitle(title.isEmpty() ? tr("KORVEX user manual") : title);
    });
}

QString HelpWindow::ManualFolder() {
    if (!folderOverride().isEmpty()) return folderOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("manual"));
}

void HelpWindow::SetManualFolder(const QString& folder) {
    folderOverride() = folder;
}

void HelpWindow::ShowChapter(const QString& chapter) {
    // Parsing as a URL separates the anchor from the file: "card-index.html#history" gives the
    // path "card-index.html" and the fragment "history". Left in one piece, the name would fail
    // the file check below.
    const QUrl relative(chapter);
    const QString file = QDir(ManualFolder()).filePath(relative.path());
    if (QFileInfo(file).isFile()) {
        QUrl url = QUrl::fromLocalFile(file);
        // fromLocalFile takes a plain path, so the anchor is put back separately for the browser
        // to scroll to it.
        url.setFragment(relative.fragment());
        Browser->setSource(url);
    } else {
        // Said in the window rather than a blank page: the doctor (or whoever installed the
        // program) sees which file is missing.
        Browser->setHtml(tr("<h1>KORVEX user manual</h1><p>The manual page was not found:</p>"
                            "<p><tt>%1</tt></p>")
                             .arg(QDir::toNativeSeparators(file).toHtmlEscaped()));
    }
    // Clears only the minimised bit, so a maximised window comes back maximised; show() alone
    // would leave it minimised.
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QString HelpWindow::CurrentChapter() const {
    const QUrl source = Browser->source();
    // Also covers a window that has not loaded a page yet, whose source is empty.
    if (!source.isLocalFile()) return QString();
    QString chapter = QFileInfo(source.toLocalFile()).fileName();
    if (source.hasFragment()) chapter += QLatin1Char('#') + source.fragment();
    return chapter;
}
