// The user manual (data/manual): every page loads in the help browser, every link between pages
// leads to a page and an anchor that exist, every page can be reached from the contents, and
// every picture is one the screenshot step makes (images/README.txt), and the program folder's
// copy has every picture, made and readable.
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

namespace {

// What the program opens on F1, page by page.
const QStringList kHelpTargets = {
    QStringLiteral("card-index.html"), QStringLiteral("diagnosis.html"),
    QStringLiteral("statistics.html"), QStringLiteral("routes.html"),
    QStringLiteral("card-index.html#history"),
};

// What readPage collects from one page. Links and picture names stay as the HTML writes them, so
// the checks compare plain strings and resolve nothing against a folder.
struct Page {
    QStringList anchors;
    QStringList links;
    QStringList images;
    QString text;
};

// One page as the help browser shows it: its own decoding of the file, its own HTML import.
Page readPage(const QString& file) {
    // The browser owns the document, so all that is needed is copied into `page` before this
    // function returns. QTextBrowser is a widget and needs a QApplication.
    QTextBrowser browser;
    browser.setSource(QUrl::fromLocalFile(file));
    const QTextDocument* doc = browser.document();
    Page page;
    // A picture stands in this text as the object character U+FFFC, so a page holding nothing but
    // a picture does not count as empty later.
    page.text = doc->toPlainText();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) page.images << format.toImageFormat().name();
            // Pictures are taken before this skip, because most stand outside a link and would
            // otherwise be lost. A picture inside a link is recorded as both.
            if (!format.isAnchor()) continue;
            page.anchors << format.anchorNames();
            // A link whose text changes format is split into fragments with the same address: "see
            // <b>this</b>" inside one link gives two. The check keeps one entry, so a broken link
            // is reported once per page.
            if (!format.anchorHref().isEmpty() && !page.links.contains(format.anchorHref()))
                page.links << format.anchorHref();
        }
    }
    return page;
}

// The picture names the screenshot step makes: the first word of each line that is not a
// comment.
QSet<QString> listedPictures(const QString& readme) {
    QSet<QString> names;
    QFile f(readme);
    // An unreadable list gives an empty set, not an error. manualProblems then reports each
    // picture used, and builtManualHasPictures fails on the empty set.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return names;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Trimming comes first, so an indented name or comment line is still recognised and the
        // first word below cannot be empty.
        const QString t = line.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char('#'))) continue;
        // "shot.png The window." gives "shot.png". Only a space ends the name.
        names.insert(t.section(QLatin1Char(' '), 0, 0));
    }
    return names;
}

