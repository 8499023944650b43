/*
 * Runs one delayed folder query at a time. start() arms a timer, runQuery() sends the words to a
 * worker, and the completion calls the handler. m_generation ties these together: stop() raises
 * it, so a completion that still arrives for an older query is dropped.
 */
#include "SpotlightFolderSearch.h"

namespace Pallesk {

SpotlightFolderSearch::SpotlightFolderSearch(std::shared_ptr<FolderIndexContents> index, QObject* parent)
    : QObject(parent), m_index(std::move(index))
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(startDelay);
    connect(&m_delay, &QTimer::timeout, this, &SpotlightFolderSearch::runQuery);
}

SpotlightFolderSearch::~SpotlightFolderSearch()
{
    stop();
}

QStringList SpotlightFolderSearch::words(const QString& text)
{
    // "  New  york " gives "New" and "york"; runs of spaces add no empty words.
    QStringList found;
    QString word;
    for (const QChar character : text) {
        if (character.isSpace()) {
            if (!word.isEmpty())
                found.append(std::exchange(word, {}));
        } else {
            word.append(character);
        }
    }
    if (!word.isEmpty())
        found.append(word);
    return found;
}

void SpotlightFolderSearch::start(const QString& text, ResultHandler onResults)
{
    // Comes before the word check, so clearing the text also ends the previous search.
    stop();
    m_words = words(text);
    if (m_words.isEmpty())
        return;
    m_onResults = std::move(onResults);
    m_delay.start();
}

void SpotlightFolderSearch::stop()
{
    m_delay.stop();
    ++m_generation;
    m_query.cancel();
    m_query = {};
    m_onResults = nullptr;
}

void SpotlightFolderSearch::runQuery()
{
    const quint64 generation = m_generation;
    // The worker gets its own copies of the index pointer and the words, and so touches no member
    // of this object.
    m_query = Jobs::run(
        this, [index = m_index, words = m_words] { return index->folders(words, resultLimit); },
        [this, generation](JobResult<QStringList>& result) {
            if (generation != m_generation)
                return;
            m_query = {};
            // Moved out before the call, so the handler may itself call start() or stop() without
            // destroying the function being run.
            auto onResults = std::exchange(m_onResults, nullptr);
            if (result.hasValue() && onResults)
                onResults(result.get());
        });
}

} // namespace Pallesk
