/*
 * Checks that a part is found in a text whatever the case, accents or compatibility forms:
 * "STRASSE" is in "Straße", and an empty part is in "notes.txt". Spaces still count, so "note s"
 * isn't.
 */
#include "TextMatching.h"

#include <gtest/gtest.h>

using namespace Pallesk;

TEST(TextMatching, ContainmentIgnoresCaseDiacriticsAndCompatibilityForms)
{
    struct Case {
        const char* text;
        const char* part;
        bool contained;
    };
    const Case cases[] = {
        {"Résumé.pdf", "resume", true},
        {"RESUME.PDF", "résumé", true},
        {"Straße", "STRASSE", true},
        {"ﬁle.txt", "file", true},
        {"notes.txt", "", true},
        {"notes.txt", "note s", false},
        {"Ärger", "arg", true},
        {"photo.jpg", "png", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextMatching::localizedStandardContains(QString::fromUtf8(c.text), QString::fromUtf8(c.part)),
                  c.contained)
            << c.text << " / " << c.part;
    }
}
