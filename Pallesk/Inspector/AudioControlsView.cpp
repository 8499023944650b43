/*
 * Ties a play button, a slider and a time label to a media player that it refers to but does not
 * own. The player's signals refresh the widgets, while clicks and drags act on whichever player is
 * current. setPlayer moves the signal connections over and then refreshes everything, so the row
 * matches the new player at once.
 */
#include "AudioControlsView.h"

#include "InspectorTexts.h"
#include "TransferViewStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace Pallesk {

AudioControlsView::AudioControlsView(QWidget* parent)
    : QWidget(parent), m_playButton(new QToolButton(this)), m_slider(new QSlider(Qt::Horizontal, this)),
      m_timeLabel(TransferViewStyle::makePlainLabel(this))
{
    setFixedHeight(height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(6);
    layout->addWidget(m_playButton);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_timeLabel);
    m_playButton->setAutoRaise(true);
    m_timeLabel->setFont(TransferViewStyle::smallFont());
    connect(m_playButton, &QToolButton::clicked, this, [this] {
        if (!m_player)
            return;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    // sliderMoved comes only from the user's dragging, so the setValue in updatePosition does not
    // cause a seek.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int position) {
        if (m_player)
            m_player->setPosition(position);
    });
    updateState();
    // Starts hidden; showing the row is up to its owner.
    hide();
}

void AudioControlsView::setPlayer(QMediaPlayer* player)
{
    // Otherwise a former player that is still alive would keep triggering updates.
    for (const auto& connection : m_connections)
        disconnect(connection);
    m_connections.clear();
    m_player = player;
    if (player) {
        m_connections
            << connect(player, &QMediaPlayer::playbackStateChanged, this, &AudioControlsView::updateState)
            << connect(player, &QMediaPlayer::positionChanged, this, &AudioControlsView::updatePosition)
            << connect(player, &QMediaPlayer::durationChanged, this, &AudioControlsView::updatePosition);
    }
    updateState();
    updatePosition();
}

void AudioControlsView::updateState()
{
    const bool playing = m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
    m_playButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    m_playButton->setAccessibleName(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    m_playButton->setEnabled(m_player);
}

void AudioControlsView::updatePosition()
{
    const qint64 duration = m_player ? m_player->duration() : 0;
    const qint64 position = m_player ? m_player->position() : 0;
    // Milliseconds are 64-bit but the slider takes int, so longer values stop at INT_MAX, about
    // 24.8 days.
    m_slider->setRange(0, int(std::min<qint64>(duration, INT_MAX)));
    // While the user holds the handle, playback must not pull it away.
    if (!m_slider->isSliderDown())
        m_slider->setValue(int(std::min<qint64>(position, INT_MAX)));
    m_timeLabel->setText(InspectorTexts::formattedDuration(double(position) / 1000) + QStringLiteral(" / ") +
                         InspectorTexts::formattedDuration(double(duration) / 1000));
}

} // namespace Pallesk
