#pragma once
// The progress window of the schema upgrade, shown while the steps run.
#include <QWidget>

class QGroupBox;
class QLabel;
class QPlainTextEdit;

namespace fx::frame {

class frmInformativa : public QWidget {
    Q_OBJECT
public:
    explicit frmInformativa(QWidget* parent = nullptr);

    QLabel* lblTitoloProcedura;
    QGroupBox* Frame1;
    QLabel* lblOpComplete;
    QLabel* lblOperazioneInCorso;
    QPlainTextEdit* txtLavoriCompletati;
};

} // namespace fx::frame
