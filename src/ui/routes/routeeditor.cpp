#include "routes/routeeditor.h"

#include "base/commandboundary.h"
#include "base/settingsstore.h"
#include "db/connection.h"
#include "db/dataset.h"
#include "shell/frame.h"
#include "shell/prompts.h"

#include <QCollator>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kNotInRoute = 255;

// The alphabetical order of the available list: the user's language, capitals and small
// letters alike (the order of the program's other alphabetical lists).
const QCollator& alphabetical() {
    static const QCollator collator = [] {
        const QLocale l;
        QCollator c(l.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates)
                                               : l);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

QLabel* boldCaption(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

QPushButton* moveButton(const char* name, const char* text, QWidget* parent) {
    auto* b = new QPushButton(QLatin1String(text), parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(25, 25);
    return b;
}

QString routeField(int route) {
    return QStringLiteral("Mar%1").arg(route + 1);
}

// The entries of `list` that are selected, in list order.
QStringList selectedInOrder(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) out << list->item(i)->text();
    return out;
}

void removeSelected(QListWidget* list) {
    for (int i = list->count() - 1; i >= 0; --i)
        if (list->item(i)->isSelected()) delete list->takeItem(i);
}

} // namespace

// ---------------------------------------------------------------- RouteList

RouteList::RouteList(const QString& name, QWidget* parent) : QListWidget(parent) {
    setObjectName(name);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
}

void RouteList::startDrag(Qt::DropActions) {
    const QModelIndexList picked = selectedIndexes();
    if (picked.isEmpty()) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(picked));
    // A copy as far as the view is concerned: the page's drop handler moves the entries.
    drag->exec(Qt::CopyAction);
}

bool RouteList::accepts(QObject* source) {
    bool accept = false;
    emit DragOver(source, accept);
    return accept;
}

void RouteList::dragEnterEvent(QDragEnterEvent* e) {
    if (accepts(e->source())) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void RouteList::dragMoveEvent(QDragMoveEvent* e) {
    if (accepts(e->source())) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

void RouteList::dropEvent(QDropEvent* e) {
    QObject* source = e->source();
    if (!accepts(source)) {
        e->ignore();
        return;
    }
    e->setDropAction(Qt::CopyAction);
    e->accept();
    emit DragDrop(source);
}

// ---------------------------------------------------------------- RouteEditor

RouteEditor::RouteEditor(Frame& frame, DataSet* points, Connection* connection, QWidget* page,
                         SettingsStore* names, QToolBar* toolBar)
    : QObject(page), m_frame(frame), m_points(points), m_connection(connection), m_names(names),
      m_toolBar(toolBar) {
    setObjectName(QStringLiteral("RouteEditor"));
    auto* panel = new QWidget(page);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(panel);

    ListBox1 = new RouteList(QStringLiteral("ListBox1"), panel);
    ListBox2 = new RouteList(QStringLiteral("ListBox2"), panel);
    for (RouteList* list : {ListBox1, ListBox2})
        list->setMinimumWidth(250);
    Button2 = moveButton("Button2", ">", panel);
    Button3 = moveButton("Button3", ">>", panel);
    Button5 = moveButton("Button5", "<", panel);
    Button4 = moveButton("Button4", "<<", panel);
    Button1 = new QPushButton(tr("Save route"), panel);
    Button1->setObjectName(QStringLiteral("Button1"));

    // The route names are typed in place; the box never adds what is typed as an item of its
    // own (Save route renames the current route) nor completes it to another route's name.
    ComboBox1 = new QComboBox(panel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    // Nor does the box switch to the route whose name was typed when it loses the focus or
    // Enter is pressed (QComboBox does that on its line edit's editingFinished): the lists
    // would load that route and Save route would store its lists under the typed name. Only
    // picking a name from the list chooses another route.
    QObject::disconnect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, ComboBox1, nullptr);
    ComboBox1->setMinimumWidth(200);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 24, 8, 8);
    grid->addWidget(boldCaption(tr("Avelable point"), panel), 0, 0);
    grid->addWidget(boldCaption(tr("Route point"), panel), 0, 2);
    grid->addWidget(boldCaption(tr("Route name"), panel), 0, 3);
    grid->addWidget(ListBox1, 1, 0);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {Button2, Button3, Button5, Button4})
        buttons->addWidget(b);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(ListBox2, 1, 2);
    auto* nameColumn = new QVBoxLayout;
    nameColumn->addWidget(ComboBox1);
    nameColumn->addWidget(Button1);
    nameColumn->addStretch(1);
    grid->addLayout(nameColumn, 1, 3);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(1, 1);

    CommandBoundary::Connect(ComboBox1, &QComboBox::activated, this,
                             [this](int item) { ComboBox1Select(item); });
    const std::pair<QPushButton*, void (RouteEditor::*)()> commands[] = {
        {Button1, &RouteEditor::Button1Click}, {Button2, &RouteEditor::Button2Click},
        {Button3, &RouteEditor::Button3Click}, {Button4, &RouteEditor::Button4Click},
        {Button5, &RouteEditor::Button5Click},
    };
    for (const auto& [button, handler] : commands)
        CommandBoundary::Connect(button, &QPushButton::clicked, this,
                                 [this, handler = handler] { (this->*handler)(); });
    CommandBoundary::Connect(
        ListBox1, &RouteList::DragOver, this,
        [this](QObject* source, bool& accept) { accept = ListBox1DragOver(source); });
    CommandBoundary::Connect(
        ListBox2, &RouteList::DragOver, this,
        [this](QObject* source, bool& accept) { accept = ListBox2DragOver(source); });
    CommandBoundary::Connect(ListBox1, &RouteList::DragDrop, this,
                             [this](QObject* source) { ListBox1DragDrop(source); });
    CommandBoundary::Connect(ListBox2, &RouteList::DragDrop, this,
                             [this](QObject* source) { ListBox2DragDrop(source); });
}

