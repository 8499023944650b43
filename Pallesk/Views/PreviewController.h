#pragma once

#include "PreviewItem.h"

class QKeyEvent;

namespace Pallesk {

// What the preview window asks of the pane that controls it: the selected items and the keys typed into the
// window. A widget that implements it controls the window while it, or a widget inside it, has the focus.
class PreviewController {
public:
    virtual ~PreviewController() = default;

    [[nodiscard]] virtual int numberOfPreviewItems() = 0;
    [[nodiscard]] virtual PreviewItem previewItemAt(int index) = 0;
    // A key typed into the window, handed to the pane's current file view (arrows move the selection, Space
    // closes the window, Escape reaches the pane). Answers whether it was handled.
    virtual bool handlePreviewKey(QKeyEvent* event) = 0;
};

} // namespace Pallesk
