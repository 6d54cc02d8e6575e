// The main window and the diagnosis lifecycle run in a loop on one database file, for the
// kill test: the real window on the virtual clock with the in-process simulated device, New
// diagnosis (the routes window answered), the points stored one by one as the measurement
// engine stores them, then Save; sometimes Cancel, sometimes Delete of an older diagnosis.
//
// Usage: lifecycledriver <database> <seed> [cycles]   (cycles 0 or missing: until killed)
// The settings file is made beside the database. Every step is announced on stdout, one
// flushed line each, before it begins ("<step> ...") and after it ended ("<step>-done ..."):
//   ready | new <card> | new-done <card> <number> | utest <card> <number>
//   store <card> <number> <point> <side> <score> | store-done <same>
//   save | save-done | cancel | cancel-done | delete <card> <number> | delete-done
// and "cycle <n>" at the start of each round.
#include "diagnosis/diagnosispage.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/pointtablemodel.h"
#include "diagnosis/diagnosissession.h"
#include "diagnosisfixture.h"
#include "routes/routedialog.h"
#include "support/clockdriver.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Answers every routes window that a command shows, from the real event loop the window waits
// in: Ok with the full point set, or Cancel (which keeps it too).
class RouteAnswerer : public QObject {
public:
    explicit RouteAnswerer(QRandomGenerator& random) : m_random(random) {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* d = qobject_cast<TForm8*>(QApplication::activeModalWidget());
            if (!d) return;
            if (m_random.bounded(2) == 0) {
                d->RadioItems[2]->click();
                d->Button1->click();
            } else {
                d->Button2->click();
            }
            if (d->isVisible()) d->reject();
        });
        m_timer.start(0);
    }

private:
    QRandomGenerator& m_random;
    QTimer m_timer;
};

qint64 cardAt(QMainWindow* w, int row) {
    cardList(w)->setCurrentRow(row);
    return files(w)->CurrentCardIndex();
}

int currentNumber(QMainWindow* w) {
    return files(w)->ADODataSet2->currentNumber();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: lifecycledriver <database> <seed> [cycles]\n");
        return 2;
    }
    const QString db = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    QRandomGenerator random(quint32(QByteArray(argv[2]).toULong()));
    const int cycles = argc > 3 ? QByteArray(argv[3]).toInt() : 0;

    VirtualTime clock;
    TimeServiceScope scope{clock};
    const QString dir = QFileInfo(db).absolutePath();
    QDir::setCurrent(dir);
    const QString ini = dir + QStringLiteral("/settings.ini");
    SettingsStore::setDefaultFile(ini);
    {
        SettingsStore store(ini);
        store.WriteFirstStartDefaults();
        store.OpenKey(SettingsStore::MainKey, true);
        store.WriteString(QStringLiteral("Path"), db);
        store.WriteString(QStringLiteral("WorkDir"), dir + QLatin1Char('/'));
        store.WriteString(QStringLiteral("Com_Port"), QStringLiteral("1"));
    }
    TForm9::displayMs = 0;
    ScriptedPrompts prompts;
    Prompts::install(&prompts);
    {
        ClockDriver splash(clock, 10);
        CreateForms([](QObject* parent) { return new SimulatedDeviceLink({}, parent); });
    }
    QMainWindow* w = forms().Form1;
    w->resize(1200, 800);
    w->show();
    RouteAnswerer routes(random);
    // The engine's store: the running diagnosis's, the left or the right side chosen per point.
    DiagnosisPointStore& store = diagnosis(w)->Session->Store();
    const auto browsing = [w] { return diagnosis(w)->Session->State() == SessionState::Browsing; };
    say(QStringLiteral("ready"));

    for (int cycle = 1; cycles == 0 || cycle <= cycles; ++cycle) {
        say(QStringLiteral("cycle %1").arg(cycle));
        const qint64 card = cardAt(w, int(random.bounded(cardList(w)->cardCount())));
        shell(w)->Activate(Page::Cards);
        shell(w)->Activate(Page::Diagnosis);
        // A full list, or now and then anyway: Delete of one of the older diagnoses.
        if (!diagnosis(w)->Records->CanCreate() ||
            (diagnosis(w)->Records->Count() > 0 && random.bounded(6) == 0)) {
            files(w)->ADODataSet2->setCurrentRow(
                int(random.bounded(files(w)->ADODataSet2->count())));
            diagnosis(w)->Vivod_Conva();
            say(QStringLiteral("delete %1 %2").arg(card).arg(currentNumber(w)));
            prompts.answers << QMessageBox::Yes;
            diagnosis(w)->ToolButton12Click();
            say(QStringLiteral("delete-done"));
        }

        say(QStringLiteral("new %1").arg(card));
        diagnosis(w)->ToolButton22Click();
        RunClockUntil(clock, [w] {
            return diagnosis(w)->Session->HasDiagnosis() ||
                   diagnosis(w)->Session->State() == SessionState::Browsing;
        });
        if (!diagnosis(w)->Session->HasDiagnosis()) {
            std::fprintf(
                stderr, "New diagnosis did not start: %s\n",
                qPrintable(prompts.messages.isEmpty() ? QString() : prompts.messages.last().text));
            return 1;
        }
        const int number = diagnosis(w)->Session->Number();
        say(QStringLiteral("new-done %1 %2").arg(card).arg(number));

        // Utest determined, then the points as the device measures them.
        say(QStringLiteral("utest %1 %2").arg(card).arg(number));
        store.StoreUtest(2.5f);
        PointTableModel* table = files(w)->ADODataSet4;
        const int points = int(random.bounded(table->count() + 1));
        for (int i = 0; i < points; ++i) {
            const int point = table->at(table->currentRow()).point;
            const bool left = random.bounded(2) == 0;
            store.Select(store.Target().row, left ? PointSide::Left : PointSide::Right);
            const int score = 1 + int(random.bounded(99));
            const QString what =
                QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(card)
                    .arg(number)
                    .arg(point)
                    .arg(left ? QStringLiteral("Base_Left") : QStringLiteral("Base_Right"))
                    .arg(score);
            say(QStringLiteral("store ") + what);
            store.StorePoint(store.Target(), score);
            say(QStringLiteral("store-done ") + what);
        }

        if (random.bounded(5) == 0) {
            say(QStringLiteral("cancel"));
            prompts.answers << QMessageBox::Yes;
            diagnosis(w)->ToolButton24Click();
            RunClockUntil(clock, browsing);
            say(QStringLiteral("cancel-done"));
        } else {
            say(QStringLiteral("save"));
            diagnosis(w)->ToolButton23Click();
            RunClockUntil(clock, browsing);
            say(QStringLiteral("save-done"));
        }
        prompts.messages.clear();
    }
    DestroyForms();
    Prompts::install(nullptr);
    return 0;
}
