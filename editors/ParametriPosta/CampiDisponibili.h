#pragma once
// The placeholders a template may hold, as the templates window lists them: its own label
// beside each key that the job card hands to the e-mail window. The keys are the job
// card's (jobcard::campiModelloEmail), found by the card's control that gives the value,
// so the two lists cannot drift apart.
#include <QString>
#include <vector>

namespace fx::editors::posta {

struct CampoDisponibile {
    QString etichetta; // "N.Scheda"
    QString segnaposto; // "[NumeroScheda]"
};

// The 22 placeholders in the order of the list.
const std::vector<CampoDisponibile>& CampiDisponibili();

} // namespace fx::editors::posta
