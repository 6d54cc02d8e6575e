#pragma once
// Message boxes and file dialogs go through one service, so that tests can answer them
// without a person. The default shows the real Qt dialogs; on a platform without a screen
// (offscreen, minimal) nobody can answer, so it prints the message to stderr and takes the
// default button instead of waiting forever.
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "db/serverdialog.h"

class QFileDialog;
class QWidget;

// What a command asks of a file dialog. The kind decides which names the dialog takes:
// Open takes only a file that exists; Save takes a new name as well (New base, Save as).
struct FileDialogRequest {
    enum class Kind { Open, Save };
    Kind kind = Kind::Open;
    QString title;
    QString preset; // the file name shown at first ("" = none)
    QString filter;
    QString defaultSuffix;         // added by the dialog to a name typed without one
    bool confirmOverwrite = false; // the dialog's own "replace?" question for an existing name
};

class Prompts {
public:
    enum class Kind { Plain, Information, Warning, Error, Question };

    struct Message {
        Kind kind;
        QString caption;
        QString text;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton; // what Enter answers
    };

    virtual ~Prompts() = default;

    virtual QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& caption,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    // A message that does not wait for its answer (the program goes on while it is shown).
    virtual void notice(QWidget* parent, Kind kind, const QString& caption, const QString& text);
    // Returns the chosen file, or "" when cancelled.
    virtual QString fileName(QWidget* parent, const FileDialogRequest& request);
    // An existing file.
    QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter);
    // A new or existing name; the dialog does not ask before an existing one is chosen.
    QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter, const QString& defaultSuffix);

    // The clinic's server to connect to (`login` comes filled with the last one); false when
    // cancelled. `onServer`: the program works on a server now.
    virtual bool serverLogin(QWidget* parent, ServerLogin& login, bool onServer);

    // The real dialog the default service shows for a request.
    static std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent,
                                                       const FileDialogRequest& request);

    static Prompts& instance();
    // Installs another service (tests); nullptr restores the default. Not owned.
    static void install(Prompts* p);

    static bool headless();
    // Widens a box so that the window manager has room for the whole caption beside the
    // title bar's buttons (a short question under a long caption is otherwise cut).
    static void fitCaption(QMessageBox& box);
};

// The application's title, used as the caption of plain messages.
QString applicationTitle();

// Plain message with the application's title and an OK button.
void ShowMessage(const QString& text, QWidget* parent = nullptr);
// "Attention" box with an error icon and OK (failed checks in dialogs).
void ShowAttention(const QString& text, QWidget* parent = nullptr);
// A warning with the application's title that stays up while the program goes on.
void ShowNotice(const QString& text, QWidget* parent = nullptr);
// Question with Yes and No; true on Yes. Enter answers Yes.
bool AskYesNo(const QString& caption, const QString& text, QWidget* parent = nullptr);
// Question before a command that throws data away (delete, cancel a diagnosis): Yes and No,
// true on Yes, and Enter answers No, so that a key pressed by habit loses nothing.
bool AskDestructive(const QString& caption, const QString& text, QWidget* parent = nullptr);

// A service that answers from a script and records every message (tests).
class ScriptedPrompts : public Prompts {
public:
    QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    // Answers like the dialog would after the scripted name was typed: a Save request adds
    // its default suffix to a name without one.
    QString fileName(QWidget* parent, const FileDialogRequest& request) override;
    // Recorded with the messages; nothing waits.
    void notice(QWidget* parent, Kind kind, const QString& caption, const QString& text) override;
    // The next of `logins`; none left: cancelled.
    bool serverLogin(QWidget* parent, ServerLogin& login, bool onServer) override;

    QList<Message> messages;
    QList<QMessageBox::StandardButton> answers; // taken in order; default button when empty
    QStringList files;                          // file dialog answers in order; "" = cancel
    QStringList fileDialogTitles;
    QList<FileDialogRequest> fileRequests;         // every file dialog asked for, in order
    std::function<void(const Message&)> onMessage; // runs inside the box, before it answers
    QList<ServerLogin> logins;                     // server dialog answers in order
    QList<ServerLogin> loginPresets;               // what each server dialog showed first
};
