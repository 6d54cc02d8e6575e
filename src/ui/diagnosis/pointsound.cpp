#include "diagnosis/pointsound.h"

#include <QDir>
#include <QSoundEffect>
#include <QUrl>

PointSound::PointSound(QObject* parent, const QString& file) : QObject(parent), m_file(file) {}

PointSound::~PointSound() = default;

void PointSound::Play() {
    // The file is looked up in the working folder of the moment, as every file of the program.
    const QUrl source = QUrl::fromLocalFile(QDir::current().absoluteFilePath(m_file));
    if (!m_effect) m_effect = new QSoundEffect(this);
    if (m_effect->source() != source) m_effect->setSource(source);
    // A sound that is still loading plays once it is loaded.
    m_effect->play();
}
