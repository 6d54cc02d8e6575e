#pragma once
// The card list grid of the card index page: a read-only table over the card data set, one
// whole row selected at a time (the data set's current card), with the product's column
// titles and widths and a "Sex" column painted from the card's `Pol`.
#include <QHash>
#include <QIdentityProxyModel>
#include <QStyledItemDelegate>
#include <QTableView>

class DataSet;

struct CardColumnWidth {
    const char* field;
    const char* title;
    int width; // pixels, as the product lays the column out
};

// Titles of the card columns and the marker of the current row over the data set's model.
class CardListModel : public QIdentityProxyModel {
    Q_OBJECT
public:
    explicit CardListModel(DataSet* cards, QObject* parent = nullptr);
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The data set's current row changed: move the row marker.
    void currentRowChanged(int previous, int current);

private:
    DataSet* m_cards;
};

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

class TCardGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCardGrid(DataSet* cards, QWidget* parent = nullptr);

    // Grid column layout of the card fields: hidden fields, widths, the painted column.
    void applyColumns();
    // Selects the data set's current row (after a scroll, an open, a store).
    void showCurrentRow();

signals:
    // A key pressed in the grid; `handled` stops the grid's own handling.
    void KeyDown(int key, bool& handled);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    // Measures what the cards need, then lays the widths out (fitColumns).
    void measureColumns();
    // Each shown column is at least its product width; the room the grid has beyond those
    // goes to the columns whose texts are cut, as far as they need it.
    void fitColumns();
    void viewRowChanged(const QModelIndex& current);
    int columnWidthFor(const CardColumnWidth& c, bool sex) const;

    DataSet* m_cards;
    CardListModel* m_model;
    SexColumnDelegate* m_sexDelegate;
    QHash<int, int> m_baseWidth; // column: product width (title and date rules included)
    QHash<int, int> m_needWidth; // column: width of its widest text
    int m_markedRow = -1;
    bool m_syncing = false;
};
