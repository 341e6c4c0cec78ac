#pragma once
// The job list's device list, one group per principal or per service centre: each group
// on its own pages with its name, its cards, their count and the sum of their charged
// amounts. strTipoStampa ("Committente" or "CentroAssistenza") chooses the text of each
// card's second line: the repair description, or the reported defect.
#include "platform/report/Report.h"

namespace fx::joblist {

class rptListaAppCommittente : public fx::report::Report {
public:
    rptListaAppCommittente();

    QString strTipoStampa;

    // Designed height of the detail band, and with the second line wholly inside it.
    static constexpr fx::report::Twips AltezzaDettaglio = 500;
    static constexpr fx::report::Twips AltezzaDettaglioConDifetto = 520;

private:
    long long righe_ = 0; // rows of the statement
    long long stampate_ = 0; // detail rows formatted so far
    qint32 contaGruppo_ = 0;
    fx::Currency sommaGruppo_;
    bool ombreggiata_ = false;
};

} // namespace fx::joblist
