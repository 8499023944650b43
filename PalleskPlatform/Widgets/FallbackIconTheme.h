#pragma once

namespace Pallesk {

// File and folder icons come from the desktop's icon theme. A machine without one (a bare X server, a
// minimal install) would show no file icons at all, so the program bundles a small theme of its own
// ("Pallesk": folders, the generic document, text, image, audio, video, archive, program, pipe, socket,
// device and link icons) and makes it the fallback that Qt asks when the desktop theme lacks a name.
namespace FallbackIconTheme {

inline constexpr const char* name = "Pallesk";

// Adds the bundled theme to the theme search paths and makes it the fallback theme (and the theme itself
// when the desktop names none). A fallback theme that the desktop names itself (other than the bare hicolor)
// is kept. Safe to call more than once; main thread.
void install();

} // namespace FallbackIconTheme

} // namespace Pallesk
