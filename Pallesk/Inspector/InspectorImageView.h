#pragma once

#include <QImage>
#include <QWidget>

namespace Pallesk {

// A picture fitted into the view with its aspect kept and centred: thumbnails, cover art, PDF pages. Scaling
// up is a choice (thumbnails only scale down; pages and covers also up).
class InspectorImageView : public QWidget {
    Q_OBJECT
public:
    explicit InspectorImageView(QWidget* parent = nullptr);

    [[nodiscard]] const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    void setScalesUp(bool scalesUp);
    [[nodiscard]] bool scalesUp() const { return m_scalesUp; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_scalesUp = false;
};

} // namespace Pallesk
