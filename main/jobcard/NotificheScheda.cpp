/*
 * Builds the texts and lookups behind the card's e-mails, printed notes and locked notes: control
 * texts and tags arrive through callbacks, rows through the open connection. The placeholder list
 * walks one fixed table of keys and controls, while the quick e-mail goes from its kind to the
 * recipient's row, the settings template and the token replacement. Absent rows and missing values
 * become empty strings, so composing goes on with blanks. The password check reads the settings
 * first and then hands the answer to the master-password verifier.
 */
#include "main/jobcard/NotificheScheda.h"
#include "main/jobcard/NomiControlli.h"

#include "main/frame/Operatori.h"
#include "main/notices/email/Segnaposti.h"
#include "platform/db/Connection.h"
#include "platform/types/TypedText.h"

namespace fx::jobcard {

namespace {

// The callers select by a single key, so the first row is the answer. The key made from the tag is
// bound to the ?, which keeps the tag out of the SQL text.
QString email(db::Connection& cn, const QString& sql, const QString& tag)
{
    auto rs = cn.openRecordset(sql, db::CursorType::ForwardOnly, {keyOfTag(tag)});
    if (rs->eof())
        return QString();
    const Value v = rs->value(QStringLiteral("Email"));
    return v.isMissing() ? QString() : v.toString();
}

} // namespace

const std::vector<CampoEmail>& campiModelloEmail()
{
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid. The order here is the order of the items CampiModelloEmail writes.
    static const std::vector<CampoEmail> campi{
        {email::chiavi::NumeroScheda, QString(nomi::txtNumScheda)},
        {email::chiavi::TipoApparecchio, QString(nomi::cboTipoApparecchio)},
        {email::chiavi::Marca, QString(nomi::cboMarca)},
        {email::chiavi::Modello, QString(nomi::txtModello)},
        {email::chiavi::Seriale, QString(nomi::txtSerialNumber)},
        {email::chiavi::DifettoSegnalato, QString(nomi::txtDifettoSegnalato)},
        {email::chiavi::CostoPreventivo, QString(nomi::txtCostoPreventivo)},
        {email::chiavi::DataIngresso, QString(nomi::txtDataIngresso)},
        {email::chiavi::DataRiconsegna, QString(nomi::txtDataRiconsegna)},
        {email::chiavi::DataRiparazione, QString(nomi::txtDataRiparazione)},
        {email::chiavi::StatoGenerale, QString(nomi::txtStatoGenerale)},
        {email::chiavi::StatoRiparazione, QString(nomi::cboStatoRip)},
        {email::chiavi::DescrizioneRiparazione, QString(nomi::txtDescrizioneRiparazione)},
        {email::chiavi::CostoAddebitato, QString(nomi::txtCostoAddebitato)},
        {email::chiavi::AccontoRiparazione, QString(nomi::txtAccontoRiparazione)},
        {email::chiavi::NoteInterne, QString(nomi::txtNoteInterne)},
        {email::chiavi::NoteStampa, QString(nomi::txtNoteStampa)},
        {email::chiavi::RifDocRic, QString(nomi::txtRifDocRic)},
        {email::chiavi::SerialNumber2, QString(nomi::txtSerialNumber2)},
        {email::chiavi::NoteSullaRiparazione, QString(nomi::txtNoteSullaRiparazione)},
        {email::chiavi::NomeCliente, QString(nomi::txtCliente_NomeCognome)},
        {email::chiavi::CellCliente, QString(nomi::txtCliente_NumeroTelefono)},
    };
    return campi;
}

QString CampiModelloEmail(const TestoControllo& testo, bool noteInterneBloccate)
{
    QString elenco;
    for (const CampoEmail& c : campiModelloEmail()) {
        // Stays empty for locked notes: neither branch below runs, yet the key is still written,
        // so the list keeps its 22 items.
        QString valore;
        // Sections count from zero: "3 - RIPARATO - Riparato - con ricambi" gives "Riparato" and
        // drops what follows a further " - ". Fewer than three parts give an empty value.
        if (c.chiave == email::chiavi::StatoRiparazione)
            valore = testo(c.controllo).section(QStringLiteral(" - "), 2, 2);
        else if (c.chiave != email::chiavi::NoteInterne || !noteInterneBloccate)
            valore = testo(c.controllo);
        if (!elenco.isEmpty())
            elenco += QStringLiteral("|,| ");
        elenco += c.chiave + QStringLiteral(" = ") + valore;
    }
    return elenco;
}

QString EmailCommittente(db::Connection& cn, const QString& tag)
{
    return email(cn, QStringLiteral("Select * From TCommittenti Where Codice = ?"), tag);
}

QString EmailCentroAssistenza(db::Connection& cn, const QString& tag)
{
    return email(cn, QStringLiteral("Select * From TCentriAss Where ID = ?"), tag);
}

EmailRapida ComponiEmail(
    db::Connection& cn, const QString& tipo, const TestoControllo& testo, const TestoControllo& tag, bool conPreventivo)
{
    EmailRapida e;
    // Stays empty for an unknown kind; then neither recipient nor template is read, but the
    // subject is still built.
    QString colonna;
    if (tipo == QLatin1String("cliente")) {
        e.destinatario
            = email(cn, QStringLiteral("Select * From TClienti Where ID = ?"), tag(QString(nomi::txtCliente_NomeCognome)));
        colonna = QStringLiteral("DefaultEmailCliente");
    } else if (tipo == QLatin1String("committente")) {
        e.destinatario = EmailCommittente(cn, tag(QString(nomi::txtCommittente)));
        colonna = QStringLiteral("DefaultEmailCommittente");
    } else if (tipo == QLatin1String("centroass")) {
        e.destinatario = EmailCentroAssistenza(cn, tag(QString(nomi::txtID_CentroAss)));
        colonna = QStringLiteral("DefaultEmailCentroAss");
    }
    if (!colonna.isEmpty()) {
        // With several settings rows, the one with the lowest ID supplies the template.
        auto rs = cn.openRecordset(QStringLiteral("Select * From TImpostazioni Order By ID"));
        if (!rs->eof()) {
            const Value v = rs->value(colonna);
            if (!v.isMissing())
                e.corpo = v.toString();
        }
    }
    // These tokens are a separate set from the placeholder keys: the card number is [NumScheda]
    // here and [NumeroScheda] there, so the latter stays in the body as written.
    const std::pair<const char*, QLatin1StringView> segni[]
        = {{"[NumScheda]", nomi::txtNumScheda}, {"[TipoApparecchio]", nomi::cboTipoApparecchio}, {"[Marca]", nomi::cboMarca},
            {"[Modello]", nomi::txtModello}, {"[Seriale]", nomi::txtSerialNumber},
            {"[DifettoSegnalato]", nomi::txtDifettoSegnalato}, {"[CostoPreventivo]", nomi::txtCostoPreventivo}};
    for (const auto& [segno, controllo] : segni)
        if (conPreventivo || controllo != nomi::txtCostoPreventivo)
            e.corpo.replace(QString::fromLatin1(segno), testo(QString(controllo)), Qt::CaseSensitive);
    e.oggetto = testo(QString(nomi::cboTipoApparecchio)) + u' ' + testo(QString(nomi::cboMarca)) + u' '
        + testo(QString(nomi::txtModello));
    return e;
}

QString NoteConAppCortesia(const QString& note, const QString& marcaModello, const QString& seriale, const QString& statoGenerale)
{
    const qsizetype p = note.indexOf(MarcatoreAppCortesia, 0, Qt::CaseSensitive);
    // left(p) keeps the line break that stood before the earlier line, so a new one is added just
    // when the marker is absent: "N" becomes "N\r\n" before the line is appended.
    QString out = p < 0 ? note + QStringLiteral("\r\n") : note.left(p);
    return out + MarcatoreAppCortesia + QStringLiteral(": ") + marcaModello + QStringLiteral(" SN: ") + seriale
        + QStringLiteral(" Stato: ") + statoGenerale;
}

bool PasswordNoteInterne(db::Connection& cn, const QString& risposta)
{
    auto rs = cn.openRecordset(QStringLiteral("Select PasswordProtezione From TImpostazioni Order By ID"));
    // Null is turned away here; an empty stored password goes on to the verifier, where an empty
    // answer matches it.
    if (rs->eof() || rs->value(QStringLiteral("PasswordProtezione")).isNull())
        return false;
    // Releases the recordset before the check, which can write to the same settings row when it
    // replaces a plain password with its hash.
    rs.reset();
    return frame::VerificaPasswordMaster(cn, risposta);
}

} // namespace fx::jobcard
