/*
 * Binds FFmpeg at run time: the shared libraries are loaded, each listed function is looked up by
 * name, and the filled table is kept for later callers.
 */
#include "FFmpegLibrary.h"

#include <QLibrary>

#include <array>
#include <memory>

namespace Pallesk {

namespace {

std::unique_ptr<FFmpegLibrary> loadFunctions()
{
    // These objects end with the function, but QLibrary's destructor doesn't unload, so the
    // resolved pointers stay valid.
    std::array<QLibrary, 4> libraries;
    libraries[0].setFileNameAndVersion(QStringLiteral("avutil"), LIBAVUTIL_VERSION_MAJOR);
    libraries[1].setFileNameAndVersion(QStringLiteral("swresample"), LIBSWRESAMPLE_VERSION_MAJOR);
    libraries[2].setFileNameAndVersion(QStringLiteral("avcodec"), LIBAVCODEC_VERSION_MAJOR);
    libraries[3].setFileNameAndVersion(QStringLiteral("avformat"), LIBAVFORMAT_VERSION_MAJOR);
    for (QLibrary& library : libraries) {
        if (!library.load())
            return nullptr;
    }
    // The first library that exports the name wins.
    const auto resolve = [&libraries](const char* name) -> QFunctionPointer {
        for (QLibrary& library : libraries) {
            if (const QFunctionPointer function = library.resolve(name))
                return function;
        }
        return nullptr;
    };
    auto functions = std::make_unique<FFmpegLibrary>();
    bool complete = true;
// One missing name turns complete false for good, and the whole table is then dropped.
#define PALLESK_FFMPEG_RESOLVE(name)                                                                         \
    functions->name = reinterpret_cast<decltype(&::name)>(resolve(#name));                                   \
    complete = complete && functions->name;
    PALLESK_FFMPEG_FUNCTIONS(PALLESK_FFMPEG_RESOLVE)
#undef PALLESK_FFMPEG_RESOLVE
    return complete ? std::move(functions) : nullptr;
}

} // namespace

const FFmpegLibrary* FFmpegLibrary::load()
{
    // A failed load is kept too: later calls return null without another try.
    static const std::unique_ptr<FFmpegLibrary> functions = loadFunctions();
    return functions.get();
}

} // namespace Pallesk
