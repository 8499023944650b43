#pragma once

#include "AudioCDImport.h"
#include "AudioCDInfo.h"
#include "AudioCDVolume.h"
#include "AudioFileFormat.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Pallesk {

class AudioCDInfoStore;
class Defaults;

// The sheet that confirms an import of a CD or some of its tracks: the album (cover, title, artist, number
// of tracks and playing time), the format, the destination folder and the artist and album folders. Opening
// it shows what the store holds and, with lookups on and no release known, looks the disc up (a spinner
// meanwhile; a late answer updates the header and the notes, and its cover replaces the drive's icon). The
// choices are kept in "ImportCDFormat" (when the format changes), "ImportCDDestination" and
// "ImportCDUsesArtistAndAlbumFolders" (on Import). Import builds the AudioCDImport, hands it to start
// (AudioCDImport::start unless a test puts its own) and closes; Cancel closes. Window-modal; main thread.
class ImportAudioCDViewController : public QDialog {
    Q_OBJECT
public:
    static inline const QString formatKey = QStringLiteral("ImportCDFormat");
    static inline const QString destinationKey = QStringLiteral("ImportCDDestination");
    static inline const QString usesFoldersKey = QStringLiteral("ImportCDUsesArtistAndAlbumFolders");

    ImportAudioCDViewController(AudioCDVolume volume, std::optional<QSet<int>> trackNumbers, QWidget* parent,
                                AudioCDInfoStore* store = nullptr, Defaults* defaults = nullptr);
    ~ImportAudioCDViewController() override;

    // Receives the import when Import is pressed.
    std::function<void(const AudioCDImport&)> start = [](const AudioCDImport& import) { import.start(); };

    [[nodiscard]] const AudioCDVolume& volume() const { return m_volume; }
    [[nodiscard]] const std::optional<QSet<int>>& trackNumbers() const { return m_trackNumbers; }
    [[nodiscard]] const AudioCDInfo& info() const { return m_info; }
    [[nodiscard]] AudioFileFormat selectedFormat() const;
    [[nodiscard]] bool isLookingUp() const { return m_isLookingUp; }
    // The folder offered when none is stored (or the stored one is gone): Music, else home.
    [[nodiscard]] static QString defaultDestination();

    // The controls, for tests.
    [[nodiscard]] QLabel* coverView() const { return m_coverView; }
    [[nodiscard]] QLabel* titleLabel() const { return m_titleLabel; }
    [[nodiscard]] QLabel* subtitleLabel() const { return m_subtitleLabel; }
    [[nodiscard]] QWidget* lookupIndicator() const { return m_lookupIndicator; }
    [[nodiscard]] QComboBox* formatPopUp() const { return m_formatPopUp; }
    [[nodiscard]] QLineEdit* destinationControl() const { return m_destinationControl; }
    [[nodiscard]] QPushButton* chooseButton() const { return m_chooseButton; }
    [[nodiscard]] QCheckBox* foldersCheckbox() const { return m_foldersCheckbox; }
    [[nodiscard]] QLabel* formatNoteLabel() const { return m_formatNoteLabel; }
    [[nodiscard]] QLabel* sourceNoteLabel() const { return m_sourceNoteLabel; }
    [[nodiscard]] QPushButton* importButton() const { return m_importButton; }

    // The header's texts for an import (title, subtitle).
    [[nodiscard]] static QString titleText(const AudioCDImport& import);
    [[nodiscard]] static QString subtitleText(const AudioCDImport& import);

    // Closing drops a lookup's late answer (the store's lookup goes on).
    void done(int result) override;

public Q_SLOTS:
    void formatChanged();
    void importCD();
    void chooseDestination();

private:
    void configureControls();
    void layoutControls();
    void updateHeader();
    void updateNotes();
    void startLookup();
    [[nodiscard]] AudioCDImport makeImport() const;

    AudioCDVolume m_volume;
    std::optional<QSet<int>> m_trackNumbers;
    AudioCDInfoStore& m_store;
    Defaults& m_defaults;
    AudioCDInfo m_info;
    bool m_isLookingUp = false;
    // Answers of a lookup are delivered to it; deleting it drops a late one.
    QObject* m_lookupReceiver = nullptr;

    QLabel* m_coverView = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_subtitleLabel = nullptr;
    QWidget* m_lookupIndicator = nullptr;
    QComboBox* m_formatPopUp = nullptr;
    QLineEdit* m_destinationControl = nullptr;
    QPushButton* m_chooseButton = nullptr;
    QCheckBox* m_foldersCheckbox = nullptr;
    QLabel* m_formatNoteLabel = nullptr;
    QLabel* m_sourceNoteLabel = nullptr;
    QPushButton* m_importButton = nullptr;
};

} // namespace Pallesk
