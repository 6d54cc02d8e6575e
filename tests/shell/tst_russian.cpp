// The program in Russian: on a Russian system (LANG=ru_RU.UTF-8) every text of the main window,
// its menus, pages and tool bars and of every window the program creates comes out of the
// translation; the setting "Language" overrides the system's choice.
#include "base/settingsstore.h"
#include "shell/language.h"
#include "support/windowfixture.h"
#include "support/windowparts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QChartView>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QValueAxis>
#include <functional>

namespace {
// The translation table: source text -> Russian, with the table's escapes undone.
QHash<QString, QString> readTable() {
    QFile f(QStringLiteral(KORVEX_SOURCE_DIR "/i18n/ru_texts.tsv"));
    if (!f.open(QIODevice::ReadOnly)) qFatal("cannot read the translation table");
    auto unescape = [](const QString& cell) {
        QString out;
        for (qsizetype i = 0; i < cell.size(); ++i) {
            if (cell[i] != QLatin1Char('\\') || i + 1 == cell.size()) {
                out += cell[i];
                continue;
            }
            const QChar c = cell[++i];
            out += c == QLatin1Char('n')   ? QChar(u'\n')
                   : c == QLatin1Char('t') ? QChar(u'\t')
                   : c == QLatin1Char('r') ? QChar(u'\r')
                                           : c;
        }
        return out;
    };
    QHash<QString, QString> table;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0) continue;
        table.insert(unescape(line.left(tab)), unescape(line.mid(tab + 1)));
    }
    return table;
}

QString withoutAccelerators(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text.trimmed();
}

// Every text a person can see in `root` and below it (hidden parts too: they show later),
// each with where it was found.
struct Seen {
    QString where;
    QString text;
};

void collect(QObject* root, QList<Seen>& out) {
    auto add = [&out](const QObject* o, const char* what, const QString& text) {
        if (!text.trimmed().isEmpty())
            out.append({o->metaObject()->className() + QStringLiteral(" ") + o->objectName() +
                            QStringLiteral(" ") + QLatin1String(what),
                        text});
    };
    QList<QObject*> all = root->findChildren<QObject*>();
    all.prepend(root);
    for (QObject* o : all) {
        if (auto* w = qobject_cast<QWidget*>(o)) {
            if (w->isWindow()) add(w, "title", w->windowTitle());
            add(w, "tool tip", w->toolTip());
        }
        if (auto* a = qobject_cast<QAction*>(o)) {
            add(a, "text", a->text());
            add(a, "tool tip", a->toolTip());
        }
        if (auto* b = qobject_cast<QAbstractButton*>(o)) add(b, "text", b->text());
        if (auto* l = qobject_cast<QLabel*>(o)) add(l, "text", l->text());
        if (auto* m = qobject_cast<QMenu*>(o)) add(m, "title", m->title());
        if (auto* g = qobject_cast<QGroupBox*>(o)) add(g, "title", g->title());
        if (auto* e = qobject_cast<QLineEdit*>(o)) {
            add(e, "text", e->text());
            add(e, "placeholder", e->placeholderText());
        }
        if (auto* e = qobject_cast<QPlainTextEdit*>(o)) add(e, "text", e->toPlainText());
        if (auto* e = qobject_cast<QTextEdit*>(o)) add(e, "text", e->toPlainText());
        if (auto* t = qobject_cast<QTabWidget*>(o))
            for (int i = 0; i < t->count(); ++i)
                add(t, "tab", t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(o)) {
            for (int i = 0; i < c->count(); ++i)
                add(c, "item", c->itemText(i));
            if (c->isEditable()) add(c, "edit text", c->currentText());
        }
        if (auto* v = qobject_cast<QAbstractItemView*>(o); v && v->model()) {
            const QAbstractItemModel* m = v->model();
            for (int c = 0; c < m->columnCount(); ++c)
                add(v, "column title", m->headerData(c, Qt::Horizontal).toString());
            for (int r = 0; r < std::min(m->rowCount(), 20); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    add(v, "cell", m->index(r, c).data().toString());
        }
        if (auto* chart = qobject_cast<QChartView*>(o)) {
            add(chart, "chart title", chart->chart()->title());
            for (QAbstractAxis* axis : chart->chart()->axes())
                add(chart, "axis title", axis->titleText());
        }
    }
}

// The main window and every window the program made (forms() and whatever else is there:
// message boxes and menus are windows of their own), each walked once.
QList<Seen> everyText() {
    QList<Seen> out;
    QList<QWidget*> windows = {forms().Form1};
    for (QWidget* w : QApplication::topLevelWidgets())
        if (!windows.contains(w) && !w->parentWidget()) windows << w;
    for (QWidget* w : windows)
        if (w) collect(w, out);
    return out;
}

// Texts of `seen` that are one of `texts` (accelerators aside), as "where: text" lines.
QStringList foundIn(const QList<Seen>& seen, const QSet<QString>& texts) {
    QStringList hits;
    for (const Seen& s : seen) {
        const QString text = withoutAccelerators(s.text);
        if (texts.contains(text)) hits << s.where + QStringLiteral(": ") + s.text;
    }
    hits.removeDuplicates();
    return hits;
}

// Texts that a fixed width cuts: a label, check box or radio button narrower than its text,
// a column narrower than its title. Only what has been given a size is looked at (a window's
// layout sizes its parts when it is first shown).
QStringList clipped(QWidget* window) {
    // The English layout itself cuts "Overload" by 2 pixels; a translation adds nothing to it.
    const int tolerance = 2;
    QStringList out;
    QList<QWidget*> all = window->findChildren<QWidget*>();
    all.prepend(window);
    for (QWidget* w : all) {
        if (!w->testAttribute(Qt::WA_Resized)) continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(w); l && !l->wordWrap() && !l->hasScaledContents())
            text = l->text();
        else if (auto* b = qobject_cast<QCheckBox*>(w))
            text = b->text();
        else if (auto* b = qobject_cast<QRadioButton*>(w))
            text = b->text();
        if (!text.trimmed().isEmpty() && w->sizeHint().width() > w->width() + tolerance)
            out << QStringLiteral("%1 %2 (%3 of %4 pixels): %5")
                       .arg(QLatin1String(w->metaObject()->className()), w->objectName())
                       .arg(w->width())
                       .arg(w->sizeHint().width())
                       .arg(text);
        if (auto* v = qobject_cast<QTableView*>(w)) {
            const QHeaderView* h = v->horizontalHeader();
            for (int c = 0; c < h->count(); ++c) {
                const QString title = v->model()->headerData(c, Qt::Horizontal).toString();
                if (h->isSectionHidden(c) || title.isEmpty()) continue;
                if (h->fontMetrics().horizontalAdvance(title) > h->sectionSize(c))
                    out << QStringLiteral("%1 column %2 (%3 pixels): %4")
                               .arg(v->objectName())
                               .arg(c)
                               .arg(h->sectionSize(c))
                               .arg(title);
            }
        }
    }
    return out;
}

