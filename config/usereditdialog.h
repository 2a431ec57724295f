#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QLineEdit;

// Adds a user to the users list or changes a user's password. The caller stores the list.
class UserEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit UserEditDialog(QWidget *parent = nullptr);

    // Fills the form. The name is editable only for a new user; `password` is the user's
    // present password field, kept when an edit leaves the password entry empty;
    // `existingNames` are the names a new user may not take.
    void setUser(bool isNew, const QString &name, const QString &password, bool isService,
                 bool roleEditable, const QStringList &existingNames);
    // The trimmed name, the password field (the hash of the trimmed entry, or the previous
    // field when an edit left the entry empty) and the role.
    void readUser(QString &name, QString &password, bool &isService) const;

    // Runs the dialog for a new user; true and the outputs filled when it was accepted.
    static bool addUser(QWidget *parent, QString &name, QString &password, bool &isService,
                        const QStringList &existingNames, bool roleEditable);
    // Runs the dialog for a listed user, whose password alone can change; true and the
    // arguments written back when it was accepted.
    static bool editUser(QWidget *parent, QString &name, QString &password, bool &isService);

private slots:
    void onOkClicked();

private:
    QString refusal() const;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_password = nullptr;
    QCheckBox *m_service = nullptr;
    QStringList m_existingNames;
    QString m_previousPassword;
    bool m_isNew = true;
};
