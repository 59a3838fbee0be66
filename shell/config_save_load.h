#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QStringListModel;
class config_save_load_form;

// The "Save&Load" panel of the device window: the preset users of the
// connected model's family and the Save, Load and Delete buttons. It only
// reports the user's choice; the device window acts on it.
class config_save_load : public QWidget
{
    Q_OBJECT

public:
    config_save_load(QWidget *parent, const QStringList &users);
    ~config_save_load() override;

    // The factory pages ("defalut") and the pages every window saves when it
    // closes ("last"): no preset may delete or overwrite them.
    static const QStringList &built_in_users();

    // Appends a row (after a save) unless the name is listed already.
    void append_user(const QString &name);
    QStringList listed_users() const;

signals:
    void user_save();
    void user_load(QString name);
    void user_delete(QString name);

private slots:
    void on_save_button_clicked();
    void on_load_button_clicked();
    void on_delete_button_clicked();

private:
    // The text of the current row; empty when no row is current.
    QString current_user() const;

    config_save_load_form *ui;
    QStringListModel *users_model = nullptr;
};