void RouteEditor::LoadRouteNames() {
    m_names->OpenKey(SettingsStore::KrvKey, true);
    ComboBox1->clear();
    for (int i = 1; i <= 5; ++i)
        ComboBox1->addItem(m_names->ReadString(QStringLiteral("Mar%1").arg(i)));
    ComboBox1->setCurrentIndex(0);
}

QString RouteEditor::RouteStatement(int route) {
    return QStringLiteral("select * from Table_Toch_Krv ORDER BY ") + routeField(route);
}

void RouteEditor::TabSheet5Show() {
    // The page has no commands of its own: only its empty tool bar.
    m_frame.ShowToolBar(m_toolBar);
    // Entering the page always starts from route 1: unsaved changes of any route are dropped.
    if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
    loadRoute(0);
}

void RouteEditor::ComboBox1Select(int item) {
    if (item < 0 || item > 4) return;
    loadRoute(item);
}

void RouteEditor::loadRoute(int route) {
    m_route = route;
    m_points->Close();
    ListBox1->clear();
    ListBox2->clear();
    m_points->setCommandText(RouteStatement(route));
    m_points->Open();
    const int name = m_points->FieldIndex(QStringLiteral("Name_Toch"));
    const int position = m_points->FieldIndex(routeField(route));
    for (int r = 0; r < m_points->RecordCount(); ++r) {
        const QString text = m_points->valueAt(r, name).toString();
        const QVariant at = m_points->valueAt(r, position);
        // An empty position is outside the route, as for the route dialog ("Mar<k><255").
        if (at.isNull() || at.toInt() >= kNotInRoute)
            addAvailable(text);
        else
            ListBox2->addItem(text);
    }
}

void RouteEditor::addAvailable(const QString& name) {
    // After the last entry that does not sort after the name.
    int lo = 0, hi = ListBox1->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (alphabetical().compare(ListBox1->item(mid)->text(), name) <= 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    ListBox1->insertItem(lo, name);
}

void RouteEditor::Button2Click() {
    const QStringList moving = selectedInOrder(ListBox1);
    ListBox2->addItems(moving);
    removeSelected(ListBox1);
}

void RouteEditor::Button3Click() {
    ListBox1->selectAll();
    Button2Click();
}

void RouteEditor::Button5Click() {
    const QStringList moving = selectedInOrder(ListBox2);
    for (const QString& name : moving)
        addAvailable(name);
    removeSelected(ListBox2);
}

void RouteEditor::Button4Click() {
    ListBox2->selectAll();
    Button5Click();
}

bool RouteEditor::ListBox1DragOver(QObject* source) {
    return source && source == ListBox2;
}

bool RouteEditor::ListBox2DragOver(QObject* source) {
    return source && source == ListBox1;
}

void RouteEditor::ListBox1DragDrop(QObject* source) {
    if (ListBox1DragOver(source)) Button5Click();
}

void RouteEditor::ListBox2DragDrop(QObject* source) {
    if (ListBox2DragOver(source)) Button2Click();
}

void RouteEditor::Button1Click() {
    const int route = m_route;
    const QString name = ComboBox1->currentText();
    // Typing a name into the box before saving renames the current route.
    ComboBox1->setItemText(route, name);
    // The names go to the settings first: a refused write ends the save before the point
    // table is touched. The route dialog reads them again each time it is shown.
    m_names->OpenKey(SettingsStore::KrvKey, true);
    for (int i = 0; i < 5; ++i)
        m_names->WriteString(QStringLiteral("Mar%1").arg(i + 1),
                             i < ComboBox1->count() ? ComboBox1->itemText(i) : QString());
    storeRoute(route);
    // The box shows the saved route under its new name.
    ComboBox1->setItemText(route, name);
    ComboBox1->setCurrentIndex(route);
    ShowMessage(tr("Route is saved"), m_frame.Window());
}

void RouteEditor::storeRoute(int route) {
    const QString field = routeField(route);
    const QString nameField = QStringLiteral("Name_Toch");
    // The route is stored as one change: an error on the way leaves the stored route as it
    // was, never half cleared.
    m_connection->BeginTrans();
    try {
        // Clear the route.
        const int position = m_points->FieldIndex(field);
        for (m_points->First(); !m_points->Eof(); m_points->Next()) {
            const QVariant at = m_points->valueAt(m_points->RecNo(), position);
            if (!at.isNull() && at.toInt() == kNotInRoute) continue;
            m_points->Edit();
            m_points->setValue(field, kNotInRoute);
        }
        // Positions 0, 1, 2, ... in the order of the route list. An entry names its point by
        // the whole name: a name that is the beginning of another never takes that point.
        for (int j = 0; j < ListBox2->count(); ++j) {
            if (!m_points->LocateValue(nameField, ListBox2->item(j)->text())) continue;
            m_points->Edit();
            m_points->setValue(field, j);
        }
        m_points->Post();
        m_connection->CommitTrans();
    } catch (...) {
        m_connection->RollbackTrans();
        // The data set's rows took the writes made before the error: read the stored route
        // back. The lists keep what the doctor composed, to be saved again.
        m_points->Close();
        m_points->Open();
        throw;
    }
}
