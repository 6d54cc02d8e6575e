#include "cards/dbcontrols.h"
#include "base/commandboundary.h"
#include "db/dataset.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// Marks a paragraph of the editor that continues the one before it (no line break between).
constexpr int kContinues = QTextFormat::UserProperty + 1;

bool continues(const QTextBlock& b) {
    return b.position() > 0 && b.blockFormat().boolProperty(kContinues);
}

bool hasRow(const DataSet* ds) {
    return ds->Active() && !ds->IsEmpty();
}

template <class Control> void followDataSet(Control* c, DataSet* ds) {
    for (auto signal : {&DataSet::AfterOpen, &DataSet::AfterClose, &DataSet::AfterScroll,
                        &DataSet::AfterPost, &DataSet::AfterDelete})
        CommandBoundary::Connect(ds, signal, c, [c] { c->refresh(); });
}

// Where a long paragraph is cut: after the last blank of the piece when there is one in its
// last fifth, otherwise after kPiece characters (never inside a surrogate pair).
int pieceEnd(const QString& text, int from, int end) {
    int cut = std::min(end, from + TDBMemo::kPiece);
    if (cut == end) return cut;
    const int blank = int(text.lastIndexOf(QLatin1Char(' '), cut - 1));
    if (blank >= from + TDBMemo::kPiece * 4 / 5) return blank + 1;
    if (text[cut].isLowSurrogate()) --cut;
    return cut;
}
} // namespace

TDBMemo::TDBMemo(DataSet* ds, const QString& field, QWidget* parent)
    : TDBMemo(Source{[ds] { return hasRow(ds); },
                     [ds, field] {
                         return hasRow(ds) && ds->FieldIndex(field) >= 0 ? ds->asString(field)
                                                                         : QString();
                     },
                     [ds, field](const QString& text) {
                         ds->Edit();
                         ds->setValue(field, text);
                     }},
              parent) {
    m_field = field;
    followDataSet(this, ds);
}

TDBMemo::TDBMemo(Source source, QWidget* parent)
    : QPlainTextEdit(parent), m_source(std::move(source)) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab goes on to the next control, so the keyboard alone gets in and out of the notes.
    setTabChangesFocus(true);
    CommandBoundary::Connect(this, &QPlainTextEdit::textChanged, this, [this] { userChanged(); });
    refresh();
}

void TDBMemo::LoadWhenShown() {
    m_loadWhenShown = true;
    refresh();
}

void TDBMemo::showEvent(QShowEvent* e) {
    if (m_stale) refresh();
    QPlainTextEdit::showEvent(e);
}

void TDBMemo::refresh() {
    setReadOnly(!m_source.hasRow());
    m_stale = m_loadWhenShown && !isVisible();
    if (m_stale) return;
    const QString value = m_source.value();
    // Only when it differs: keeps the caret where it is after the row is stored.
    if (value == text()) return;
    load(value);
}

void TDBMemo::load(const QString& value) {
    QString shown;
    shown.reserve(value.size() + value.size() / kPiece);
    QVector<int> continuing; // paragraph numbers of the editor
    int paragraph = 0;
    for (int start = 0; start <= value.size();) {
        int end = int(value.indexOf(QLatin1Char('\n'), start));
        if (end < 0) end = int(value.size());
        if (start > 0) shown += QLatin1Char('\n');
        if (end - start <= kLongParagraph) {
            shown += QStringView(value).mid(start, end - start);
        } else {
            for (int from = start; from < end;) {
                const int to = pieceEnd(value, from, end);
                if (from > start) {
                    shown += QLatin1Char('\n');
                    continuing << ++paragraph;
                }
                shown += QStringView(value).mid(from, to - from);
                from = to;
            }
        }
        ++paragraph;
        start = end + 1;
    }
    m_loading = true;
    setPlainText(shown);
    // The marks are part of the text as loaded, not an edit the user could undo.
    document()->setUndoRedoEnabled(false);
    for (int n : std::as_const(continuing)) {
        QTextCursor c(document()->findBlockByNumber(n));
        QTextBlockFormat f = c.blockFormat();
        f.setProperty(kContinues, true);
        c.setBlockFormat(f);
    }
    document()->setUndoRedoEnabled(true);
    m_loading = false;
}

