#include "diagnosis/diagnosispage.h"
#include "base/commandboundary.h"
#include "cards/dbcontrols.h"
#include "diagnosis/auriclemap.h"
#include "diagnosis/diagnosiscontrols.h"
#include "diagnosis/diagnosislistmodel.h"
#include "diagnosis/diagnosisrecords.h"
#include "diagnosis/diagnosissession.h"
#include "diagnosis/fieldgrid.h"
#include "diagnosis/pointtablemodel.h"
#include "diagnosis/scorebar.h"

#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <utility>

namespace {

// Paints a value cell as its score bar, never as a number.
class ScoreBarDelegate : public QStyledItemDelegate {
public:
    ScoreBarDelegate(DiagnosisPage& page, const PointTableModel* points, QObject* parent)
        : QStyledItemDelegate(parent), m_page(page), m_points(points) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool rows = m_page.haveRows();
        const bool selected = option.state & QStyle::State_Selected;
        if (!rows) {
            QStyledItemDelegate::paint(painter, option, index);
        } else {
            const int score = m_points->score(index.row(), index.column());
            painter->fillRect(option.rect,
                              selected ? option.palette.highlight() : option.palette.base());
            scorebar::paintSpans(*painter, option.rect.left(), option.rect.top() + 2,
                                 option.rect.top() + 12, scorebar::screenSpans(score, 3));
        }
        m_page.valueCellPainted(index.row(), index.column(), option.rect, selected && rows);
    }

private:
    DiagnosisPage& m_page;
    const PointTableModel* m_points;
};

QFrame* panel(QWidget* parent, const char* name, const QRect& geometry, bool border) {
    auto* p = new QFrame(parent);
    p->setObjectName(QLatin1String(name));
    p->setGeometry(geometry);
    if (border) p->setFrameStyle(QFrame::Box | QFrame::Plain);
    return p;
}

} // namespace

