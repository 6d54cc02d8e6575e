/*
 * Fills the main window's box with the five route names and makes sure the route editor exists
 * before its page is shown.
 */
#include "base/settingsstore.h"
#include "routes/routeeditor.h"
#include "shell/mainwindow.h"

#include <QComboBox>

void TForm1::LoadRouteNames() {
    Reg->OpenKey(SettingsStore::KrvKey, true);
    ComboBox1->clear();
    for (int i = 1; i <= 5; ++i)
        ComboBox1->addItem(Reg->ReadString(QStringLiteral("Mar%1").arg(i)));
    ComboBox1->setCurrentIndex(0);
}

void TForm1::BuildRouteEditor() {
    // A second editor would put another panel and layout on the same page.
    if (Routes) return;
    Routes =
        new RouteEditor(*this, ADODataSet3, ADOConnection1, TabSheet5, ComboBox1, Reg, ToolBar5);
}

// Route editor page: route 1 in the lists.
void TForm1::TabSheet5Show() {
    BuildRouteEditor();
    Routes->TabSheet5Show();
}
