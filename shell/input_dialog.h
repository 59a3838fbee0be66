#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class input_dialog_form;

// Asks for one line of text. Application-modal, shown without blocking,
// deleted when closed. Confirm hands the text on and closes; names the
// caller refused and texts holding a control character leave Confirm
// disabled, and the dialog says why.
class input_dialog : public QDialog
{
    Q_OBJECT

public:
    explicit input_dialog(QWidget *parent);
    ~input_dialog() override;

    // Texts that Confirm does not accept, compared with the typed text
    // without blanks at either end (the text it hands on); an empty one
    // among them refuses a text of blanks only as well.
    void set_refused_names(const QStringList &names);

signals:
    void input_content_signal_send(QString text);

private slots:
    void on_confirm_button_clicked();
    void on_cancel_button_clicked();

private:
    // The typed text without blanks at either end.
    QString entered_text() const;
    static bool holds_control_character(const QString &text);
    bool accepts(const QString &text) const;
    // Why the entered text is refused; empty when it is accepted or nothing
    // is typed.
    QString refusal(const QString &text) const;
    void update_confirm_button();

    input_dialog_form *ui;
    QStringList refused_names;
};
