/*
 * Asks the user questions and returns the answers, through one replaceable service. The free
 * helpers such as AskYesNo fix the icon, the buttons and the default button, then call a virtual
 * method on whatever Prompts::instance() returns. The default service opens Qt dialogs, or on a
 * screenless platform answers at once without opening any. ScriptedPrompts overrides the same
 * virtual methods: it records each request, then takes the next answer from its lists. A
 * replacement must be passed to install() before the call it should answer.
 */
#include "shell/prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QSpacerItem>
#include <QStyle>
#include <cstdio>

namespace {
Prompts g_default;
// Null means that g_default answers.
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
// The pointer is kept as it is, so the service must outlive its installation; call
// install(nullptr) before destroying it.
void Prompts::install(Prompts* p) {
    g_current = p;
}

bool Prompts::headless() {
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}

QString applicationTitle() {
    // Not Qt's display name: on X11 Qt appends that to every window caption.
    return QCoreApplication::translate("Shell", "Velmora-PK");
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
        // On a screenless platform AskYesNo therefore returns true and AskDestructive false.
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
    // Must follow setWindowTitle, because the width is measured from the box's title, and precede
    // exec, which blocks until the box is answered.
    fitCaption(box);
    return QMessageBox::StandardButton(box.exec());
}

void Prompts::fitCaption(QMessageBox& box) {
    // The title bar's font is the window manager's; the application font with a bold face is
    // a fair measure of it. The buttons and the margins of the title bar need about as much
    // room again as three buttons' width.
    QFont title = box.font();
    title.setBold(true);
    const int buttons = box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box) * 4;
    // With a title bar 24 pixels high and a caption 200 wide this gives 200 + 96 + 24 = 320.
    const int wanted = QFontMetrics(title).horizontalAdvance(box.windowTitle()) + buttons + 24;
    // QMessageBox lays itself out again when shown and ignores a minimum width; a spacer in
    // its grid holds the width open.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

// Only builds the dialog; the caller owns it and runs it.
std::unique_ptr<QFileDialog> Prompts::makeFileDialog(QWidget* parent,
                                                     const FileDialogRequest& request) {
    auto dlg = std::make_unique<QFileDialog>(parent, request.title, request.preset, request.filter);
    if (request.kind == FileDialogRequest::Kind::Save) {
        dlg->setAcceptMode(QFileDialog::AcceptSave);
        dlg->setFileMode(QFileDialog::AnyFile);
    } else {
        dlg->setAcceptMode(QFileDialog::AcceptOpen);
        dlg->setFileMode(QFileDialog::ExistingFile);
    }
    dlg->setDefaultSuffix(request.defaultSuffix);
    // Qt's option is the negative one, hence the inversion: a request that leaves confirmOverwrite
    // at false gets no "replace?" question.
    dlg->setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    return dlg;
}

QString Prompts::fileName(QWidget* parent, const FileDialogRequest& request) {
    // Callers see the same empty name as after a cancel, so they need no separate case for a
    // screenless run.
    if (headless()) return {};
    const auto dlg = makeFileDialog(parent, request);
    if (dlg->exec() != QDialog::Accepted || dlg->selectedFiles().isEmpty()) return {};
    return dlg->selectedFiles().first();
}

// `login` is written only after the dialog is accepted; on every false return the caller's values
// are unchanged.
bool Prompts::serverLogin(QWidget* parent, ServerLogin& login, bool onServer) {
    if (headless()) return false;
    ServerDialog dialog(login, onServer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    login = dialog.login();
    return true;
}

// Not virtual: it and saveFileName only fill in a request and pass it to fileName, so a service
// that overrides fileName answers them too.
QString Prompts::openFileName(QWidget* parent, const QString& title, const QString& dir,
                              const QString& filter) {
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Open;
    r.title = title;
    r.preset = dir;
    r.filter = filter;
    return fileName(parent, r);
}

QString Prompts::saveFileName(QWidget* parent, const QString& title, const QString& dir,
                              const QString& filter, const QString& defaultSuffix) {
    // confirmOverwrite keeps its default of false, so a caller that must not replace an existing
    // file has to check the returned name itself.
    FileDialogRequest r;
    r.kind = FileDialogRequest::Kind::Save;
    r.title = title;
    r.preset = dir;
    r.filter = filter;
    r.defaultSuffix = defaultSuffix;
    return fileName(parent, r);
}

void ShowMessage(const QString& text, QWidget* parent) {
    Prompts::instance().message(parent, Prompts::Kind::Plain, applicationTitle(), text,
                                QMessageBox::Ok, QMessageBox::Ok);
}

void ShowAttention(const QString& text, QWidget* parent) {
    Prompts::instance().message(parent, Prompts::Kind::Error,
                                QCoreApplication::translate("Shell", "Attention"), text,
                                QMessageBox::Ok, QMessageBox::Ok);
}

bool AskYesNo(const QString& caption, const QString& text, QWidget* parent) {
    return Prompts::instance().message(parent, Prompts::Kind::Question, caption, text,
                                       QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::Yes) == QMessageBox::Yes;
}

bool AskDestructive(const QString& caption, const QString& text, QWidget* parent) {
    return Prompts::instance().message(parent, Prompts::Kind::Question, caption, text,
                                       QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No) == QMessageBox::Yes;
}

QMessageBox::StandardButton ScriptedPrompts::message(QWidget*, Kind kind, const QString& caption,
                                                     const QString& text,
                                                     QMessageBox::StandardButtons,
                                                     QMessageBox::StandardButton defaultButton) {
    const Message m{kind, caption, text, defaultButton};
    messages << m;
    // Runs after the message is recorded and before an answer is taken, so the callback can find
    // the message in `messages` and can still append to `answers` for this very box.
    if (onMessage) onMessage(m);
    return answers.isEmpty() ? defaultButton : answers.takeFirst();
}

QString ScriptedPrompts::fileName(QWidget*, const FileDialogRequest& request) {
    fileDialogTitles << request.title;
    fileRequests << request;
    QString f = files.isEmpty() ? QString() : files.takeFirst();
    // For a Save request with suffix "txt", "report" becomes "report.txt" while "report.csv"
    // stays. The empty name is left alone, since a suffix would turn a cancel into a chosen file.
    if (!f.isEmpty() && request.kind == FileDialogRequest::Kind::Save &&
        !request.defaultSuffix.isEmpty() && QFileInfo(f).suffix().isEmpty())
        f += QLatin1Char('.') + request.defaultSuffix;
    return f;
}

void Prompts::notice(QWidget* parent, Kind, const QString& caption, const QString& text) {
    if (headless()) {
        qWarning("%s: %s", qPrintable(caption), qPrintable(text));
        return;
    }
    // Allocated on the heap because show() returns at once and the box must outlive this call;
    // WA_DeleteOnClose frees it when the user closes it.
    auto* box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

bool ScriptedPrompts::serverLogin(QWidget*, ServerLogin& login, bool) {
    // Recorded before `login` is overwritten below, so the list holds what the caller passed in,
    // also when the call ends as cancelled.
    loginPresets << login;
    if (logins.isEmpty()) return false;
    login = logins.takeFirst();
    return true;
}

void ScriptedPrompts::notice(QWidget*, Kind kind, const QString& caption, const QString& text) {
    // defaultButton stays NoButton, and no entry of `answers` is used up, so notices do not shift
    // the scripted answers of later questions.
    const Message m{kind, caption, text};
    messages << m;
    if (onMessage) onMessage(m);
}

void ShowNotice(const QString& text, QWidget* parent) {
    Prompts::instance().notice(parent, Prompts::Kind::Warning, applicationTitle(), text);
}
