#pragma once
// The common image list of the menus, tool bars and context menus. Entries keep the numbers
// the program's commands use (0 open, 2 save, 5 delete, 42 report, 73 new diagnosis, ...).
// Pictures come from the desktop's Adwaita icon theme; where a picture is missing, the
// style's standard icon of the same meaning stands in, so a command never loses its picture.
#include <QIcon>

QIcon ImageList1(int index);
