#include "S3ListingPages.h"

#include "S3Error.h"

namespace Pallesk {

void S3ListingPages::note(const QString& key, const QString& versionID)
{
    const QByteArray bytes = key.toUtf8();
    if (!m_hasKey || bytes > m_greatestKey) {
        m_hasKey = true;
        m_greatestKey = bytes;
        m_versionsOfGreatestKey = {versionID};
        m_pageBroughtNews = true;
    } else if (bytes == m_greatestKey && !m_versionsOfGreatestKey.contains(versionID)) {
        m_versionsOfGreatestKey.insert(versionID);
        m_pageBroughtNews = true;
    }
}

void S3ListingPages::follow(const QString& token, int status)
{
    if (m_tokens.contains(token))
        throw S3Error::requestFailed(status, std::nullopt,
                                     QStringLiteral("S3 sent the same listing page twice."));
    // A listing that moves on never comes back to an earlier token, so only the tokens since the last news
    // are kept: a listing that goes round returns without news, and its memory stays bounded whatever the
    // number of pages.
    if (m_pageBroughtNews)
        m_tokens.clear();
    m_tokens.insert(token);
    m_pagesWithoutNews = m_pageBroughtNews ? 0 : m_pagesWithoutNews + 1;
    m_pageBroughtNews = false;
    if (m_pagesWithoutNews > pagesWithoutNews)
        throw S3Error::requestFailed(status, std::nullopt,
                                     QStringLiteral("S3 kept sending listing pages that held nothing new."));
}

} // namespace Pallesk
