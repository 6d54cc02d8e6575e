#include "cards/cardgrid.h"
#include "base/commandboundary.h"
#include "db/dataset.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>

namespace {
using CardColumn = CardColumnWidth;

// The columns the grid shows, in order; every other field of the card is hidden.
const CardColumn kColumns[] = {
    {"Number", QT_TRANSLATE_NOOP("CardListModel", "Number"), 44},
    {"Famili", QT_TRANSLATE_NOOP("CardListModel", "Surname"), 130},
    {"Name", QT_TRANSLATE_NOOP("CardListModel", "Firsname"), 100},
    {"Otches", QT_TRANSLATE_NOOP("CardListModel", "Patronymic"), 130},
    {"God", QT_TRANSLATE_NOOP("CardListModel", "Year of birth"), 80},
    {"Adres", QT_TRANSLATE_NOOP("CardListModel", "Address"), 140},
    {"Tel", QT_TRANSLATE_NOOP("CardListModel", "Telephone"), 100},
    {"Prof", QT_TRANSLATE_NOOP("CardListModel", "Occupation"), 100},
    {"Date", QT_TRANSLATE_NOOP("CardListModel", "Date"), 80},
    {"Pol", QT_TRANSLATE_NOOP("CardListModel", "Sex"), 40},
};

const CardColumn* columnOf(const QString& field) {
    for (const CardColumn& c : kColumns)
        if (field.compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

bool isSexColumn(const DataSet* cards, int column) {
    return column >= 0 && column < cards->FieldCount() &&
           cards->FieldNames().at(column).compare(QLatin1String("Pol"), Qt::CaseInsensitive) == 0;
}

// The current row marker of the row indicator.
const QString kRowMarker = QStringLiteral("\u25B6");
} // namespace

// ---------------------------------------------------------------- CardListModel

CardListModel::CardListModel(DataSet* cards, QObject* parent)
    : QIdentityProxyModel(parent), m_cards(cards) {
    setSourceModel(cards->model());
}

QVariant CardListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (role == Qt::DisplayRole) {
        if (o == Qt::Horizontal && section >= 0 && section < m_cards->FieldCount()) {
            if (const CardColumn* c = columnOf(m_cards->FieldNames().at(section)))
                return CardListModel::tr(c->title);
        }
        if (o == Qt::Vertical) return section == m_cards->RecNo() ? kRowMarker : QString();
    }
    return QIdentityProxyModel::headerData(section, o, role);
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    if (role == Qt::DisplayRole && isSexColumn(m_cards, index.column()))
        return SexColumnDelegate::textFor(QIdentityProxyModel::data(index, Qt::EditRole).toBool());
    return QIdentityProxyModel::data(index, role);
}

void CardListModel::currentRowChanged(int previous, int current) {
    const int n = rowCount();
    if (previous >= 0 && previous < n) emit headerDataChanged(Qt::Vertical, previous, previous);
    if (current >= 0 && current < n) emit headerDataChanged(Qt::Vertical, current, current);
}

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

TCardGrid::TCardGrid(DataSet* cards, QWidget* parent)
    : QTableView(parent), m_cards(cards), m_model(new CardListModel(cards, this)),
      m_sexDelegate(new SexColumnDelegate(this)) {
    setObjectName(QStringLiteral("DBGrid4"));
    setModel(m_model);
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

    // Moving to another row stores what is pending on the card: it may fail like any write.
    CommandBoundary::Connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                             [this](const QModelIndex& current) { viewRowChanged(current); });
    // The header forgets its sections on every reset; lay the columns out again.
    CommandBoundary::Connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumns();
        m_markedRow = -1;
    });
    for (auto signal : {&DataSet::AfterScroll, &DataSet::AfterPost, &DataSet::AfterDelete})
        CommandBoundary::Connect(m_cards, signal, this, [this] { showCurrentRow(); });
    // A stored card may be wider than the others.
    for (auto signal : {&DataSet::AfterPost, &DataSet::AfterDelete})
        CommandBoundary::Connect(m_cards, signal, this, [this] { measureColumns(); });
    applyColumns();
}