DiagnosisPage::DiagnosisPage(const DiagnosisControls& controls, DiagnosisListModel* list,
                             PointTableModel* points, QWidget* page)
    : QObject(page), m_controls(controls), m_list(list), m_points(points),
      m_level(100, 17, QImage::Format_RGB32) {
    m_level.fill(Qt::white);

    // The diagnosis list at the top left, its notes under it.
    DBGrid1 = new TFieldGrid(list, {{60}, {90}, {70}}, page);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setTabKeyNavigation(false);
    DBGrid1->setGeometry(1, 0, 252, 420);
    Label1 = new QLabel(tr("Notes"), page);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(4, 424, 200, 18);
    // The notes of the current diagnosis, kept by the list until it stores them.
    DBMemo3 = new TDBMemo(TDBMemo::Source{[list] { return list->currentRow() >= 0; },
                                          [list] { return list->currentMemo(); },
                                          [list](const QString& text) {
                                              list->setPendingMemo(text);
                                          }},
                          page);
    const auto showNotes = [this] { DBMemo3->refresh(); };
    connect(list, &QAbstractItemModel::modelReset, DBMemo3, showNotes);
    connect(list, &QAbstractItemModel::rowsRemoved, DBMemo3, showNotes);
    connect(list, &CurrentRowModel::currentChanged, DBMemo3, showNotes);
    DBMemo3->setObjectName(QStringLiteral("DBMemo3"));
    DBMemo3->setGeometry(1, 444, 252, 161);
    DBMemo3->installEventFilter(this);

    // The measurement table with its two overlays.
    Panel8 = panel(page, "Panel8", QRect(256, 0, 441, 444), false);
    // The model's columns: the name, four hidden keys, both sides, two hidden ones.
    const GridColumn hidden{0, false};
    DBGrid2 = new TFieldGrid(points,
                             {{Panel8->fontMetrics().averageCharWidth() * 30 + 8}, hidden, hidden,
                              hidden, {100}, {100}, hidden, hidden},
                             Panel8);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGrid2->setGeometry(0, 0, 434, 444);
    // The names take the width the two sides leave: wider, the table would scroll sideways
    // on the arrow keys and leave the names cut at their start.
    DBGrid2->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    // The table stretches with its panel's height (the window sets it to fit the page).
    Panel8->installEventFilter(this);
    DBGrid2->verticalHeader()->setDefaultSectionSize(19);
    auto* bars = new ScoreBarDelegate(*this, points, DBGrid2);
    DBGrid2->setItemDelegateForColumn(LeftColumn, bars);
    DBGrid2->setItemDelegateForColumn(RightColumn, bars);

    Panel5 = panel(Panel8, "Panel5", QRect(0, 0, 102, 19), true);
    Panel5->setAutoFillBackground(true);
    Panel5->setStyleSheet(QStringLiteral("QFrame#Panel5 { background: white; }"));
    Image6 = new QLabel(Panel5);
    Image6->setObjectName(QStringLiteral("Image6"));
    Image6->setGeometry(1, 1, 100, 17);
    Image6->setPixmap(QPixmap::fromImage(m_level));
    // The picture covers the whole label: a new bar repaints the label alone, not the table
    // cell under it (once per frame while a point is measured).
    Image6->setAttribute(Qt::WA_OpaquePaintEvent);
    Panel5->hide(); // shown over the first selected value cell

    Panel6 = panel(Panel8, "Panel6", QRect(0, 0, 33, 19), false);
    Edit1 = new QLineEdit(Panel6);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(0, 0, 33, 19);
    Panel6->hide();
    // Both overlays lie over the table (made after it, so above it): nothing restacks them.

    CommandBoundary::Connect(DBGrid1, &TFieldGrid::KeyDown, this,
                             [this](int key, bool& handled) { DBGrid1KeyDown(key, handled); });
    CommandBoundary::Connect(DBGrid1, &TFieldGrid::KeyUp, this,
                             [this](int key) { DBGrid1KeyUp(key); });
    const auto choose = [this] { emit DiagnosisChosen(); };
    CommandBoundary::Connect(DBGrid1, &QAbstractItemView::clicked, this, choose);
    CommandBoundary::Connect(DBGrid1, &QAbstractItemView::doubleClicked, this, choose);
    CommandBoundary::Connect(DBGrid2, &QAbstractItemView::clicked, this,
                             [this](const QModelIndex& i) { DBGrid2CellClick(i.column()); });
    CommandBoundary::Connect(DBGrid2, &TFieldGrid::MouseDown, this, [this] { DBGrid2MouseDown(); });
    CommandBoundary::Connect(DBGrid2, &TFieldGrid::KeyDown, this,
                             [this](int key, bool&) { DBGrid2KeyDown(key); });
    CommandBoundary::Connect(DBGrid2, &TFieldGrid::KeyUp, this,
                             [this](int key) { DBGrid2KeyUp(key); });
    // An empty point set hides the level bar picture; its panel stays.
    CommandBoundary::Connect(points, &QAbstractItemModel::modelReset, this,
                             [this] { Image6->setVisible(m_points->count() > 0); });
    CommandBoundary::Connect(points, &CurrentRowModel::currentChanged, this,
                             [this](int, int row) {
                                 if (row >= 0) ADODataSet4AfterScroll();
                             });
}

bool DiagnosisPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel8 && event->type() == QEvent::Resize)
        DBGrid2->resize(DBGrid2->width(), Panel8->height());
    if (watched == DBMemo3 && event->type() == QEvent::FocusOut)
        CommandBoundary::Run([this] { DBMemo3Exit(); });
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- level bar

void DiagnosisPage::showLevelBar() {
    Image6->setPixmap(QPixmap::fromImage(m_level));
}

void DiagnosisPage::ClearLevelBar() {
    m_level.fill(Qt::white);
    showLevelBar();
}

void DiagnosisPage::DrawPanelCanvas(float v) {
    QPainter p(&m_level);
    scorebar::paintSpans(p, 0, 2, 12, scorebar::levelSpans(v));
    p.end();
    showLevelBar();
}

bool DiagnosisPage::haveRows() const {
    return m_list->count() > 0 && m_points->count() > 0;
}

int DiagnosisPage::score(int column) const {
    return m_points->score(m_points->currentRow(), column == RightColumn ? RightColumn : LeftColumn);
}

void DiagnosisPage::drawScoreOf(int column) {
    DrawPanelCanvas(float(score(column)));
}

