#include "shell/imagelist.h"

#include <QApplication>
#include <QFileInfo>
#include <QHash>
#include <QStyle>

namespace {
struct Picture {
    // Points to a string literal, so nothing has to own or free it.
    const char* themeFile; // below the theme's scalable folder
    QStyle::StandardPixmap fallback;
};

// Which picture each numbered entry shows; chosen by what the commands using it do.
const QHash<int, Picture>& pictures() {
    // The numbers have gaps; a command using a new number needs an entry here, or it gets an empty
    // icon.
    static const QHash<int, Picture> map = {
        {0, {"actions/document-open-symbolic.svg", QStyle::SP_DialogOpenButton}},
        {2, {"actions/document-save-symbolic.svg", QStyle::SP_DialogSaveButton}},
        {5, {"actions/edit-delete-symbolic.svg", QStyle::SP_TrashIcon}},
        {13, {"actions/edit-find-symbolic.svg", QStyle::SP_FileDialogContentsView}},
        {15, {"actions/edit-undo-symbolic.svg", QStyle::SP_DialogCancelButton}},
        {30, {"actions/document-new-symbolic.svg", QStyle::SP_FileIcon}},
        {39, {"actions/insert-image-symbolic.svg", QStyle::SP_FileDialogInfoView}},
        {42, {"actions/document-print-symbolic.svg", QStyle::SP_FileDialogDetailedView}},
        {43, {"actions/view-sort-ascending-symbolic.svg", QStyle::SP_ArrowDown}},
        {44, {"actions/view-list-ordered-symbolic.svg", QStyle::SP_FileDialogListView}},
        {45, {"mimetypes/x-office-calendar-symbolic.svg", QStyle::SP_FileDialogDetailedView}},
        {73, {"actions/media-playback-start-symbolic.svg", QStyle::SP_MediaPlay}},
        {75, {"actions/contact-new-symbolic.svg", QStyle::SP_FileIcon}},
        {77, {"actions/document-edit-symbolic.svg", QStyle::SP_FileDialogDetailedView}},
        {79, {"actions/process-stop-symbolic.svg", QStyle::SP_BrowserStop}},
        {81, {"devices/input-keyboard-symbolic.svg", QStyle::SP_ComputerIcon}},
        {82, {"status/media-playlist-repeat-symbolic.svg", QStyle::SP_BrowserReload}},
        {85, {"actions/mark-location-symbolic.svg", QStyle::SP_DirLinkIcon}},
        {86, {"actions/view-reveal-symbolic.svg", QStyle::SP_FileDialogInfoView}},
    };
    return map;
}

const char* const kThemeFolder = "/usr/share/icons/Adwaita/scalable/";
} // namespace

QIcon ImageList1(int index) {
    static QHash<int, QIcon> cache;
    if (auto it = cache.constFind(index); it != cache.constEnd()) return *it;
    // Stays empty for a number outside the table, such as 1.
    QIcon icon;
    const auto& map = pictures();
    if (auto it = map.constFind(index); it != map.constEnd()) {
        const QString file = QLatin1String(kThemeFolder) + QLatin1String(it->themeFile);
        // Checked beforehand because a QIcon made from a missing file does not count as null, so
        // the failure would show only as a blank picture.
        if (QFileInfo::exists(file))
            icon = QIcon(file);
        else
            icon = QApplication::style()->standardIcon(it->fallback);
    }
    cache.insert(index, icon);
    return icon;
}
