#pragma once

#include <QString>

class QWidget;

// The file dialogs of the wizard, with the titles and filters the pages give. Each returns
// the chosen path, or an empty text when the user cancelled.
QString wizard_open_file(QWidget* parent, const QString& title, const QString& filter,
                         const QString& initial_name);
QString wizard_save_file(QWidget* parent, const QString& title, const QString& filter,
                         const QString& default_suffix);

// "Profile Files (.mrv)" and "All Files (*.*)", for loading and saving profiles.
QString wizard_profile_filter(const QString& extension);
