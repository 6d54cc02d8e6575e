#include "cards/cardgrid.h"
#include "base/commandboundary.h"
#include "cards/cardlistmodel.h"
#include "db/currentrowlink.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace {
// The product's width of each column, in the list's column order.
const int kProductWidth[CardListModel::ColumnCount] = {44, 130, 100, 130, 80, 140, 100, 100, 80, 40};

// How many of the largest cells of a batch are measured per column: widths of texts follow
// their sizes closely enough that the widest text is among them.
constexpr int kMeasuredPerBatch = 6;
} // namespace

// ---------------------------------------------------------------- SexColumnDelegate

void SexColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    // Background and selection as any cell, then the text at the cell's top, 10 pixels in.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);

    const bool male = index.data(Qt::EditRole).toBool();
    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state & QStyle::State_Selected;
    painter->setPen(opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect r = option.rect.adjusted(10, 0, 0, 0);
    painter->drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, textFor(male));
    painter->restore();
}

// ---------------------------------------------------------------- TCardGrid

TCardGrid::TCardGrid(CardListModel* cards, QWidget* parent)
    : QTableView(parent), m_cards(cards), m_sexDelegate(new SexColumnDelegate(this)) {
    setObjectName(QStringLiteral("DBGrid4"));
    setModel(m_cards);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The whole row is selected: Tab goes on to the next control rather than through cells
    // nobody sees.
    setTabKeyNavigation(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    viewport()->setCursor(Qt::IBeamCursor);

    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    // The row indicator: a narrow column that marks the current card.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setHighlightSections(false);
    setItemDelegateForColumn(CardListModel::Sex, m_sexDelegate);

    // The header forgets its sections on every reset; lay the columns out again.
    CommandBoundary::Connect(m_cards, &QAbstractItemModel::modelReset, this,
                             [this] { applyColumns(); });
    // Rows read later may be wider than the first ones.
    CommandBoundary::Connect(m_cards, &QAbstractItemModel::rowsInserted, this,
                             [this](const QModelIndex&, int first, int last) {
                                 measureRows(first, last);
                             });
    // The selection is the current card, both ways.
    m_link = new CurrentRowLink(this, m_cards);
    applyColumns();
}

void TCardGrid::applyColumns() {
    // The product's widths were made for a smaller font: never narrower than the title, a
    // date in the locale's short form fits whole ("28 Dec 2026" in some locales), and the sex
    // column is never narrower than its longest word written 10 pixels in.
    const QFontMetrics header(horizontalHeader()->font());
    m_baseWidth.resize(CardListModel::ColumnCount);
    m_needWidth.fill(0, CardListModel::ColumnCount);
    for (int c = 0; c < CardListModel::ColumnCount; ++c) {
        int w = std::max(kProductWidth[c],
                         header.horizontalAdvance(
                             m_cards->headerData(c, Qt::Horizontal).toString()) + 12);
        if (c == CardListModel::Date)
            w = std::max(w, fontMetrics().horizontalAdvance(QLocale().toString(
                                QDate(2026, 12, 28), QLocale::ShortFormat)) + 14);
        if (c == CardListModel::Sex)
            w = std::max(w, fontMetrics().horizontalAdvance(SexColumnDelegate::textFor(false)) +
                                14);
        m_baseWidth[c] = w;
    }
    measureRows(0, m_cards->rowCount() - 1);
}

void TCardGrid::measureRows(int first, int last) {
    if (m_needWidth.size() != CardListModel::ColumnCount) return;
    const QFontMetrics fm(font());
    QVector<std::pair<int, int>> sizes; // shown size, row
    for (int c = 0; c < CardListModel::ColumnCount; ++c) {
        if (c == CardListModel::Sex) continue;
        sizes.clear();
        for (int r = first; r <= last; ++r)
            sizes.append({m_cards->shownSize(r, c), r});
        const int n = std::min(kMeasuredPerBatch, int(sizes.size()));
        std::partial_sort(sizes.begin(), sizes.begin() + n, sizes.end(),
                          [](const auto& a, const auto& b) { return a.first > b.first; });
        int widest = 0;
        for (int i = 0; i < n && sizes[i].first > 0; ++i)
            widest = std::max(widest, fm.horizontalAdvance(
                                          m_cards->index(sizes[i].second, c).data().toString()));
        // The cell's margins and the grid line.
        if (widest > 0) m_needWidth[c] = std::max(m_needWidth[c], widest + 14);
    }
    fitColumns();
}

void TCardGrid::fitColumns() {
    if (m_baseWidth.size() != CardListModel::ColumnCount) return;
    int base = 0, need = 0;
    for (int c = 0; c < CardListModel::ColumnCount; ++c) {
        base += m_baseWidth[c];
        need += std::max(m_baseWidth[c], m_needWidth[c]);
    }
    const int room = viewport()->width();
    const int spare = room - base;
    const int wanted = need - base;
    for (int c = 0; c < CardListModel::ColumnCount; ++c) {
        const int more = std::max(0, m_needWidth[c] - m_baseWidth[c]);
        int w = m_baseWidth[c];
        if (wanted <= spare)
            w += more;
        else if (spare > 0 && wanted > 0)
            w += int(qint64(more) * spare / wanted);
        if (columnWidth(c) != w) setColumnWidth(c, w);
    }
}

void TCardGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    fitColumns();
}

void TCardGrid::showCurrentRow() {
    m_link->show();
}

void TCardGrid::keyPressEvent(QKeyEvent* e) {
    bool handled = false;
    emit KeyDown(e->key(), handled);
    if (handled)
        e->accept();
    else
        QTableView::keyPressEvent(e);
}
