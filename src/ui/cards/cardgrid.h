#pragma once
// The card list grid of the card index page: a read-only view of the card list, one whole row
// selected at a time (the list's current card), with the product's column widths and a "Sex"
// column painted from the card's `Pol`.
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVector>

class CardListModel;

// Paints the "Sex" cell: "Male" or "Female" from the row's `Pol`, 10 pixels from the cell's
// left edge, at its top.
class SexColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static QString textFor(bool male) { return male ? tr("Male") : tr("Female"); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

class CurrentRowLink;

class TCardGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCardGrid(CardListModel* cards, QWidget* parent = nullptr);

    // Grid column layout: widths, the painted column.
    void applyColumns();
    // Selects the list's current row.
    void showCurrentRow();

signals:
    // A key pressed in the grid; `handled` stops the grid's own handling.
    void KeyDown(int key, bool& handled);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Measures what the rows [first, last] need, then lays the widths out (fitColumns).
    void measureRows(int first, int last);
    // Each column is at least its product width; the room the grid has beyond those goes to
    // the columns whose texts are cut, as far as they need it.
    void fitColumns();

    CardListModel* m_cards;
    SexColumnDelegate* m_sexDelegate;
    QVector<int> m_baseWidth; // per column: product width (title and date rules included)
    QVector<int> m_needWidth; // per column: width of its widest text read so far
    CurrentRowLink* m_link = nullptr;
};
