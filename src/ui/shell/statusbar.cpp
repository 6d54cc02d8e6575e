#include "shell/statusbar.h"

#include <QFrame>
#include <algorithm>

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    // Panels sit side by side at their own widths, clipped at the right edge like the
    // classic status bar, rather than being squeezed by a layout.
    const int widths[3] = {620, 110, 70};
    const Qt::Alignment align[3] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignLeft};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(
            QStringLiteral("StatusPanel%1").arg(i)); // not "PanelN": those are page panels
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setAlignment(align[i] | Qt::AlignVCenter);
        m_panels[i]->resize(widths[i], 20);
        m_widths[i] = widths[i];
    }
    // The small status font of the classic desktop: "Today " and a date fit in 110 pixels.
    QFont small = font();
    small.setPixelSize(11);
    setFont(small);
    setMinimumHeight(22);
    layoutPanels();
}

void StatusBar::layoutPanels() {
    // The last panel runs to the right edge, as in the classic status bar, so the version
    // stays readable whatever the first panel leaves. The date and version panels were sized
    // for their English texts: a longer translation takes the room it lacks from the first
    // panel, the one whose long messages are clipped anyway.
    const int second = std::max(m_widths[1], m_panels[1]->sizeHint().width());
    int first = m_widths[0] - (second - m_widths[1]);
    const int lastLacks = m_panels[2]->sizeHint().width() - (width() - (first + 2 + second + 2));
    if (lastLacks > 0) first -= lastLacks;
    const int widths[2] = {std::max(0, first), second};
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        const int w = i == 2 ? std::max(0, width() - x) : widths[i];
        m_panels[i]->setGeometry(x, 1, w, std::max(18, height() - 2));
        x += w + 2;
    }
}

void StatusBar::resizeEvent(QResizeEvent*) {
    layoutPanels();
}

void StatusBar::setPanelText(int i, const QString& text) {
    m_panels[i]->setText(text);
    if (i > 0) layoutPanels(); // the date and version panels may need more room
}
QString StatusBar::panelText(int i) const {
    return m_panels[i]->text();
}
void StatusBar::setPanelWidth(int i, int width) {
    m_widths[i] = std::max(0, width);
    layoutPanels();
}
int StatusBar::panelWidth(int i) const {
    return m_widths[i];
}
