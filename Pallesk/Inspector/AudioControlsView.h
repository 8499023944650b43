#pragma once

#include <QMediaPlayer>
#include <QPointer>
#include <QWidget>

class QLabel;

class QSlider;
class QToolButton;

namespace Pallesk {

// The transport controls of the inspector's player, one 44-pixel row: play/pause, the position and the time.
// Playback starts only from here.
class AudioControlsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 44;

    explicit AudioControlsView(QWidget* parent = nullptr);

    // Follows and drives player; none detaches.
    void setPlayer(QMediaPlayer* player);
    [[nodiscard]] QMediaPlayer* player() const { return m_player; }
    [[nodiscard]] QToolButton* playButton() const { return m_playButton; }

private:
    void updateState();
    void updatePosition();

    QPointer<QMediaPlayer> m_player;
    QToolButton* m_playButton;
    QSlider* m_slider;
    QLabel* m_timeLabel;
    QList<QMetaObject::Connection> m_connections;
};

} // namespace Pallesk
