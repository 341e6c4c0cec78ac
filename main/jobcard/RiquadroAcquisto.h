#pragma once
// The intake tab's frame "Dati di Acquisto": the purchase document's kind, number and date,
// with its attachment slot; leaving the number or the date checks the receipt against the
// other cards.
#include <QObject>
#include <QString>
#include <array>

class QLineEdit;
class QRadioButton;

namespace fx::ui {
class Form;
}

namespace fx::jobcard {

class SchedaAperta;
class SlotAllegato;

class RiquadroAcquisto : public QObject {
    Q_OBJECT
public:
    // The frame made as a group of the form f.
    explicit RiquadroAcquisto(ui::Form& f);

    // The purchase document's kind as the card keeps it: "S", "F" or "N".
    QString tipoDocumento() const;
    void setTipoDocumento(const QString& tipo);

    std::array<QRadioButton*, 3> optTipoDocumento;
    QLineEdit* txtNumeroDocumento;
    QLineEdit* txtDataDocAcquisto;
    // Slot 3.
    SlotAllegato* allegato;

    // The handlers of the frame's controls, over the card s.
    void collega(SchedaAperta& s);
    void ControllaScontrino();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    SchedaAperta* scheda_ = nullptr;
};

} // namespace fx::jobcard