QString TDBMemo::textBetween(int from, int to) const {
    const QString all = document()->toPlainText();
    to = std::min(to, int(all.size()));
    QString out;
    out.reserve(to - from);
    int at = from;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to;
         b = b.next()) {
        const int separator = b.position() - 1;
        if (!continues(b) || separator < at) continue;
        out += QStringView(all).mid(at, separator - at);
        at = separator + 1;
    }
    out += QStringView(all).mid(at, to - at);
    return out;
}

QString TDBMemo::text() const {
    if (m_stale) return m_source.value();
    return textBetween(0, document()->characterCount());
}

void TDBMemo::markOwnParagraphs(int from, int to) {
    QTextCursor c(document());
    bool joined = false;
    for (QTextBlock b = document()->findBlock(from); b.isValid() && b.position() <= to;
         b = b.next()) {
        if (b.position() <= from || !b.blockFormat().hasProperty(kContinues)) continue;
        if (!joined) c.joinPreviousEditBlock(); // one step to undo with the insertion
        joined = true;
        c.setPosition(b.position());
        QTextBlockFormat f = b.blockFormat();
        f.clearProperty(kContinues);
        c.setBlockFormat(f);
    }
    if (joined) c.endEditBlock();
}

void TDBMemo::keyPressEvent(QKeyEvent* e) {
    QTextCursor c = textCursor();
    if (!isReadOnly() && !c.hasSelection()) {
        // The break between two pieces is no character of the text: Backspace and Delete
        // next to it take the character beyond it.
        if (e->key() == Qt::Key_Backspace && e->modifiers() == Qt::NoModifier &&
            c.atBlockStart() && continues(c.block())) {
            c.movePosition(QTextCursor::PreviousCharacter);
            c.deletePreviousChar();
            setTextCursor(c);
            return;
        }
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && c.atBlockEnd() &&
            continues(c.block().next())) {
            c.movePosition(QTextCursor::NextCharacter);
            c.deleteChar();
            setTextCursor(c);
            return;
        }
    }
    // An empty paragraph that continues the one before is taken out whole by the editor, and
    // the paragraph after it would lose the mark with it: it takes the mark over (Enter at the
    // start of a piece, then Backspace, gives the text back as it was).
    const bool plainKey = e->modifiers() == Qt::NoModifier;
    const QTextBlock emptyContinuing =
        c.hasSelection() || !plainKey ? QTextBlock()
        : e->key() == Qt::Key_Backspace && c.atBlockStart() ? c.block().previous()
        : e->key() == Qt::Key_Delete && c.atBlockEnd() ? c.block()
                                                         : QTextBlock();
    if (!isReadOnly() && emptyContinuing.isValid() && emptyContinuing.length() == 1 &&
        continues(emptyContinuing) && emptyContinuing.next().isValid()) {
        c.beginEditBlock();
        if (e->key() == Qt::Key_Backspace)
            c.deletePreviousChar();
        else
            c.deleteChar();
        QTextBlockFormat f = c.blockFormat();
        f.setProperty(kContinues, true);
        c.setBlockFormat(f);
        c.endEditBlock();
        setTextCursor(c);
        return;
    }
    const int from = c.selectionStart();
    QPlainTextEdit::keyPressEvent(e);
    if (e->matches(QKeySequence::InsertParagraphSeparator))
        markOwnParagraphs(from, textCursor().position());
}

void TDBMemo::insertFromMimeData(const QMimeData* source) {
    const int from = textCursor().selectionStart();
    QPlainTextEdit::insertFromMimeData(source);
    markOwnParagraphs(from, textCursor().position());
}

QMimeData* TDBMemo::createMimeDataFromSelection() const {
    const QTextCursor c = textCursor();
    auto* data = new QMimeData;
    data->setText(textBetween(c.selectionStart(), c.selectionEnd()));
    return data;
}

void TDBMemo::userChanged() {
    if (m_loading || !m_source.hasRow()) return;
    m_source.setValue(text());
}

TDBText::TDBText(DataSet* ds, const QString& field, QWidget* parent)
    : QLabel(parent), m_ds(ds), m_field(field) {
    setTextFormat(Qt::PlainText);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    followDataSet(this, ds);
    refresh();
}

void TDBText::refresh() {
    setText(hasRow(m_ds) && m_ds->FieldIndex(m_field) >= 0 ? shownLine(m_ds->asString(m_field))
                                                           : QString());
}