// The window shown and each of its pages entered in turn, as a doctor goes through them (a page
// makes some of its parts, the diagnosis page its charts, when first shown); `onPage` runs on
// each.
void visitPages(QWidget* window, const std::function<void()>& onPage = {}) {
    window->show();
    auto* pages = windowparts::part<QTabWidget>(window, QStringLiteral("PageControl1"));
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        if (onPage) onPage();
    }
}

void setLanguage(const QString& value) {
    SettingsStore store;
    store.OpenKey(SettingsStore::MainKey, true);
    store.WriteString(QStringLiteral("Language"), value);
}
} // namespace

class TestRussian : public QObject {
    Q_OBJECT

    QHash<QString, QString> m_table;
    QSet<QString> m_english;                // source texts whose Russian differs
    QSet<QString> m_russian;                // their translations
    QList<QRegularExpression> m_ownRussian; // texts the program shows in Russian anyway

    // A window fixture whose settings say `language` before the windows are made; the
    // translators are installed as the program's start does.
    std::unique_ptr<WindowFixture> start(const QString& language, QLocale::Language expected) {
        auto fixture =
            std::make_unique<WindowFixture>(WindowFixture::threeCards(), [&](WindowFixture&) {
                setLanguage(language);
                if (InstallTranslations() != expected)
                    qWarning("InstallTranslations chose another language");
            });
        return fixture;
    }

private slots:
    void initTestCase() {
        QCOMPARE(QLocale::system().language(), QLocale::Russian);
        m_table = readTable();
        QVERIFY(m_table.size() > 300);
        for (auto it = m_table.cbegin(); it != m_table.cend(); ++it) {
            const QString source = withoutAccelerators(it.key());
            const QString russian = withoutAccelerators(it.value());
            if (source == russian) {
                // The same in both languages ("Utest", numbers), or Russian in the source
                // already ("Маршрут%1", the default route names): shown in English too.
                QStringList pieces;
                for (const QString& piece :
                     source.split(QRegularExpression(QStringLiteral("%[0-9]"))))
                    pieces << QRegularExpression::escape(piece);
                m_ownRussian << QRegularExpression(
                    QRegularExpression::anchoredPattern(pieces.join(QLatin1String(".*"))));
                QVERIFY(m_ownRussian.last().isValid());
                continue;
            }
            m_english.insert(source);
            m_russian.insert(russian);
        }
    }
    void cleanup() {
        // Back to no translator: the next case chooses its own.
        setLanguage(QStringLiteral("en"));
        InstallTranslations();
    }