void DiagnosisPage::valueCellPainted(int row, int column, const QRect& cell, bool selected) {
    // A paint only draws. Showing, hiding, moving or raising a widget over the table asks for
    // another paint of the table, so doing it here would keep the table painting for ever and
    // the UI thread busy (the receiving handler then falls behind and frames are lost): the
    // overlays are put right once the paint is over, and only when they are not right yet.
    if (column == LeftColumn && !BarPending && haveRows()) {
        BarPending = true;
        DrawPanelCanvas(float(m_points->score(row, LeftColumn)));
    }
    if (selected) m_overlayAt = DBGrid2->viewport()->mapTo(Panel8, cell.topLeft());
    const bool overlaysRight =
        Image6->isVisibleTo(Panel5) == (m_points->count() > 0) &&
        (!selected || (Panel5->isVisibleTo(Panel8) && Panel5->pos() == m_overlayAt &&
                       Panel6->pos() == m_overlayAt - QPoint(32, 0)));
    if (overlaysRight || m_overlaysQueued) return;
    m_overlaysQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this, follow = selected] {
            m_overlaysQueued = false;
            placeOverlays(follow);
        },
        Qt::QueuedConnection);
}

void DiagnosisPage::placeOverlays(bool followSelection) {
    const bool rows = m_points->count() > 0;
    if (Image6->isVisibleTo(Panel5) != rows) Image6->setVisible(rows);
    if (!followSelection) return;
    if (Panel5->pos() != m_overlayAt) Panel5->move(m_overlayAt);
    if (Panel6->pos() != m_overlayAt - QPoint(32, 0)) Panel6->move(m_overlayAt - QPoint(32, 0));
    if (!Panel5->isVisibleTo(Panel8)) Panel5->show();
}

// ---------------------------------------------------------------- diagnosis list

void DiagnosisPage::DBGrid1KeyDown(int key, bool& handled) {
    if (key == Qt::Key_Escape) {
        m_escapePressed = true;
        emit ListEscape();
        handled = true;
    } else if (key == Qt::Key_Delete) {
        emit ListDelete();
        handled = true;
    }
}

void DiagnosisPage::DBGrid1KeyUp(int key) {
    // Only the release of an Esc pressed here: the Esc that closed a dialog over the page is
    // released in the list too, and must not take the doctor to the card index.
    if (key == Qt::Key_Escape && std::exchange(m_escapePressed, false))
        emit ListLeft();
    else if (key == Qt::Key_Up || key == Qt::Key_Down)
        emit DiagnosisChosen();
}

void DiagnosisPage::DBMemo3Exit() {
    m_list->storePending();
}

// ---------------------------------------------------------------- measurement table

void DiagnosisPage::DBGrid2CellClick(int column) {
    if (m_points->count() == 0) return;
    if (column == NameColumn) {
        DBGrid2->SetSelectedIndex(LeftColumn);
        drawScoreOf(LeftColumn);
        BarPending = false;
    }
    if (m_list->count() > 0) {
        ClearLevelBar();
        if (column == LeftColumn) {
            Draw_Shape1(true);
            drawScoreOf(LeftColumn);
        } else if (column == RightColumn) {
            Draw_Shape1(false);
            drawScoreOf(RightColumn);
        }
    }
    if (m_controls.ToolButton11->isChecked()) Edit1->setFocus();
}

void DiagnosisPage::DBGrid2MouseDown() {
    ClearLevelBar();
}

void DiagnosisPage::DBGrid2KeyDown(int key) {
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right)
        ClearLevelBar();
}

void DiagnosisPage::DBGrid2KeyUp(int key) {
    const int column = DBGrid2->SelectedIndex();
    if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
        if (column == LeftColumn) {
            Draw_Shape1(true);
            drawScoreOf(LeftColumn);
        } else if (column == RightColumn) {
            Draw_Shape1(false);
            drawScoreOf(RightColumn);
        }
    }
    if (key == Qt::Key_Left && column == NameColumn) {
        DBGrid2->SetSelectedIndex(LeftColumn);
        drawScoreOf(LeftColumn);
    } else if (key == Qt::Key_Tab && column == NameColumn) {
        DBGrid2->SetSelectedIndex(LeftColumn);
    }
}

void DiagnosisPage::ADODataSet4AfterScroll() {
    ClearLevelBar();
    const int column = DBGrid2->SelectedIndex();
    if (column == LeftColumn) {
        Draw_Shape1(true);
        drawScoreOf(LeftColumn);
    } else if (column == RightColumn) {
        Draw_Shape1(false);
        drawScoreOf(RightColumn);
    }
}

void DiagnosisPage::Draw_Shape1(bool left) {
    const int row = m_points->currentRow();
    if (!m_map || row < 0) return;
    // A point without a position puts the marker at the picture's corner.
    const PointTableModel::Row& point = m_points->at(row);
    m_map->Draw_Shape1(left, point.point, point.x, point.y);
}
