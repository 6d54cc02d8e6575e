#pragma once
// Text controls bound to one field of a data set's current row: they show the row's value
// after every open, scroll, store and delete; a memo writes what the user types into the
// row's edit buffer (putting the row into edit mode), and the data set stores it on its next
// store or move.
#include <QLabel>
#include <QPlainTextEdit>
#include <functional>

class DataSet;
class QMimeData;

// A memo field. The editor lays a paragraph out as a whole, and the time that takes grows
// faster than the paragraph: a pasted text of a megabyte without a line break would hold the
// window for minutes. A paragraph longer than kLongParagraph is therefore shown in pieces of
// about kPiece characters, each a paragraph of the editor marked as continuing the one before;
// the field's text never holds those breaks (text() leaves them out, and so do copy and drag).
class TDBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    // Where the text comes from and goes to, for a memo bound to something other than a data
    // set's field; the owner calls refresh() when the source changes.
    struct Source {
        std::function<bool()> hasRow;
        std::function<QString()> value;
        std::function<void(const QString&)> setValue; // what the user typed
    };
    TDBMemo(DataSet* ds, const QString& field, QWidget* parent = nullptr);
    TDBMemo(Source source, QWidget* parent = nullptr);
    QString field() const { return m_field; }
    void refresh();
    // The text as the field holds it.
    QString text() const;
    // Texts that come while the memo is hidden are put into the editor when it is next shown:
    // a page the doctor has not opened lays out no text at the start or on each card change.
    void LoadWhenShown();

    static constexpr int kLongParagraph = 4000;
    static constexpr int kPiece = 1000;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    void userChanged();
    void load(const QString& text);
    // The text of the document between two positions, without the breaks between pieces.
    QString textBetween(int from, int to) const;
    // Paragraphs starting after `from` up to `to` are the user's own: an inserted line break
    // takes the marks of the paragraph it was typed into.
    void markOwnParagraphs(int from, int to);

    Source m_source;
    QString m_field;
    bool m_loading = false;
    bool m_loadWhenShown = false;
    bool m_stale = false; // the editor does not show the source's text yet
};

class TDBText : public QLabel {
    Q_OBJECT
public:
    TDBText(DataSet* ds, const QString& field, QWidget* parent = nullptr);
    void refresh();

private:
    DataSet* m_ds;
    QString m_field;
};
