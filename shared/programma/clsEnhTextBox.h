#pragma once
// The suite's common field behaviour for one text box: light yellow while focused,
// optional select-all on entry, Enter moves on like Tab, and on leaving the text is
// checked as a date ("Data") or a number ("Numero"), optionally formatted as an amount,
// and a mandatory field gets a placeholder instead of staying empty. Changed is raised
// when the text differs from the one found on entry.
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>

namespace fx::frame {

// What leaving a box leads to, worked out without a screen.
struct EnhTextLeave {
    QString message; // empty: no message box
    QString title;
    QString text; // the box's text afterwards
    QString oldVal; // aOldVal afterwards
    QString maskFormatCurrency; // afterwards
    bool refocus = false; // the box takes the focus back
    bool changed = false; // raise Changed
};

// `edited`: the text differs from the one the entry left (an amount passed through unedited
// is formatted keeping every decimal it holds).
EnhTextLeave enhTextOnLeave(const QString& datiValidi, const QString& text, bool obbligo, bool formatta, const QString& oldVal,
    const QString& maskFormatCurrency, bool edited = true);

class clsEnhTextBox : public QObject {
    Q_OBJECT
public:
    explicit clsEnhTextBox(QObject* parent = nullptr);

    QString aOldVal;
    QString maskFormatCurrency;

    bool Formatta() const { return formatta_; }
    void setFormatta(bool on) { formatta_ = on; }
    QLineEdit* ctl() const { return m_ctl; }
    void setCtl(QLineEdit* box);
    bool bSelAll() const { return selAll_; }
    void setBSelAll(bool on) { selAll_ = on; }
    bool bObbligo() const { return obbligo_; }
    void setBObbligo(bool on) { obbligo_ = on; }
    QString DatiValidi() const { return datiValidi_; }
    void setDatiValidi(const QString& kind) { datiValidi_ = kind; }
    QString Text() const;
    void setText(const QString& text);

    void SetProp(QLineEdit* aCtl, const QString& aDatiValidi, bool bObbligo, bool bSel);
    bool isNumber(const QString& Data) const;

signals:
    void Changed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void gotFocus();
    void lostFocus();

    QPointer<QLineEdit> m_ctl;
    bool formatta_ = false;
    bool selAll_ = false;
    bool obbligo_ = false;
    QString datiValidi_;
    QString entered_; // a number's text as the entry left it, without its thousands points
};

} // namespace fx::frame
