// The yardstick for the start: the least a Qt Widgets + QtSql program does to show the card
// table of a database file: open it, and show a QTableView over a QSqlQueryModel.
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <memory>

// Opens `file`, shows its cards and returns the rows the view has; everything is closed
// again when it returns.
int showMinimalCardTable(const QString& file) {
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("minimal"));
        db.setDatabaseName(file);
        if (!db.open()) return -1;
        auto model = std::make_unique<QSqlQueryModel>();
        model->setQuery(QStringLiteral("SELECT * FROM Card_Index"), db);
        QTableView view;
        view.setModel(model.get());
        view.resize(1280, 900);
        view.show();
        QCoreApplication::processEvents();
        rows = model->rowCount();
        view.setModel(nullptr);
        model.reset();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("minimal"));
    return rows;
}