// Every fault of the manual in `folder`, one line each; empty when it is whole.
QStringList manualProblems(const QString& folder, const QStringList& required) {
    QStringList problems;
    const QDir dir(folder);
    // All pages are read before any is checked, since a link may point to a page that comes later.
    // The key is the bare file name, which is also how links name pages; subfolders are not
    // searched.
    QHash<QString, Page> pages;
    for (const QString& name : dir.entryList({QStringLiteral("*.html")}, QDir::Files))
        pages.insert(name, readPage(dir.filePath(name)));
    // Without index.html the walk at the end reaches nothing, so each other page is reported as
    // unreachable too.
    if (!pages.contains(QStringLiteral("index.html")))
        problems << QStringLiteral("index.html: missing");
    const QSet<QString> pictures = listedPictures(dir.filePath(QStringLiteral("images/README.txt")));

    // A link "page#anchor" (or "#anchor" on `from`) that does not resolve, or an empty string.
    const auto unresolved = [&](const QString& from, const QString& link) -> QString {
        // "a.html#history" splits into the path "a.html" and the fragment "history"; "#here" has
        // an empty path and so means the page it stands on.
        const QUrl url(link);
        if (!url.scheme().isEmpty()) return QStringLiteral("leaves the manual");
        const QString target = url.path().isEmpty() ? from : url.path();
        // This test must come before `pages[target]`: operator[] would add a missing page to the
        // hash while the loop below is iterating over it.
        if (!pages.contains(target)) return QStringLiteral("no page %1").arg(target);
        if (url.hasFragment() && !pages[target].anchors.contains(url.fragment()))
            return QStringLiteral("no anchor \"%1\" in %2").arg(url.fragment(), target);
        return QString();
    };

    for (auto it = pages.cbegin(); it != pages.cend(); ++it) {
        const Page& page = it.value();
        if (page.text.trimmed().isEmpty()) problems << it.key() + QStringLiteral(": empty");
        // U+FFFD is what a decoder puts in place of bytes it cannot read, so it shows a page saved
        // in another encoding than the one used to read it.
        if (page.text.contains(QChar::ReplacementCharacter))
            problems << it.key() + QStringLiteral(": text not decoded");
        for (const QString& link : page.links)
            if (const QString why = unresolved(it.key(), link); !why.isEmpty())
                problems << QStringLiteral("%1: link %2: %3").arg(it.key(), link, why);
        // The prefix is tested first, so mid() always cuts exactly "images/": "images/shot.png" is
        // looked up as "shot.png".
        for (const QString& image : page.images)
            if (!image.startsWith(QLatin1String("images/")) ||
                !pictures.contains(image.mid(int(qstrlen("images/")))))
                problems << QStringLiteral("%1: picture %2 not in images/README.txt")
                                .arg(it.key(), image);
    }
    // These links come from no page, hence the empty `from`. Each must name its page, as a bare
    // "#anchor" would look for a page with an empty name.
    for (const QString& link : required)
        if (const QString why = unresolved(QString(), link); !why.isEmpty())
            problems << QStringLiteral("required %1: %2").arg(link, why);

    // Every page is reachable from the contents.
    QSet<QString> reached;
    QStringList todo{QStringLiteral("index.html")};
    while (!todo.isEmpty()) {
        const QString name = todo.takeLast();
        // Pages link back to each other, so skipping those already reached is what ends the loop.
        // Names without a page are passed over here because the link check has reported them.
        if (reached.contains(name) || !pages.contains(name)) continue;
        reached.insert(name);
        for (const QString& link : pages[name].links) {
            const QUrl url(link);
            // The anchor is dropped: a link to any place in a page makes that page reachable.
            // Links within the same page add nothing.
            if (url.scheme().isEmpty() && !url.path().isEmpty()) todo << url.path();
        }
    }
    for (auto it = pages.cbegin(); it != pages.cend(); ++it)
        if (!reached.contains(it.key()))
            problems << it.key() + QStringLiteral(": not reachable from index.html");
    // QHash has no fixed order; sorting gives the same report on each run.
    problems.sort();
    return problems;
}

// Wraps a body for the small test manuals. The charset declared here must match the UTF-8 that
// faultsAreFound writes.
QString page(const QString& body) {
    return QStringLiteral("<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
                          "charset=utf-8\"></head><body>%1</body></html>")
        .arg(body);
}

} // namespace

// Two tests look at the real manual, in the source tree and in the program folder. The data-driven
// one runs manualProblems on small manuals with a known fault, so a checker that stopped finding
// faults would not go unnoticed.
class TestManual : public QObject {
    Q_OBJECT
private slots:
    void manualIsWhole();
    void builtManualHasPictures();
    void faultsAreFound_data();
    void faultsAreFound();
};

void TestManual::manualIsWhole() {
    const QString folder = QStringLiteral(KORVEX_SOURCE_DIR "/data/manual");
    // Checked first so that a wrong path fails with the folder's name and not with a long list of
    // missing pages.
    QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
    const QStringList chapters = {
        QStringLiteral("first-start.html"), QStringLiteral("card-index.html"),
        QStringLiteral("diagnosis.html"),   QStringLiteral("routes.html"),
        QStringLiteral("statistics.html"),  QStringLiteral("reports.html"),
        QStringLiteral("simulator.html"),   QStringLiteral("serial-port.html"),
        QStringLiteral("backups.html"),     QStringLiteral("keys.html"),
    };
    const QStringList problems = manualProblems(folder, kHelpTargets + chapters);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    // The contents name every chapter itself, not only through other chapters.
    const QStringList contents = readPage(folder + QStringLiteral("/index.html")).links;
    // The address must match exactly: a contents entry "keys.html#top" would not count as naming
    // "keys.html".
    for (const QString& chapter : chapters)
        QVERIFY2(contents.contains(chapter), qPrintable(chapter));
    // Russian texts of the program are quoted as they are.
    QVERIFY(readPage(folder + QStringLiteral("/diagnosis.html")).text.contains(
        QString::fromUtf8("Точка не видна")));
}

