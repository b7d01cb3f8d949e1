#include "wizard/dialogs/wizard_profile_dialogs.h"

#include <QFileDialog>

QString wizard_open_file(QWidget* parent, const QString& title, const QString& filter,
                         const QString& initial_name) {
    QFileDialog dialog(parent, title, initial_name, filter);
    dialog.setObjectName(QStringLiteral("open_file_dialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!initial_name.isEmpty()) {
        dialog.selectFile(initial_name);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString wizard_save_file(QWidget* parent, const QString& title, const QString& filter,
                         const QString& default_suffix) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setObjectName(QStringLiteral("save_file_dialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(default_suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString wizard_profile_filter(const QString& extension) {
    return QStringLiteral("Profile Files (.%1) (*.%1);;All Files (*.*) (*)").arg(extension);
}
