/*
 * Reads single values out of received JSON records and checks them against the limits of the
 * database column they are meant for. A malformed field raises CampoNonValido, a value too large
 * for its column ValoreNonConservabile, whose error number recordRifiutato() recognises. Both
 * carry an Italian text that names the field.
 */
#include "web_sync/ValoriJson.h"

#include "platform/db/ValueLimits.h"
#include "platform/schema/LimitiValori.h"
#include "platform/types/ItalianFormat.h"

#include <nlohmann/json.hpp>

namespace fx::websync {

// An empty campo means that the record itself is not an object; an empty motivo means that the
// field holds an object or an array.
CampoNonValido::CampoNonValido(const QString& campo, const QString& motivo)
    : Error(Error::Generic, QStringLiteral("FixoraWeb"),
        campo.isEmpty() ? QStringLiteral("il record non è un oggetto")
                        : QStringLiteral("il campo ") + campo + u' '
                + (motivo.isEmpty() ? QStringLiteral("non è un valore semplice") : motivo))
{
}

// A missing key and a JSON null both give nullptr. The pointer leads into record and is valid only
// while that stays alive and unchanged.
const nlohmann::json* valoreScalare(const nlohmann::json& record, const char* chiave)
{
    if (!record.is_object())
        throw CampoNonValido(QString());
    const auto it = record.find(chiave);
    if (it == record.end() || it->is_null())
        return nullptr;
    if (it->is_structured())
        throw CampoNonValido(QString::fromLatin1(chiave));
    if (it->is_string() && it->get_ref<const std::string&>().find('\0') != std::string::npos)
        throw CampoNonValido(QString::fromLatin1(chiave),
            QStringLiteral("contiene il carattere nullo (codice 0), che il database non può conservare"));
    return &*it;
}

// Strings are taken directly because dump() would add quotes and escapes; true becomes "true" and
// 12 becomes "12".
QString testoScalare(const nlohmann::json& valore)
{
    // A scalar's dump has no depth to walk.
    return valore.is_string() ? QString::fromStdString(valore.get<std::string>()) : QString::fromStdString(valore.dump());
}

namespace {

QString motivo(const db::ColumnLimits& limiti, const Value& valore)
{
    const QString campo = QStringLiteral("del campo %1 (tabella %2)").arg(limiti.column, limiti.table);
    if (limiti.kind == db::ColumnKind::Text)
        return QStringLiteral("il testo ricevuto (%1 caratteri) supera i %2 caratteri %3")
            .arg(valore.toString().size())
            .arg(limiti.size)
            .arg(campo);
    // Whole numbers are shown without decimals, others with up to four.
    const QString numero = valore.type() == Value::Type::Int ? italian::format(double(valore.toInt()), QStringLiteral("#,##0"))
                                                             : italian::format(valore.toDouble(), QStringLiteral("#,##0.####"));
    return QStringLiteral("il numero ricevuto (%1) è fuori dai limiti %2").arg(numero, campo);
}

} // namespace

ValoreNonConservabile::ValoreNonConservabile(const QString& tabella, const QString& colonna, const Value& valore)
    : db::DbError(db::ValueDoesNotFit, motivo(schema::limitiColonna(tabella, colonna), valore))
{
}

void controllaValore(const QString& tabella, const QString& colonna, const Value& valore)
{
    // An empty refusal means that the value fits.
    if (!schema::limitiColonna(tabella, colonna).refusal(valore).isEmpty())
        throw ValoreNonConservabile(tabella, colonna, valore);
}

bool recordRifiutato(const db::DbError& e)
{
    // Other database errors give false, so a lost connection is not taken for a bad record.
    return e.number() == db::ValueDoesNotFit;
}

} // namespace fx::websync
