#include "web_sync/ValoriJson.h"

#include <nlohmann/json.hpp>

namespace fx::websync {

CampoNonValido::CampoNonValido(const QString& campo)
    : Error(Error::Generic, QStringLiteral("FixoraWeb"),
        campo.isEmpty() ? QStringLiteral("il record non è un oggetto")
                        : QStringLiteral("il campo ") + campo + QStringLiteral(" non è un valore semplice"))
{
}

const nlohmann::json* valoreScalare(const nlohmann::json& record, const char* chiave)
{
    if (!record.is_object())
        throw CampoNonValido(QString());
    const auto it = record.find(chiave);
    if (it == record.end() || it->is_null())
        return nullptr;
    if (it->is_structured())
        throw CampoNonValido(QString::fromLatin1(chiave));
    return &*it;
}

QString testoScalare(const nlohmann::json& valore)
{
    // A scalar's dump has no depth to walk.
    return valore.is_string() ? QString::fromStdString(valore.get<std::string>()) : QString::fromStdString(valore.dump());
}

} // namespace fx::websync
