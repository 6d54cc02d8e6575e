#pragma once
// The Routes page: the doctor composes the five individual routes. The available points
// (ListBox1, alphabetical) and the points of the current route (ListBox2, in route order)
// stand side by side; entries move between them with the four buttons or by dragging from one
// list to the other. Save route stores the route names in the settings and the route in the
// point table: Mar<k> of every point is its position in route k (0 first) or 255.
#include <QListWidget>
#include <QObject>

class Connection;
class DataSet;
class QComboBox;
class QPushButton;
class QToolBar;
class QWidget;
class SettingsStore;
class Frame;

// A list of the Routes page. Dragging offers its selected entries; whether a drag may drop
// here and what the drop does are the page's decisions (DragOver, DragDrop). The list never
// moves or removes entries by itself.
class RouteList : public QListWidget {
    Q_OBJECT
public:
    RouteList(const QString& name, QWidget* parent);

signals:
    // `source` is the widget the drag started from (nullptr for a drag from elsewhere).
    void DragOver(QObject* source, bool& accept);
    void DragDrop(QObject* source);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    bool accepts(QObject* source);
};

class RouteEditor : public QObject {
    Q_OBJECT
public:
    // Builds the page into `page`. `points` is the point data set (ADODataSet3), `names` the
    // settings that keep the route names; `toolBar` (empty) is shown on entry.
    RouteEditor(Frame& frame, DataSet* points, Connection* connection, QWidget* page,
                SettingsStore* names, QToolBar* toolBar);

    void LoadRouteNames();          // the five individual routes' names from the settings
    void TabSheet5Show();           // page entry: route 1
    void ComboBox1Select(int item); // load route item + 1
    void Button2Click();            // ">"
    void Button3Click();            // ">>"
    void Button5Click();            // "<"
    void Button4Click();            // "<<"
    bool ListBox1DragOver(QObject* source);
    bool ListBox2DragOver(QObject* source);
    void ListBox1DragDrop(QObject* source);
    void ListBox2DragDrop(QObject* source);
    void Button1Click(); // "Save route"

    // The route being edited, 0..4 (route 1..5).
    int currentRoute() const { return m_route; }

    // "select * from Table_Toch_Krv ORDER BY Mar<route + 1>".
    static QString RouteStatement(int route);

    RouteList* ListBox1 = nullptr;
    RouteList* ListBox2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;

private:
    void loadRoute(int route);
    // Inserts a point name into the available list at its alphabetical place.
    void addAvailable(const QString& name);
    void storeRoute(int route);

    Frame& m_frame;
    DataSet* m_points;
    Connection* m_connection;
    SettingsStore* m_names;
    QToolBar* m_toolBar;
    int m_route = 0;
};
