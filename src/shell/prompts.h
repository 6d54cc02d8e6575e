#pragma once
// Message boxes and file dialogs go through one service, so that tests can answer them
// without a person. The default shows the real Qt dialogs; on a platform without a screen
// (offscreen, minimal) nobody can answer, so it prints the message to stderr and takes the
// default button instead of waiting forever.
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class Prompts {
public:
    enum class Kind { Plain, Information, Warning, Error, Question };

    struct Message {
        Kind kind;
        QString caption;
        QString text;
    };

    virtual ~Prompts() = default;

    virtual QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& caption,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    // Returns the chosen file, or "" when cancelled.
    virtual QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                                 const QString& filter);
    virtual QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                                 const QString& filter, const QString& defaultSuffix);

    static Prompts& instance();
    // Installs another service (tests); nullptr restores the default. Not owned.
    static void install(Prompts* p);

    static bool headless();
};

// The application's title, used as the caption of plain messages.
QString applicationTitle();

// Plain message with the application's title and an OK button.
void ShowMessage(const QString& text, QWidget* parent = nullptr);
// "Attention" box with an error icon and OK (failed checks in dialogs).
void ShowAttention(const QString& text, QWidget* parent = nullptr);
// Question with Yes and No; true on Yes.
bool AskYesNo(const QString& caption, const QString& text, QWidget* parent = nullptr);

// A service that answers from a script and records every message (tests).
class ScriptedPrompts : public Prompts {
public:
    QMessageBox::StandardButton message(QWidget* parent, Kind kind, const QString& caption,
                                        const QString& text, QMessageBox::StandardButtons buttons,
                                        QMessageBox::StandardButton defaultButton) override;
    QString openFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter) override;
    QString saveFileName(QWidget* parent, const QString& title, const QString& dir,
                         const QString& filter, const QString& defaultSuffix) override;

    QList<Message> messages;
    QList<QMessageBox::StandardButton> answers; // taken in order; default button when empty
    QStringList files;                          // file dialog answers in order; "" = cancel
    QStringList fileDialogTitles;
    std::function<void(const Message&)> onMessage; // runs inside the box, before it answers
};
