/*
 * Checks a typed name as it changes and sends it out when confirmed. Each edit, and each new list
 * of refused names, goes through update_confirm_button, which sets the button and the reason label
 * from the same trimmed text that Confirm later emits.
 */
#include "shell/input_dialog.h"

#include "shell/input_dialog_form.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

input_dialog::input_dialog(QWidget *parent) : QDialog(parent), ui(new input_dialog_form)
{
    ui->setup_ui(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // The dialog destroys itself after closing, so it must be created with new and not be used by
    // the caller afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    connect(ui->content_text_edit, &QLineEdit::textChanged, this, &input_dialog::update_confirm_button);
}

input_dialog::~input_dialog()
{
    delete ui;
}

void input_dialog::set_refused_names(const QStringList &names)
{
    // Text may already be in the field when the list arrives, so it is judged again at once.
    refused_names = names;
    update_confirm_button();
}

// Blanks around a name would store another name that looks the same.
QString input_dialog::entered_text() const
{
    return ui->content_text_edit->text().trimmed();
}

// A line break or another control character would be stored with the name
// and break the lines it is listed on.
bool input_dialog::holds_control_character(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar ch) {
        // Tab and newline are in the control category; U+2028 and U+2029 have categories of their
        // own and need the other two tests.
        const QChar::Category category = ch.category();
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}

bool input_dialog::accepts(const QString &text) const
{
    // The comparison is case-sensitive: refusing \"Default\" still lets \"default\" through.
    return !refused_names.contains(text) && !holds_control_character(text);
}

QString input_dialog::refusal(const QString &text) const
{
    // Looks at the untrimmed field, so an untouched one shows no reason, while three blanks, where
    // an empty name is refused, give \"Name is blank\".
    if (accepts(text) || ui->content_text_edit->text().isEmpty())
        return QString();
    if (text.isEmpty())
        return tr("Name is blank");
    if (holds_control_character(text))
        return tr("No control characters");
    return tr("\"%1\" is reserved").arg(text);
}

void input_dialog::update_confirm_button()
{
    const QString text = entered_text();
    const bool accepted = accepts(text);
    ui->confirm_button->setEnabled(accepted);
    ui->confirm_button->setToolTip(accepted ? QString()
                                            : tr("This name is reserved, empty or holds a control character."));
    const QString reason = refusal(text);
    ui->reason_label->setText(reason);
    ui->reason_label->setVisible(!reason.isEmpty());
}

void input_dialog::on_confirm_button_clicked()
{
    const QString text = entered_text();
    if (!accepts(text))
        return;
    // Sent before close, so directly connected receivers run while the dialog still exists.
    emit input_content_signal_send(text);
    close();
}

void input_dialog::on_cancel_button_clicked()
{
    close();
}
