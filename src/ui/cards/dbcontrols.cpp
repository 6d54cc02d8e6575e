#include "cards/dbcontrols.h"
#include "base/commandboundary.h"
#include "db/dataset.h"

namespace {
bool hasRow(const DataSet* ds) {
    return ds->Active() && !ds->IsEmpty();
}

template <class Control> void followDataSet(Control* c, DataSet* ds) {
    for (auto signal : {&DataSet::AfterOpen, &DataSet::AfterClose, &DataSet::AfterScroll,
                        &DataSet::AfterPost, &DataSet::AfterDelete})
        CommandBoundary::Connect(ds, signal, c, [c] { c->refresh(); });
}
} // namespace

TDBMemo::TDBMemo(DataSet* ds, const QString& field, QWidget* parent)
    : QPlainTextEdit(parent), m_ds(ds), m_field(field) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab goes on to the next control, so the keyboard alone gets in and out of the notes.
    setTabChangesFocus(true);
    followDataSet(this, ds);
    CommandBoundary::Connect(this, &QPlainTextEdit::textChanged, this, [this] { userChanged(); });
    refresh();
}

void TDBMemo::refresh() {
    const QString text =
        hasRow(m_ds) && m_ds->FieldIndex(m_field) >= 0 ? m_ds->asString(m_field) : QString();
    setReadOnly(!hasRow(m_ds));
    // Only when it differs: keeps the caret where it is after the row is stored.
    if (text == toPlainText()) return;
    m_loading = true;
    setPlainText(text);
    m_loading = false;
}

void TDBMemo::userChanged() {
    if (m_loading || !hasRow(m_ds)) return;
    m_ds->Edit();
    m_ds->setValue(m_field, toPlainText());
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
    setText(hasRow(m_ds) && m_ds->FieldIndex(m_field) >= 0 ? m_ds->asString(m_field) : QString());
}
