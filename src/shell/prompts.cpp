/*
 * Routes the program's message boxes and file dialogs through one replaceable Prompts object. The
 * free functions fix the caption, icon and buttons and call Prompts::instance(), which gives the
 * installed object or else the default one. The default shows Qt dialogs, or answers by itself on
 * a platform without a screen; ScriptedPrompts records the calls and answers from prepared queues.
 */
#include "prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <cstdio>

namespace {
Prompts g_default;
Prompts* g_current = nullptr;

const char* kindName(Prompts::Kind k) {
    switch (k) {
    case Prompts::Kind::Plain:
        return "message";
    case Prompts::Kind::Information:
        return "information";
    case Prompts::Kind::Warning:
        return "warning";
    case Prompts::Kind::Error:
        return "error";
    case Prompts::Kind::Question:
        return "question";
    }
    return "message";
}
} // namespace

Prompts& Prompts::instance() {
    return g_current ? *g_current : g_default;
}
// Passing null brings the default back. The pointer is not owned, so the installed object must
// stay alive until it is replaced.
void Prompts::install(Prompts* p) {
    g_current = p;
}

// On these platforms nobody could close a modal dialog, so showing one would block forever.
bool Prompts::headless() {
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

QString applicationTitle() {
    // Not Qt's display name: on X11 Qt appends that to every window caption.
    return QStringLiteral("Velmora-PK");
}

QMessageBox::StandardButton Prompts::message(QWidget* parent, Kind kind, const QString& caption,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) {
    if (defaultButton == QMessageBox::NoButton)
        defaultButton = QMessageBox::StandardButton(int(buttons) & -int(buttons)); // lowest
    if (headless()) {
        std::fprintf(stderr, "[%s] %s: %s\n", kindName(kind), qPrintable(caption),
                     qPrintable(text));
        // The default button stands in for the user's answer, so callers should pass the one that
        // suits an unattended run.
        return defaultButton;
    }
    QMessageBox box(parent);
    switch (kind) {
    case Kind::Plain:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Kind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Kind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Kind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Kind::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    box.setWindowTitle(caption);
    box.setText(text);
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    // exec() runs a nested event loop: timers and other events are still handled before the answer
    // comes back.
    return QMessageBox::StandardButton(box.exec());
}

QString Prompts::openFileName(QWidget* parent, const QString& title, const QString& dir,
                              const QString& filter) {
    // An empty name is also what a cancelled dialog gives, so callers need just one check.
    if (headless()) return {};
    return QFileDialog::getOpenFileName(parent, title, dir, filter);
}

QString Prompts::saveFileName(QWidget* parent, const QString& title, const QString& dir,
                              const QString& filter, const QString& defaultSuffix) {
    if (headless()) return {};
    // The static getSaveFileName takes no default suffix, so the dialog is set up by hand. Qt adds
    // the suffix when the typed name has none.
    QFileDialog dlg(parent, title, dir, filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setDefaultSuffix(defaultSuffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().first();
}

void ShowMessage(const QString& text, QWidget* parent) {
    Prompts::instance().message(parent, Prompts::Kind::Plain, applicationTitle(), text,
                                QMessageBox::Ok, QMessageBox::Ok);
}

void ShowAttention(const QString& text, QWidget* parent) {
    Prompts::instance().message(parent, Prompts::Kind::Error, QStringLiteral("Attention"), text,
                                QMessageBox::Ok, QMessageBox::Ok);
}

// Yes is the default button, so a headless run answers true. Any result other than Yes counts as
// no.
bool AskYesNo(const QString& caption, const QString& text, QWidget* parent) {
    return Prompts::instance().message(parent, Prompts::Kind::Question, caption, text,
                                       QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Yes) == QMessageBox::Yes;
}

QMessageBox::StandardButton ScriptedPrompts::message(QWidget*, Kind kind, const QString& caption,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons,
                                                     QMessageBox::StandardButton defaultButton) {
    const Message m{kind, caption, text};
    messages << m;
    // Runs after the message is recorded and before the answer is taken, so the callback can
    // inspect messages or still queue an answer for this very call.
    if (onMessage) onMessage(m);
    // Answers are used up in order; once they run out, the default button is returned, as in a
    // headless run.
    return answers.isEmpty() ? defaultButton : answers.takeFirst();
}

QString ScriptedPrompts::openFileName(QWidget*, const QString& title, const QString&,
                                      const QString&) {
    fileDialogTitles << title;
    // With no file queued the result is empty, which looks like a cancelled dialog.
    return files.isEmpty() ? QString() : files.takeFirst();
}

QString ScriptedPrompts::saveFileName(QWidget*, const QString& title, const QString&,
                                      const QString&, const QString& defaultSuffix) {
    fileDialogTitles << title;
    QString f = files.isEmpty() ? QString() : files.takeFirst();
    // Imitates the real dialog's default suffix: "base" with suffix "db" becomes "base.db", while
    // "base.db" stays as it is. An empty name stays empty, so a scripted cancel is not turned into
    // a file name.
    if (!f.isEmpty() && !defaultSuffix.isEmpty() && !f.contains(QLatin1Char('.')))
        f += QLatin1Char('.') + defaultSuffix;
    return f;
}
