#pragma once
// The frame's controls that run the diagnosis page's commands: the diagnosis tool bar, the
// "KORVEX diagnosis" menu, the menu titles a diagnosis locks, and the two switches of the
// Utest panel. The frame makes them; the diagnosis page's parts switch them as a diagnosis
// goes on.
class QAction;
class QCheckBox;
class QToolButton;

struct DiagnosisControls {
    QToolButton* ToolButton22 = nullptr; // New diagnosis (F5)
    QToolButton* ToolButton23 = nullptr; // Save (F2)
    QToolButton* ToolButton12 = nullptr; // Delete (Del)
    QToolButton* ToolButton24 = nullptr; // Cancel (Esc)
    QToolButton* ToolButton8 = nullptr;  // Mode
    QToolButton* ToolButton10 = nullptr; // Show promt
    QToolButton* ToolButton11 = nullptr; // Manual input mode
    QToolButton* ToolButton27 = nullptr; // Routes
    QToolButton* ToolButton15 = nullptr; // Report
    QAction* N26 = nullptr;              // New diagnosis
    QAction* N27 = nullptr;              // Save
    QAction* N28 = nullptr;              // Delete
    QAction* N30 = nullptr;              // Cancel
    QAction* N31 = nullptr;              // Automatic mode
    QAction* N32 = nullptr;              // Show promt
    QAction* N33 = nullptr;              // Manual input
    QAction* N34 = nullptr;              // Report
    QAction* N1 = nullptr;               // "File" title
    QAction* N2 = nullptr;               // "Service" title
    QAction* N15 = nullptr;              // "Card index" title
    QAction* N18 = nullptr;              // Compress database
    QAction* J1 = nullptr;               // Settings
    QToolButton* ToolButton21 = nullptr; // card search, offered again once points are measured
    QCheckBox* CheckBox1 = nullptr;      // "Automatic mode"
    QCheckBox* CheckBox3 = nullptr;      // "Sound"
};
