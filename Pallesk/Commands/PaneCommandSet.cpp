/*
 * Keeps the registered command sets in one list, in order of registration, with unique names and
 * lower-case scheme and kind.
 */
#include "PaneCommandSet.h"

namespace Pallesk::PaneCommandSets {

namespace {

QList<Registration>& registrations()
{
    static QList<Registration> list;
    return list;
}

} // namespace

void add(Registration registration)
{
    // Registering a name again moves it to the end of the list.
    remove(registration.name);
    registration.scheme = registration.scheme.toLower();
    registration.kind = registration.kind.toLower();
    registrations().append(std::move(registration));
}

void remove(const QString& name)
{
    registrations().removeIf([&](const Registration& registration) { return registration.name == name; });
}

QList<Registration> registered()
{
    return registrations();
}

} // namespace Pallesk::PaneCommandSets