void TCardGrid::applyColumns() {
    const QStringList fields = m_cards->FieldNames();
    m_baseWidth.clear();
    for (int i = 0; i < fields.size(); ++i) {
        const CardColumn* c = columnOf(fields[i]);
        setColumnHidden(i, c == nullptr);
        setItemDelegateForColumn(i, isSexColumn(m_cards, i) ? m_sexDelegate : nullptr);
        if (c) {
            int w = columnWidthFor(*c, isSexColumn(m_cards, i));
            // A date in the locale's short form must fit whole ("28 Dec 2026" in some locales).
            if (m_cards->fieldKind(i) == FieldKind::DateTime)
                w = std::max(w, fontMetrics().horizontalAdvance(
                                    QLocale().toString(QDate(2026, 12, 28), QLocale::ShortFormat)) +
                                    14);
            m_baseWidth.insert(i, w);
        }
    }
    measureColumns();
}

void TCardGrid::measureColumns() {
    m_needWidth.clear();
    const QFontMetrics fm(font());
    auto* delegate = qobject_cast<QStyledItemDelegate*>(itemDelegate());
    const int rows = m_model->rowCount();
    for (auto it = m_baseWidth.cbegin(); it != m_baseWidth.cend(); ++it) {
        int widest = 0;
        if (!isSexColumn(m_cards, it.key()))
            for (int r = 0; r < rows; ++r) {
                const QVariant v = m_model->index(r, it.key()).data(Qt::DisplayRole);
                const QString text = delegate ? delegate->displayText(v, locale()) : v.toString();
                widest = std::max(widest, fm.horizontalAdvance(text));
            }
        // The cell's margins and the grid line.
        m_needWidth.insert(it.key(), widest > 0 ? widest + 14 : 0);
    }
    fitColumns();
}

void TCardGrid::fitColumns() {
    int base = 0, need = 0;
    for (auto it = m_baseWidth.cbegin(); it != m_baseWidth.cend(); ++it) {
        base += it.value();
        need += std::max(it.value(), m_needWidth.value(it.key()));
    }
    const int room = viewport()->width();
    const int spare = room - base;
    const int wanted = need - base;
    for (auto it = m_baseWidth.cbegin(); it != m_baseWidth.cend(); ++it) {
        const int more = std::max(0, m_needWidth.value(it.key()) - it.value());
        int w = it.value();
        if (wanted <= spare)
            w += more;
        else if (spare > 0 && wanted > 0)
            w += int(qint64(more) * spare / wanted);
        setColumnWidth(it.key(), w);
    }
}

void TCardGrid::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    fitColumns();
}

int TCardGrid::columnWidthFor(const CardColumnWidth& c, bool sex) const {
    // The product's widths were made for a smaller font: never narrower than the title, and
    // the sex column never narrower than its longest word written 10 pixels in.
    const QFontMetrics header(horizontalHeader()->font());
    int w = std::max(c.width, header.horizontalAdvance(CardListModel::tr(c.title)) + 12);
    if (sex)
        w = std::max(w, fontMetrics().horizontalAdvance(SexColumnDelegate::textFor(false)) + 14);
    return w;
}

void TCardGrid::showCurrentRow() {
    const int row = m_cards->Active() ? m_cards->RecNo() : -1;
    m_model->currentRowChanged(m_markedRow, row);
    m_markedRow = row;
    if (row < 0 || row >= m_model->rowCount()) return;
    int column = 0;
    while (column < m_model->columnCount() && isColumnHidden(column))
        ++column;
    const QModelIndex idx = m_model->index(row, column);
    m_syncing = true;
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect |
                                               QItemSelectionModel::Rows);
    m_syncing = false;
    scrollTo(idx);
}

void TCardGrid::viewRowChanged(const QModelIndex& current) {
    if (m_syncing || !current.isValid() || !m_cards->Active()) return;
    if (current.row() == m_cards->RecNo()) return;
    try {
        m_cards->MoveTo(current.row());
    } catch (...) {
        // The card list stayed where it was; so does the grid's selection.
        showCurrentRow();
        throw;
    }
}

void TCardGrid::keyPressEvent(QKeyEvent* e) {
    bool handled = false;
    emit KeyDown(e->key(), handled);
    if (handled)
        e->accept();
    else
        QTableView::keyPressEvent(e);
}
