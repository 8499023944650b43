#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace Pallesk {

// The S3-compatible services that the connect sheet offers, with what it fills in for each. The services'
// domains are settings ("S3ServiceDomainR2", "S3ServiceDomainB2", "S3ServiceDomainWasabi",
// "S3ServiceDomainSpaces").
class S3Service {
public:
    enum class Case { amazon, cloudflareR2, backblazeB2, wasabi, digitalOceanSpaces, other };

    constexpr S3Service(Case value) : m_case(value) {} // NOLINT(google-explicit-constructor)

    [[nodiscard]] static QList<S3Service> allCases();
    [[nodiscard]] static std::optional<S3Service> fromRawValue(const QString& rawValue);
    // The service an endpoint text belongs to.
    [[nodiscard]] static S3Service forEndpoint(const std::optional<QString>& endpointText);

    [[nodiscard]] Case value() const { return m_case; }
    [[nodiscard]] QString rawValue() const;
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] std::optional<QString> defaultRegion() const;
    [[nodiscard]] std::optional<QString> fixedRegion() const;
    [[nodiscard]] QString regionPlaceholder() const;
    [[nodiscard]] bool endpointFollowsRegion() const;
    [[nodiscard]] std::optional<QString> endpoint(const QString& region) const;
    [[nodiscard]] bool needsEndpoint() const;
    [[nodiscard]] QString endpointPlaceholder() const;

    friend bool operator==(S3Service a, S3Service b) { return a.m_case == b.m_case; }

private:
    Case m_case;
};

} // namespace Pallesk
