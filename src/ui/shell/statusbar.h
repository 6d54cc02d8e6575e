/*
 * Holds three labels placed by hand instead of by a layout: a resize, a new width or a new text in
 * panel 1 or 2 places them again.
 */
#pragma once
#include <QLabel>
#include <QWidget>

// The status bar with the product's three fixed panels.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(QWidget* parent = nullptr);
    QLabel* panel(int i) const { return m_panels[i]; }
    void setPanelText(int i, const QString& text);
    QString panelText(int i) const;
    void setPanelWidth(int i, int width);
    int panelWidth(int i) const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void layoutPanels();
    QLabel* m_panels[3];
    int m_widths[3];
};
