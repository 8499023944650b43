#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

namespace Pallesk {

// Follows the pages of one listing (continuation tokens, or version listing markers) for as long as they
// bring something. S3 lists keys in UTF-8 byte order and each page goes on after the one before, so a page
// that moves on holds a key or common prefix beyond every key of the pages before it (or, in a version
// listing, another version of the greatest key). A listing fails with S3Error::requestFailed when a token
// comes back a second time since the last page that brought something, or after more than pagesWithoutNews
// pages in a row that brought nothing new: a server that hands out a fresh token with every page would
// otherwise be followed for ever. What it keeps stays bounded, however many pages a listing has.
class S3ListingPages {
public:
    // Empty pages are rare but legal (a page can fall between keys the service skips); this many in a row
    // are not.
    static constexpr int pagesWithoutNews = 100;

    // Notes one key or common prefix of the current page; version listings name the version too.
    void note(const QString& key, const QString& versionID = {});
    // After the current page: the token of the next one, with the status of the page's answer. Throws
    // S3Error::requestFailed when the listing goes round or no longer moves on.
    void follow(const QString& token, int status);

private:
    bool m_hasKey = false;
    QByteArray m_greatestKey;
    QSet<QString> m_versionsOfGreatestKey;
    QSet<QString> m_tokens;
    bool m_pageBroughtNews = false;
    int m_pagesWithoutNews = 0;
};

} // namespace Pallesk
