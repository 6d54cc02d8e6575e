#pragma once
// The sound of a taken point: "izmer.wav" of the working folder (or, when it has none, of the
// program's folder), played without waiting for it to end. Without an audio device, or without
// the file, nothing is heard and nothing else happens: no message, no wait.
#include <QObject>
#include <QString>

class QSoundEffect;

class PointSound : public QObject {
    Q_OBJECT
public:
    explicit PointSound(QObject* parent = nullptr,
                        const QString& file = QStringLiteral("izmer.wav"));
    ~PointSound() override;

    // The file Play plays.
    QString file() const;

    // Starts playing the sound and returns at once; a sound still playing starts again.
    void Play();

    // The player, made at the first Play (nullptr before).
    QSoundEffect* effect() const { return m_effect; }

private:
    QString m_file;
    QSoundEffect* m_effect = nullptr;
};