// The program folder's manual, as the build made it: the same pages, and each listed picture a
// window-sized image.
void TestManual::builtManualHasPictures() {
    const QString folder = QStringLiteral(KORVEX_APP_DIR "/manual");
    QVERIFY2(QFileInfo(folder + QStringLiteral("/index.html")).isFile(), qPrintable(folder));
    const QSet<QString> pictures = listedPictures(folder + QStringLiteral("/images/README.txt"));
    // With an empty list the loop below would pass without looking at a single picture.
    QVERIFY(!pictures.isEmpty());
    for (const QString& name : pictures) {
        const QImage image(folder + QStringLiteral("/images/") + name);
        // QImage is null both when the file is absent and when it cannot be decoded, so this
        // covers both cases.
        QVERIFY2(!image.isNull(), qPrintable(name));
        QVERIFY2(image.width() >= 200 && image.height() >= 150, qPrintable(name));
    }
}

void TestManual::faultsAreFound_data() {
    QTest::addColumn<QStringList>("files"); // name, content, name, content, ...
    QTest::addColumn<QString>("expected");  // a problem that must be found; empty: none

    // The comment line is skipped, so "shot.png" is the only listed picture in these manuals.
    const QString readme = QStringLiteral("# pictures\nshot.png The window.\n");
    const QString index = page(QStringLiteral("<a href=\"a.html\">A</a>"));
    // Holds each kind of valid link: to another page, to an anchor by page name, to an anchor on
    // the same page, and back to the contents, which makes a cycle for the walk.
    QTest::newRow("sound") << QStringList{
        QStringLiteral("index.html"), index, QStringLiteral("images/README.txt"), readme,
        QStringLiteral("a.html"),
        page(QStringLiteral("<h2><a name=\"here\">Here</a></h2><a href=\"a.html#here\">self</a>"
                            "<a href=\"#here\">same page</a><a href=\"index.html\">back</a>"
                            "<img src=\"images/shot.png\" width=\"600\">"))}
                           << QString();
    QTest::newRow("broken link") << QStringList{
        QStringLiteral("index.html"), page(QStringLiteral("<a href=\"gone.html\">gone</a>")),
        QStringLiteral("images/README.txt"), readme}
                                 << QStringLiteral("index.html: link gone.html: no page gone.html");
    // The page exists and has a heading "History", but heading text alone makes no anchor, so the
    // link fails at its second half.
    QTest::newRow("missing anchor") << QStringList{
        QStringLiteral("index.html"), page(QStringLiteral("<a href=\"a.html#history\">h</a>")),
        QStringLiteral("images/README.txt"), readme, QStringLiteral("a.html"),
        page(QStringLiteral("<h2>History</h2>"))}
                                    << QStringLiteral(
                                           "index.html: link a.html#history: no anchor "
                                           "\"history\" in a.html");
    QTest::newRow("unlisted picture") << QStringList{
        QStringLiteral("index.html"), page(QStringLiteral("<img src=\"images/other.png\">")),
        QStringLiteral("images/README.txt"), readme}
                                      << QStringLiteral(
                                             "index.html: picture images/other.png not in "
                                             "images/README.txt");
    // index.html has no links, so the walk ends with it alone and lost.html is left over.
    QTest::newRow("unreachable page") << QStringList{
        QStringLiteral("index.html"), page(QStringLiteral("<p>Contents</p>")),
        QStringLiteral("images/README.txt"), readme, QStringLiteral("lost.html"),
        page(QStringLiteral("<p>Nobody links here</p>"))}
                                      << QStringLiteral(
                                             "lost.html: not reachable from index.html");
    QTest::newRow("link out of the manual") << QStringList{
        QStringLiteral("index.html"), page(QStringLiteral("<a href=\"http://x.org/\">x</a>")),
        QStringLiteral("images/README.txt"), readme}
                                            << QStringLiteral(
                                                   "index.html: link http://x.org/: leaves "
                                                   "the manual");
}

void TestManual::faultsAreFound() {
    QFETCH(QStringList, files);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // QFile creates no folders, so "images" must exist before images/README.txt is written.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("images")));
    // Files come in pairs of name and content. `f` is closed at the end of each round, so the
    // contents are on disk before manualProblems reads them.
    for (int i = 0; i + 1 < files.size(); i += 2) {
        QFile f(dir.filePath(files[i]));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(files[i + 1].toUtf8());
    }
    const QStringList problems = manualProblems(dir.path(), {});
    // A sound manual must give no problem at all; a faulty one must give the expected line, and
    // other lines beside it are allowed.
    if (expected.isEmpty())
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    else
        QVERIFY2(problems.contains(expected), qPrintable(problems.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
