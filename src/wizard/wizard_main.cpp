#include <QApplication>
#include <clocale>
#include <cstdlib>

#include "tk/settings/tk_reg_key.h"
#include "wizard/wizard_error_handler.h"
#include "wizard/wizard_program.h"
#include "wizard/wizard_secret_store.h"
#include "wizard/wizard_shell.h"

// mervane: the desktop wizard that converts an MS Access database into a DB2 schema.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // QApplication takes the locale from the environment; numbers keep the C form ('.' as
    // decimal point) whatever it is, since they are written into SQL text and read back.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("mervane"));
    // The installed desktop entry's name: Wayland desktops match the window to its icon by it.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quillmark.mervane"));
    QApplication::setApplicationDisplayName(wizard_program::title());

    wizard_error_handler errors;
    if (!wizard_check_qt_version(qVersion())) {
        return -1;
    }
    try {
        wizard_keyring keyring;
        wizard_program::options options;
        options.settings_root = tk_reg_current_user();
        options.secrets = &keyring;
        options.arguments = QApplication::arguments().mid(1);
        wizard_program program(options);
        program.exec();
    } catch (const tk_exception& e) {
        errors.handle(e, true);
    } catch (const std::exception& e) {
        wizard_shell::error(QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