    // The setting's values and the system's language.
    void chosenLanguage_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("system");
        QTest::addColumn<int>("language");
        const int ru = QLocale::Russian, en = QLocale::English;
        QTest::newRow("system Russian") << ""
                                        << "ru_RU" << ru;
        QTest::newRow("system Russian (Ukraine)") << ""
                                                  << "ru_UA" << ru;
        QTest::newRow("system English") << ""
                                        << "en_GB" << en;
        QTest::newRow("system German") << ""
                                       << "de_DE" << en;
        QTest::newRow("ru on an English system") << "ru"
                                                 << "en_US" << ru;
        QTest::newRow("RU, blanks") << " RU "
                                    << "en_US" << ru;
        QTest::newRow("en on a Russian system") << "en"
                                                << "ru_RU" << en;
        QTest::newRow("unknown value") << "fr"
                                       << "ru_RU" << en;
    }
    void chosenLanguage() {
        QFETCH(QString, setting);
        QFETCH(QString, system);
        QFETCH(int, language);
        QCOMPARE(int(ChosenLanguage(setting, QLocale(system)).language()), language);
    }

    // LANG=ru_RU.UTF-8 and no setting: no English text of the program is left anywhere.
    void russianSystemShowsNoEnglish() {
        auto f = start(QString(), QLocale::Russian);
        // The language alone in the settings leaves the start a first start.
        QCOMPARE(f->setting(QStringLiteral("Porog")), QStringLiteral("70"));
        visitPages(f->w);
        const QList<Seen> seen = everyText();
        QVERIFY(seen.size() > 150);
        const QStringList english = foundIn(seen, m_english);
        if (!english.isEmpty()) qWarning().noquote() << english.join(QLatin1Char('\n'));
        QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("%1 English text(s), first: %2")
                                                   .arg(english.size())
                                                   .arg(english.value(0))));
        // The window really speaks Russian, not nothing at all.
        QCOMPARE(menu(f->w, "N1")->title(), m_table.value(QStringLiteral("&File")));
        QVERIFY(foundIn(seen, m_russian).size() > 100);
        // Texts made when something happens come out of the translation too.
        QCOMPARE(DiagnosisSession::NotTurnedOnText(),
                 m_table.value(QStringLiteral("Device in not turned on or the Com-port is not "
                                              "chosen\n      Check Com-port settings\n  Turn "
                                              "the device on and try again.")));
        // Qt's own buttons, when Qt's catalogues are installed.
        if (QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                          QStringLiteral("/qtbase_ru.qm")))
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Да"));
    }

    // The Russian texts fit where the English ones were placed: every window shown once.
    void russianTextsAreNotCut() {
        auto f = start(QString(), QLocale::Russian);
        f->w->resize(1280, 800);
        f->w->show();
        QStringList cut;
        visitPages(f->w, [&] { cut << clipped(f->w); });
        QList<QWidget*> dialogs;
        for (QDialog* d : f->w->findChildren<QDialog*>())
            dialogs << d;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w) && !dialogs.contains(w)) dialogs << w;
        QVERIFY(dialogs.size() >= 10);
        for (QWidget* w : dialogs) {
            w->show();
            QCoreApplication::processEvents();
            cut << clipped(w);
            w->hide();
        }
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The setting "en" on a Russian system: the program's own English texts, nothing Russian.
    void englishSettingOverridesTheSystem() {
        auto f = start(QStringLiteral("en"), QLocale::English);
        visitPages(f->w);
        const QList<Seen> seen = everyText();
        QCOMPARE(menu(f->w, "N1")->title(), QStringLiteral("&File"));
        QStringList russian = foundIn(seen, m_russian);
        russian.removeIf([this](const QString& hit) {
            const QString text = hit.mid(hit.indexOf(QLatin1String(": ")) + 2);
            return std::any_of(
                m_ownRussian.cbegin(), m_ownRussian.cend(),
                [&](const QRegularExpression& re) { return re.match(text).hasMatch(); });
        });
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(QLatin1Char('\n'))));
        QVERIFY(foundIn(seen, m_english).size() > 100);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Yes"));
    }
};

int main(int argc, char** argv) {
    // A Russian system, whatever the machine running the test is set to.
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
    qunsetenv("LANGUAGE");
    qputenv("LANG", "ru_RU.UTF-8");
    QApplication app(argc, argv);
    TestRussian test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_russian.moc"
