// A small window-modal dialog with one number field, opened without
// blocking the event loop. The field takes digits only, up to a length.
#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

class ZahlDialog : public QDialog {
    Q_OBJECT
  public:
    // `annehmen` decides whether the field's text may close the dialog; a
    // refused text is replaced by the last accepted value, marked in the field.
    ZahlDialog(QWidget* context, const QString& titel, const QString& beschriftung,
               const QString& text, int laenge, const QString& okText, const QString& abbrechenText,
               bool okZuerst, std::function<bool(const QString&)> annehmen = {});

    QLineEdit* feld() const { return feld_; }
    QPushButton* okKnopf() const { return ok_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }

    // Opens the dialog and ends with the field's text after "ok", or with
    // nothing after cancelling or Escape. The dialog deletes itself afterwards.
    static QCoro::Task<std::optional<QString>> frage(ZahlDialog* dialog);

    void accept() override;

  private:
    QLineEdit* feld_;
    QPushButton* ok_;
    QPushButton* abbrechen_;
    std::function<bool(const QString&)> annehmen_;
    QString letzterGueltiger_;
};
