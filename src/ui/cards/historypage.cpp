// The medical history page.
#include "cards/historypage.h"
#include "base/commandboundary.h"
#include "cards/dbcontrols.h"
#include "db/dataset.h"
#include "shell/frame.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Narrower than this, the history page scrolls rather than squeezing its texts further.
constexpr int kMemoMinimumWidth = 336;

QLabel* boldTitle(const QString& text, QWidget* parent, int pointDelta = 0) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    if (pointDelta) f.setPointSize(f.pointSize() + pointDelta);
    l->setFont(f);
    return l;
}
// IsEmpty is asked only of an open data set. Callers use this test before they read or store the
// current row.
bool hasCards(const DataSet* cards) {
    return cards->Active() && !cards->IsEmpty();
}
} // namespace

// The sheet is the parent of this object and, through the scroll area, of the memos and labels, so
// all of them are destroyed with it. The data set is only pointed to and has to outlive the page.
HistoryPage::HistoryPage(Frame& frame, DataSet* cards, QWidget* sheet, QToolBar* toolBar)
    : QObject(sheet), m_frame(frame), m_cards(cards), m_page(sheet), m_toolBar(toolBar) {
    setObjectName(QStringLiteral("HistoryPage"));
    // Medical history page: three texts on the left, the patient on the right. The texts
    // share the room the window leaves them (heights in the proportions 185 : 185 : 222);
    // a window too small for their minimum sizes scrolls the page.
    auto* scroll = new QScrollArea(m_page);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner page grow with the window, which gives the stretch factors below room to
    // share out. Without it the page would keep its own size and leave the rest of the window
    // blank.
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* pageLayout = new QVBoxLayout(m_page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);
    auto* history = new QHBoxLayout(page);
    history->setContentsMargins(4, 4, 4, 4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    struct MemoSpec {
        TDBMemo** memo;
        const char* name;
        const char* field;
        const char* title;
        int height;
    };
    // QT_TR_NOOP only marks the titles for translation; the tr call in the loop looks them up. The
    // first column points at the members that the loop fills.
    const MemoSpec memos[] = {
        {&DBMemo1, "DBMemo1", "Anam", QT_TR_NOOP("Past medical history"), 185},
        {&DBMemo4, "DBMemo4", "Zakl", QT_TR_NOOP("Conclusion"), 185},
        {&DBMemo2, "DBMemo2", "Recom", QT_TR_NOOP("Recommendation"), 222},
    };
    for (const MemoSpec& m : memos) {
        texts->addWidget(boldTitle(tr(m.title), page));
        *m.memo = new TDBMemo(m_cards, QLatin1String(m.field), page);
        (*m.memo)->setObjectName(QLatin1String(m.name));
        (*m.memo)->LoadWhenShown();
        (*m.memo)->setMinimumSize(kMemoMinimumWidth, m.height / 2);
        (*m.memo)->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The height serves as the stretch factor, and half of it is the minimum: 185 gives 92 by
        // integer division, 222 gives 111. If the memos have 1184 pixels between them, they get
        // about 370, 370 and 444.
        texts->addWidget(*m.memo, m.height);
    }
    // The texts take all extra width, as the patient panel beside them has a fixed one.
    history->addLayout(texts, 1);

    auto* patient = new QFrame(page);
    patient->setObjectName(QStringLiteral("PatientPanel"));
    patient->setFrameShape(QFrame::StyledPanel);
    patient->setFixedWidth(337);
    auto* patientLayout = new QGridLayout(patient);
    patientLayout->addWidget(boldTitle(tr("Patient information"), patient, 4), 0, 0, 1, 2,
                             Qt::AlignHCenter);
    // The three arrays are read by the same index, so their order must match. Entry i goes to grid
    // row i + 1 because the title has row 0: "Date", at index 7, lands in row 8 as DBText8.
    TDBText** labels[8] = {&DBText1, &DBText2, &DBText3, &DBText4,
                           &DBText5, &DBText6, &DBText7, &DBText8};
    const char* fields[8] = {"Famili", "Name", "Otches", "God", "Adres", "Tel", "Prof", "Date"};
    const char* captions[8] = {QT_TR_NOOP("Surname"),    QT_TR_NOOP("First name"),
                               QT_TR_NOOP("Patronymic"), QT_TR_NOOP("Year of birth"),
                               QT_TR_NOOP("Address"),    QT_TR_NOOP("Telephone"),
                               QT_TR_NOOP("Occupation"), QT_TR_NOOP("Date")};
    for (int i = 0; i < 8; ++i) {
        patientLayout->addWidget(new QLabel(tr(captions[i]), patient), i + 1, 0);
        *labels[i] = new TDBText(m_cards, QLatin1String(fields[i]), patient);
        (*labels[i])->setObjectName(QStringLiteral("DBText%1").arg(i + 1));
        patientLayout->addWidget(*labels[i], i + 1, 1);
    }
    // Row 9 is empty and takes the spare height, which keeps the eight rows together at the top.
    patientLayout->setRowStretch(9, 1);
    history->addWidget(patient);

    // The texts are stored when the keyboard focus leaves the page, and when the page is left
    // by its tab while the focus had nowhere else to go.
    // (Not while the window is going away: closing has stored them already.)
    CommandBoundary::Connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            if (!m_frame.Window()->isVisible()) return;
            // Moving from one memo to another stores nothing; moving to a control outside the page
            // does. A null `now`, when no widget of the application has the focus any more, also
            // counts as leaving.
            if (old && m_page->isAncestorOf(old) && !(now && m_page->isAncestorOf(now)))
                TabSheet4Exit();
        });
    CommandBoundary::Connect(&m_frame, &Frame::PageLeft, this, [this](Page left) {
        if (left == Page::History && m_frame.Window()->isVisible()) TabSheet4Exit();
    });
}

// With no current card the patient part stays empty and the caption shows the fixed title alone.
void HistoryPage::TabSheet4Show() {
    QString patient;
    if (hasCards(m_cards))
        patient = shownLine(m_cards->asString(QStringLiteral("Famili"))) + QLatin1Char(' ') +
                  shownLine(m_cards->asString(QStringLiteral("Name"))) + QLatin1Char(' ') +
                  shownLine(m_cards->asString(QStringLiteral("Otches")));
    m_frame.SetCaption(tr("Velmora PC KORVEX      ") + patient);
    m_frame.ShowToolBar(m_toolBar);
}

// There is no text to collect here, since the memos write each change into the row's edit buffer
// as it is typed; Post stores that buffer. One departure can lead here twice, by the focus change
// and by PageLeft.
void HistoryPage::TabSheet4Exit() {
    if (!hasCards(m_cards)) return;
    m_cards->Edit();
    m_cards->Post();
}

void HistoryPage::StoreHistoryTexts() {
    QWidget* focus = QApplication::focusWidget();
    // Either condition is enough: the page may be in front while the focus is on a tool bar, or
    // still hold the focus without being current. Unlike the two handlers in the constructor, this
    // does not ask whether the window is visible.
    if (m_frame.IsCurrent(Page::History) || (focus && m_page->isAncestorOf(focus))) TabSheet4Exit();
}
