#pragma once

class QWidget;

namespace Pallesk {

// The band at the top of a side panel where its title sits. On the desktops we run on, the window's title
// bar does not reach over the content, so the band is a header row of its own: one fixed height, shared by
// every panel that pins its title here, so titles line up whichever panel shows.
inline constexpr int titlebarStripHeight = 38;
// Room kept free at the trailing end of the band.
inline constexpr int titlebarStripTrailingRoom = 52;

// Places view (a title label) in the band at the top of container: centred vertically in it, its leading
// edge leadingInset from the container's leading edge and its trailing edge titlebarStripTrailingRoom
// inside the container's trailing edge. The band is the first item of the container's vertical box layout
// (one is made when the container has none), so what the container lays out afterwards starts below it.
void pinToTitlebarStrip(QWidget* view, int leadingInset, QWidget* container);

} // namespace Pallesk
