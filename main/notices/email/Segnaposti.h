#pragma once
// The placeholders an e-mail template may hold: the key the job card puts its value in for,
// and the label the templates window lists it under. The card hands over every key and the
// templates window lists every one, both from here.
#include <QString>
#include <vector>

namespace fx::email {

namespace chiavi {
inline const QString NumeroScheda = QStringLiteral("[NumeroScheda]");
inline const QString TipoApparecchio = QStringLiteral("[TipoApparecchio]");
inline const QString Marca = QStringLiteral("[Marca]");
inline const QString Modello = QStringLiteral("[Modello]");
inline const QString Seriale = QStringLiteral("[Seriale]");
inline const QString DifettoSegnalato = QStringLiteral("[DifettoSegnalato]");
inline const QString CostoPreventivo = QStringLiteral("[CostoPreventivo]");
inline const QString DataIngresso = QStringLiteral("[DataIngresso]");
inline const QString DataRiconsegna = QStringLiteral("[DataRiconsegna]");
inline const QString DataRiparazione = QStringLiteral("[DataRiparazione]");
inline const QString StatoGenerale = QStringLiteral("[StatoGenerale]");
inline const QString StatoRiparazione = QStringLiteral("[StatoRiparazione]");
inline const QString DescrizioneRiparazione = QStringLiteral("[DescrizioneRiparazione]");
inline const QString CostoAddebitato = QStringLiteral("[CostoAddebitato]");
inline const QString AccontoRiparazione = QStringLiteral("[AccontoRiparazione]");
inline const QString NoteInterne = QStringLiteral("[NoteInterne]");
inline const QString NoteStampa = QStringLiteral("[NoteStampa]");
inline const QString RifDocRic = QStringLiteral("[RifDocRic]");
inline const QString SerialNumber2 = QStringLiteral("[SerialNumber2]");
inline const QString NoteSullaRiparazione = QStringLiteral("[NoteSullaRiparazione]");
inline const QString NomeCliente = QStringLiteral("[NomeCliente]");
inline const QString CellCliente = QStringLiteral("[CellCliente]");
} // namespace chiavi

struct Segnaposto {
    QString etichetta; // "N.Scheda"
    QString chiave; // "[NumeroScheda]"
};

// The 22 placeholders in the order of the templates window's list.
const std::vector<Segnaposto>& segnaposti();

} // namespace fx::email
