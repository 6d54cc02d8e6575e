#include "diagnosis/pointsound.h"
#include "base/programfolder.h"

#include <QDir>
#include <QSoundEffect>
#include <QUrl>

PointSound::PointSound(QObject* parent, const QString& file) : QObject(parent), m_file(file) {}

PointSound::~PointSound() = default;

QString PointSound::file() const {
    // The working folder of the moment first, then the program's folder.
    return ProgramFolder::locate(m_file);
}

void PointSound::Play() {
    const QUrl source = QUrl::fromLocalFile(file());
    if (!m_effect) m_effect = new QSoundEffect(this);
    if (m_effect->source() != source) m_effect->setSource(source);
    // A sound that is still loading plays once it is loaded.
    m_effect->play();
}
