#pragma once

#include "CommandRouter.h"
#include "Responder.h"

#include <QStringList>
#include <QUuid>

// The application's end of the command chain in tests: responds to the given commands, enables them all and
// records each command performed as "id data" (its represented object, else its tag).
class RecordingResponder : public Pallesk::Responder {
public:
    explicit RecordingResponder(QStringList ids) : m_ids(std::move(ids))
    {
        Pallesk::CommandRouter::shared().setApplicationResponder(this);
    }
    ~RecordingResponder() override { Pallesk::CommandRouter::shared().setApplicationResponder(nullptr); }

    QStringList performed;

    [[nodiscard]] bool respondsToCommand(const QString& id) const override { return m_ids.contains(id); }
    void performCommand(const Pallesk::Command& command) override
    {
        const auto& object = command.representedObject;
        const auto text = object.metaType() == QMetaType::fromType<QUuid>()
                              ? object.toUuid().toString(QUuid::WithoutBraces)
                          : object.isValid() ? object.toString()
                                             : QString::number(command.tag);
        performed << command.id + ' ' + text;
    }

private:
    QStringList m_ids;
};
