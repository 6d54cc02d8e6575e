#include "shell/mainwindow.h"
#include "base/settingsstore.h"

#include <QComboBox>

void TForm1::LoadRouteNames() {
    Reg->OpenKey(SettingsStore::KrvKey, true);
    ComboBox1->clear();
    for (int i = 1; i <= 5; ++i)
        ComboBox1->addItem(Reg->ReadString(QStringLiteral("Mar%1").arg(i)));
    ComboBox1->setCurrentIndex(0);
}

// Route editor page: built with the route editor.
void TForm1::TabSheet5Show() {
    ShowPageToolBar(ToolBar5);
}
