#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;

// The internal-error dialog: the message with its location code, "Send bug" (a mail to
// support through the desktop's mail client), "OK" and "Copy to clipboard".
class dlg_error_ex : public QDialog {
    Q_OBJECT
  public:
    static constexpr int result_ok = 1;
    static constexpr int result_send_bug = 1112;
    static constexpr int result_copy = 1108;

    explicit dlg_error_ex(const QString& message, QWidget* parent = nullptr);

  private:
    QString message_;
};

// The continue dialog of an ordinary error during a run: "Continue" (also Escape and the
// close box), "Abort", and a check box that silences the later ones.
class dlg_error_continue : public QDialog {
    Q_OBJECT
  public:
    static constexpr int result_abort = 1;
    static constexpr int result_continue = 2;

    explicit dlg_error_continue(const QString& message, QWidget* parent = nullptr);

    bool do_not_show() const noexcept { return do_not_show_; }

    void reject() override;

  private:
    bool do_not_show_ = false;
};

// The owner of a dialog shown during a run: the window that is active, else the wizard.
QWidget* wizard_dialog_owner();
