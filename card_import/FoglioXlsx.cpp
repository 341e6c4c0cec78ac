/*
 * Adapts report::Workbook to the FoglioDiLavoro interface, so that the export can write a real
 * workbook without depending on that class.
 */
#include "card_import/FoglioXlsx.h"

#include "platform/report/Output.h"

namespace fx::cardimport {

namespace {

class FoglioXlsx : public FoglioDiLavoro {
public:
    FoglioXlsx(const QString& percorso, const QString& nomeFoglio) : cartella_(percorso, nomeFoglio) { }
    void larghezzaColonna(int colonna, double larghezza) override { cartella_.setColumnWidth(colonna, larghezza); }
    void scrivi(int riga, int colonna, const QString& testo) override { cartella_.writeText(riga, colonna, testo); }
    void chiudi() override { cartella_.close(); }

private:
    report::Workbook cartella_;
};

} // namespace

// Has the signature of ApriFoglio and can be handed to esportaPratiche directly; the caller owns
// the sheet.
std::unique_ptr<FoglioDiLavoro> apriFoglioXlsx(const QString& percorso, const QString& nomeFoglio)
{
    return std::make_unique<FoglioXlsx>(percorso, nomeFoglio);
}

} // namespace fx::cardimport
