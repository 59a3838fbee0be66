/*
 * Keeps the preset names in a string list model shown by the view and turns button clicks into
 * signals. Saving only announces itself, and a new row appears when append_user is called.
 * Deleting takes the row out first and then reports the name.
 */
#include "shell/config_save_load.h"

#include "shell/config_save_load_form.h"
#include "toolkit/lock_in_component_tools.h"

#include <QListView>
#include <QStringListModel>

using tools = lock_in_component_tools;

config_save_load::config_save_load(QWidget *parent, const QStringList &users)
    : QWidget(parent), ui(new config_save_load_form)
{
    ui->setup_ui(this);
    users_model = tools::attach_string_list_model(ui->save_load_list_view);
    for (const QString &user : users)
        tools::append_model_row(user, users_model);
}

config_save_load::~config_save_load()
{
    delete ui;
}

const QStringList &config_save_load::built_in_users()
{
    // Compared exactly as spelled, so altering a name here lifts the delete guard from rows listed
    // under the old one.
    static const QStringList users = {QStringLiteral("defalut"), QStringLiteral("last")};
    return users;
}

void config_save_load::append_user(const QString &name)
{
    if (!listed_users().contains(name))
        tools::append_model_row(name, users_model);
}

QStringList config_save_load::listed_users() const
{
    return users_model->stringList();
}

QString config_save_load::current_user() const
{
    const QModelIndex current = ui->save_load_list_view->currentIndex();
    return current.isValid() ? current.data(Qt::DisplayRole).toString() : QString();
}

void config_save_load::on_save_button_clicked()
{
    emit user_save();
}

void config_save_load::on_load_button_clicked()
{
    // Goes out with an empty name when no row is current.
    emit user_load(current_user());
}

void config_save_load::on_delete_button_clicked()
{
    // Copied before the removal below can change which row is current.
    const QString name = current_user();
    if (built_in_users().contains(name))
        return;
    tools::string_list_model_remove(name, users_model);
    emit user_delete(name);
}
