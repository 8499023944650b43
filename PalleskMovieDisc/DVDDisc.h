#pragma once

#include "DVDTitle.h"

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// What the inspector shows of a DVD-Video folder (one holding VIDEO_TS/VIDEO_TS.IFO). Only the information
// files are read (VIDEO_TS.IFO and one VTS_nn_0.IFO per title set, or their .BUP backups), never the video.
struct DVDDisc {
    // The titles read from the title table.
    int titleCount = 0;
    // The longest title, of equally long ones the one with more chapters, else the first.
    std::optional<DVDTitle> mainFeature;
    // Titles of 60 s or more, one per title set and rounded duration, not the main feature's; at most 20, in
    // title order.
    QList<DVDTitle> extras;

    // Whether the folder holds a DVD-Video structure: VIDEO_TS with its VIDEO_TS.IFO (in any letter case).
    // Blocking.
    [[nodiscard]] static bool containsVideoTS(const QString& folderPath);
    // Reads the disc's titles at rootPath (the folder holding VIDEO_TS). None when neither VIDEO_TS.IFO nor
    // VIDEO_TS.BUP gives a title table; a damaged title set only leaves its titles' facts out. Blocking.
    [[nodiscard]] static std::optional<DVDDisc> read(const QString& rootPath);

    // Every title of the disc's title table with its title set's facts, in table order; none as for read().
    [[nodiscard]] static std::optional<QList<DVDTitle>> readTitles(const QString& rootPath);
    // The path of the file named name in folder: that exact name, else the first entry that matches it when
    // letter case is ignored.
    [[nodiscard]] static std::optional<QString> findFile(const QString& name, const QString& folderPath);
    [[nodiscard]] static std::optional<DVDTitle> chooseMainFeature(const QList<DVDTitle>& titles);
    [[nodiscard]] static QList<DVDTitle> chooseExtras(const QList<DVDTitle>& titles,
                                                      const std::optional<DVDTitle>& mainFeature);

    friend bool operator==(const DVDDisc&, const DVDDisc&) = default;
};

} // namespace Pallesk
